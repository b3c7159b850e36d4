// SortedOpenList: the planner's plain open list, a FixedDeque of nodes kept
// in descending order of f from front to back, so the back holds the node
// to expand next. A node goes in front of the nodes of equal f, which makes
// the one inserted first among equals the first to come out. Finding a
// cell's node is a walk from the back; HeapOpenList gives the same order in
// logarithmic time.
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

  // The cell of the node PopBest takes next (rank 0) or after that (rank 1)
  // if nothing comes in between; false when there is none.
  bool Upcoming(int32_t rank, int32_t& x, int32_t& y) const {
    const Node* next = nodes_.At(nodes_.Count() - 1 - rank);
    if (next) {
      x = next->x;
      y = next->y;
    }
    return next != nullptr;
  }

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
