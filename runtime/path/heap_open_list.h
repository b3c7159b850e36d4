// HeapOpenList: the planner's fast open list. A binary heap ordered by f and
// then by insertion stamp hands out nodes in exactly the order of the sorted
// ring list (lowest f first, the earliest inserted among equals), and a
// node hash finds a cell's queued node without a walk. Each node knows its
// heap position, so a node whose f changes moves in place.
#pragma once

#include <cstdint>
#include <memory>

#include "path/node.h"
#include "path/node_hash_table.h"

namespace qbx {

class HeapOpenList {
 public:
  // Room for capacity nodes and a cell hash of hash_bits; false (and no
  // room) when capacity is below 1 or the memory is not there.
  bool Allocate(int32_t capacity, int32_t hash_bits);
  void Clear();
  bool Empty() const { return count_ == 0; }
  int32_t Count() const { return count_; }

  // Inserts node by its f; false when the list is full.
  bool Insert(Node* node);

  // Takes the node with the lowest f (the earliest inserted among equals);
  // null when empty.
  Node* PopBest();

  // The node of cell (x, y); null when none.
  Node* Find(int32_t x, int32_t y) const { return cells_.Find(x, y); }

  // Moves a node of the list, whose f has just changed, to its new place as
  // if it were inserted now.
  void Requeue(Node* node);

 private:
  struct Entry {
    Node* node;
    uint64_t stamp;  // insertion order; never wraps
    float f;
  };
  static bool Before(const Entry& a, const Entry& b) {
    return a.f < b.f || (a.f == b.f && a.stamp < b.stamp);
  }
  void Place(int32_t i, const Entry& entry) {
    heap_[i] = entry;
    entry.node->heap_index = i;
  }
  void SiftUp(int32_t i, Entry entry);
  void SiftDown(int32_t i, Entry entry);

  std::unique_ptr<Entry[]> heap_;
  NodeHashTable cells_;
  int32_t capacity_ = 0;
  int32_t count_ = 0;
  uint64_t next_stamp_ = 0;
};

}  // namespace qbx
