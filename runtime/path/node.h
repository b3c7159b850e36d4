// Node: one cell of a search, as the path planner's pool hands it out. Each
// cell has one node at most, found through the planner's node hash; a node
// is either queued in the open list, being expanded, or expanded.
#pragma once

#include <cstdint>

namespace qbx {

// The fields a lookup reads come first, so that they mostly share one cache
// line even though a node is not line-sized.
struct Node {
  int32_t x, y;
  float g;         // cost so far
  uint32_t stamp;  // the open list's mark of the node's current entry
  bool expanded;   // in the expanded set
  float f;         // priority: g + w * (h - g)
  Node* parent;    // null for the start cell
  Node* next;      // next node in the same hash bucket
};

}  // namespace qbx
