// The sorted ring open list (see sorted_open_list.h).
#include "path/sorted_open_list.h"

namespace qbx {

bool SortedOpenList::Insert(Node* node) {
  // First position whose f is not above the new one: everything in front of
  // it has a higher f.
  int32_t low = 0;
  int32_t high = nodes_.Count();
  while (low < high) {
    const int32_t mid = low + (high - low) / 2;
    if (nodes_.At(mid)->f > node->f) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  found_ = -1;
  return nodes_.Insert(low, node);
}

Node* SortedOpenList::PopBest() {
  Node* best = nodes_.Back();
  nodes_.PopBack();
  found_ = -1;
  return best;
}

Node* SortedOpenList::Find(int32_t x, int32_t y) {
  for (int32_t i = nodes_.Count() - 1; i >= 0; --i) {
    Node* node = nodes_.At(i);
    if (node->x == x && node->y == y) {
      found_ = i;
      return node;
    }
  }
  return nullptr;
}

void SortedOpenList::Requeue(Node* node) {
  if (found_ < 0 || nodes_.At(found_) != node) {
    if (!Find(node->x, node->y)) return;
  }
  nodes_.Erase(found_);
  Insert(node);  // cannot fail: the erase made room
}

}  // namespace qbx
