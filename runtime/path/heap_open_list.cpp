// The heap open list (see heap_open_list.h).
#include "path/heap_open_list.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace qbx {
namespace {
constexpr int64_t kArity = 4;
constexpr size_t kLine = 64;
// Entry 0 sits this many entries into its line, so that children 4i + 1 to
// 4i + 4 start a line.
constexpr size_t kLead = kLine / 16 - 1;
}  // namespace

void HeapOpenList::FreeEntries::operator()(Entry* entries) const { std::free(entries - kLead); }

bool HeapOpenList::Allocate(int32_t capacity, const NodeHashTable* nodes) {
  heap_.reset();
  capacity_ = count_ = live_ = 0;
  next_stamp_ = 0;
  nodes_ = nodes;
  if (capacity < 1 || !nodes) return false;
  static_assert(sizeof(Entry) == 16);
  const size_t bytes = (static_cast<size_t>(capacity) + kLead) * sizeof(Entry);
  auto* block = static_cast<Entry*>(std::aligned_alloc(kLine, (bytes + kLine - 1) / kLine * kLine));
  if (!block) return false;
  heap_.reset(block + kLead);
  capacity_ = capacity;
  return true;
}

void HeapOpenList::Clear() {
  count_ = live_ = 0;
  next_stamp_ = 0;
}

// The next stamp, and the node marked with it.
uint64_t HeapOpenList::NextKey(Node* node) {
  if (next_stamp_ >= stamp_limit_) Renumber();
  const uint32_t bits = node->f > 0 ? std::bit_cast<uint32_t>(node->f) : 0;  // +0 for -0
  node->stamp = next_stamp_;
  return uint64_t{bits} << 32 | next_stamp_++;
}

void HeapOpenList::Push(Node* node) {
  if (count_ == capacity_) DropStale();  // the caller made sure one is stale
  const uint64_t key = NextKey(node);
  SiftUp(count_++, Entry{key, node->x, node->y});
}

bool HeapOpenList::Insert(Node* node) {
  if (live_ == capacity_) return false;
  Push(node);
  ++live_;
  return true;
}

void HeapOpenList::Requeue(Node* node) {
  if (live_ < capacity_ || count_ < capacity_) {
    Push(node);
    return;
  }
  // Every place holds a queued node: the node's own entry takes the new key.
  const uint64_t key = NextKey(node);
  for (int64_t i = 0; i < count_; ++i) {
    if (heap_[i].x != node->x || heap_[i].y != node->y) continue;
    const Entry entry{key, node->x, node->y};
    if (i > 0 && key < heap_[(i - 1) / kArity].key) {
      SiftUp(i, entry);
    } else {
      SiftDown(i, entry);
    }
    return;
  }
}

Node* HeapOpenList::PopBest() {
  if (live_ == 0) {
    count_ = 0;
    return nullptr;
  }
  for (;;) {
    const Entry top = heap_[0];
    RemoveTop();
    if (Node* node = NodeOf(top)) {
      --live_;
      return node;
    }
  }
}

// The hole left at the top goes down along the smaller children to a leaf,
// and the last entry fills it from there: fewer compares than sifting the
// last entry down from the top, as it almost always belongs near a leaf.
void HeapOpenList::RemoveTop() {
  Entry* heap = heap_.get();
  const int64_t count = --count_;
  const Entry last = heap[count];
  if (count == 0) return;
  int64_t hole = 0;
  for (;;) {
    const int64_t first = kArity * hole + 1;
    if (first >= count) break;
    const int64_t best = SmallestChild(heap, first, count);
    heap[hole] = heap[best];
    hole = best;
  }
  SiftUp(hole, last);
}

// Keeps the current entries only and rebuilds the heap from them.
void HeapOpenList::DropStale() {
  int32_t kept = 0;
  for (int32_t i = 0; i < count_; ++i) {
    if (NodeOf(heap_[i])) heap_[kept++] = heap_[i];
  }
  count_ = kept;
  for (int64_t i = (int64_t{count_} - 2) / kArity; i >= 0; --i) SiftDown(i, heap_[i]);
}

// Sorting by key keeps the order and leaves a valid heap; the queued nodes
// then take the stamps 0 ... count - 1.
void HeapOpenList::Renumber() {
  DropStale();
  std::sort(heap_.get(), heap_.get() + count_, [](const Entry& a, const Entry& b) { return a.key < b.key; });
  for (int32_t i = 0; i < count_; ++i) {
    heap_[i].key = (heap_[i].key & ~uint64_t{UINT32_MAX}) | static_cast<uint32_t>(i);
    nodes_->Find(heap_[i].x, heap_[i].y)->stamp = static_cast<uint32_t>(i);
  }
  next_stamp_ = static_cast<uint32_t>(count_);
}

void HeapOpenList::SiftUp(int64_t i, Entry entry) {
  Entry* heap = heap_.get();
  while (i > 0) {
    const int64_t parent = (i - 1) / kArity;
    if (heap[parent].key <= entry.key) break;
    heap[i] = heap[parent];
    i = parent;
  }
  heap[i] = entry;
}

void HeapOpenList::SiftDown(int64_t i, Entry entry) {
  Entry* heap = heap_.get();
  const int64_t count = count_;
  for (;;) {
    const int64_t first = kArity * i + 1;
    if (first >= count) break;
    const int64_t best = SmallestChild(heap, first, count);
    if (heap[best].key >= entry.key) break;
    heap[i] = heap[best];
    i = best;
  }
  heap[i] = entry;
}

}  // namespace qbx
