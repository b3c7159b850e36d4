// HeapOpenList: the planner's fast open list. A four-way heap ordered by f
// and then by insertion stamp hands out nodes in exactly the order of the
// sorted ring list (lowest f first, the earliest inserted among equals).
//
// An entry holds the key and the node's cell, not the node: the heap moves
// entries without touching nodes, which keeps a search on a large map from
// waiting on memory, and the planner's node hash gives the node when it
// comes out. A node whose f changes gets a fresh entry and its old one goes
// stale (the node keeps the stamp of its current entry); stale entries are
// dropped when they reach the top, or all at once when the heap runs out of
// room.
#pragma once

#include <cstdint>
#include <memory>

#include "path/node.h"
#include "path/node_hash_table.h"

namespace qbx {

class HeapOpenList {
 public:
  // Stamps are 32 bits wide; when they reach stamp_limit the queued nodes
  // are numbered afresh in their order (tests lower the limit to see that).
  explicit HeapOpenList(uint32_t stamp_limit = UINT32_MAX) : stamp_limit_(stamp_limit) {}

  // Room for capacity nodes, found by cell in nodes (which must hold every
  // node given to the list); false (and no room) when capacity is below 1
  // or the memory is not there.
  bool Allocate(int32_t capacity, const NodeHashTable* nodes);
  void Clear();
  bool Empty() const { return live_ == 0; }
  // Queued nodes (stale entries do not count).
  int32_t Count() const { return live_; }

  // Inserts node by its f; false when the list is full.
  bool Insert(Node* node);

  // Takes the node with the lowest f (the earliest inserted among equals);
  // null when empty.
  Node* PopBest();

  // The cell of the node PopBest most likely takes next (rank 0) or after
  // that (rank 1); false when there is none. A hint for fetching memory
  // early.
  bool Upcoming(int32_t rank, int32_t& x, int32_t& y) const {
    if (count_ <= rank) return false;
    const Entry& entry = heap_[rank == 0 ? 0 : SmallestChild(heap_.get(), 1, count_)];
    x = entry.x;
    y = entry.y;
    return true;
  }

  // Moves a queued node, whose f has just changed, to its new place as if it
  // were inserted now.
  void Requeue(Node* node);

 private:
  // f (never negative, so its bits order like the numbers) above the stamp:
  // one integer compare gives the order.
  struct Entry {
    uint64_t key;
    int32_t x, y;
  };
  struct FreeEntries {
    void operator()(Entry* entries) const;
  };
  // The queued node an entry stands for; null for a stale entry.
  Node* NodeOf(const Entry& entry) const {
    Node* node = nodes_->Find(entry.x, entry.y);
    return node && !node->expanded && node->stamp == static_cast<uint32_t>(entry.key) ? node : nullptr;
  }
  uint64_t NextKey(Node* node);
  void Push(Node* node);
  void RemoveTop();
  void DropStale();
  void Renumber();
  // The smallest of the children from first on, of count entries. Which
  // child that is, is a coin toss to the processor, so the pick among four
  // is done on keys and indices with selects rather than branches.
  static int64_t SmallestChild(const Entry* heap, int64_t first, int64_t count) {
    if (first + 4 <= count) {
      const Entry* c = heap + first;
      const bool right = c[1].key < c[0].key;
      const uint64_t key_a = right ? c[1].key : c[0].key;
      const bool right_b = c[3].key < c[2].key;
      const uint64_t key_b = right_b ? c[3].key : c[2].key;
      const int64_t a = first + right;
      const int64_t b = first + 2 + right_b;
      const int64_t take_b = -static_cast<int64_t>(key_b < key_a);  // all ones or zero
      return a ^ ((a ^ b) & take_b);
    }
    int64_t best = first;
    for (int64_t c = first + 1; c < count; ++c) {
      if (heap[c].key < heap[best].key) best = c;
    }
    return best;
  }
  void SiftUp(int64_t i, Entry entry);
  void SiftDown(int64_t i, Entry entry);

  // The four children of an entry share one cache line.
  std::unique_ptr<Entry[], FreeEntries> heap_;
  const NodeHashTable* nodes_ = nullptr;
  int32_t capacity_ = 0;
  int32_t count_ = 0;  // entries, stale ones included
  int32_t live_ = 0;   // queued nodes
  uint32_t next_stamp_ = 0;
  uint32_t stamp_limit_;
};

}  // namespace qbx
