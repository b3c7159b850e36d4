// Node: one cell of a search, as the path planner's pool hands it out. A
// node is in at most one of the planner's sets at a time (the open list or
// the expanded set), so the one chain link serves whichever hash holds it.
#pragma once

#include <cstdint>

namespace qbx {

struct Node {
  Node* parent;        // null for the start cell
  int32_t x, y;
  float f;             // priority: g + w * (h - g)
  float g;             // cost so far
  Node* next;          // next node in the same hash bucket
  int32_t heap_index;  // position in a heap open list, -1 outside it
};

}  // namespace qbx
