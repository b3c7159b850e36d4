// Node: one cell of a search, as the path planner's pool hands it out. Each
// cell has one node at most, found through the planner's node hash; a node
// is either queued in the open list, being expanded, or expanded.
#pragma once

#include <cstdint>

namespace qbx {

struct Node {
  Node* parent;        // null for the start cell
  int32_t x, y;
  float f;             // priority: g + w * (h - g)
  float g;             // cost so far
  Node* next;          // next node in the same hash bucket
  uint32_t stamp;      // a heap open list's mark of the node's current entry
  bool expanded;       // in the expanded set
};

}  // namespace qbx
