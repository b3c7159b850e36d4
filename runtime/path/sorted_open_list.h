// SortedOpenList: the planner's plain open list, a FixedDeque of nodes kept
// in descending order of f from front to back, so the back holds the node
// to expand next. A node goes in front of the nodes of equal f, which makes
// the one inserted first among equals the first to come out. Finding a
// cell's node is a walk from the back. RunOpenList gives the same order
// much faster; this one is the plain form to hold it against.
#pragma once

#include <cstdint>

#include "path/fixed_deque.h"
#include "path/node.h"

namespace qbx {

class SortedOpenList {
 public:
  bool Allocate(int32_t capacity) { return nodes_.Allocate(capacity); }
  void Clear() { nodes_.Clear(); }
  bool Empty() const { return nodes_.Empty(); }
  int32_t Count() const { return nodes_.Count(); }

  // Inserts node by its f; false when the list is full.
  bool Insert(Node* node);

  // Takes the node with the lowest f (the earliest inserted among equals);
  // null when empty.
  Node* PopBest();

  // The node of cell (x, y), searched from the back; null when none.
  Node* Find(int32_t x, int32_t y);

  // Moves a node of the list, whose f has just changed, to its new place as
  // if it were inserted now.
  void Requeue(Node* node);

 private:
  FixedDeque<Node*> nodes_;
  int32_t found_ = -1;  // position of the last node Find returned
};

}  // namespace qbx
