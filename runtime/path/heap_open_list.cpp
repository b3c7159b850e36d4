// The heap open list (see heap_open_list.h).
#include "path/heap_open_list.h"

#include <new>

namespace qbx {

bool HeapOpenList::Allocate(int32_t capacity, int32_t hash_bits) {
  heap_.reset();
  capacity_ = count_ = 0;
  next_stamp_ = 0;
  if (capacity < 1 || !cells_.Allocate(hash_bits)) return false;
  heap_.reset(new (std::nothrow) Entry[static_cast<size_t>(capacity)]);
  if (!heap_) return false;
  capacity_ = capacity;
  return true;
}

void HeapOpenList::Clear() {
  for (int32_t i = 0; i < count_; ++i) heap_[i].node->heap_index = -1;
  count_ = 0;
  next_stamp_ = 0;
  cells_.Clear();
}

bool HeapOpenList::Insert(Node* node) {
  if (count_ == capacity_) return false;
  cells_.Insert(node);
  SiftUp(count_++, Entry{node, next_stamp_++, node->f});
  return true;
}

Node* HeapOpenList::PopBest() {
  if (count_ == 0) return nullptr;
  Node* best = heap_[0].node;
  best->heap_index = -1;
  cells_.Remove(best);
  if (--count_ > 0) SiftDown(0, heap_[count_]);
  return best;
}

void HeapOpenList::Requeue(Node* node) {
  const int32_t i = node->heap_index;
  if (i < 0 || i >= count_ || heap_[i].node != node) return;
  const Entry entry{node, next_stamp_++, node->f};
  if (i > 0 && Before(entry, heap_[(i - 1) / 2])) {
    SiftUp(i, entry);
  } else {
    SiftDown(i, entry);
  }
}

void HeapOpenList::SiftUp(int32_t i, Entry entry) {
  while (i > 0) {
    const int32_t parent = (i - 1) / 2;
    if (!Before(entry, heap_[parent])) break;
    Place(i, heap_[parent]);
    i = parent;
  }
  Place(i, entry);
}

void HeapOpenList::SiftDown(int32_t i, Entry entry) {
  for (;;) {
    const int64_t first = 2 * int64_t{i} + 1;
    if (first >= count_) break;
    int32_t child = static_cast<int32_t>(first);
    if (child + 1 < count_ && Before(heap_[child + 1], heap_[child])) ++child;
    if (!Before(heap_[child], entry)) break;
    Place(i, heap_[child]);
    i = child;
  }
  Place(i, entry);
}

}  // namespace qbx
