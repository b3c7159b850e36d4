// RunOpenList: the planner's fast open list. It hands out nodes in exactly
// the order of the sorted ring list (lowest f first, the earliest inserted
// among equals) at a fraction of the cost.
//
// Nodes of equal f come out in the order they went in, so all entries of one
// f value form a run, a first-in first-out chain; a small heap orders the
// runs by f and an index finds the run of an f value. On tile maps, where
// few distinct costs make many nodes share an f, most insertions append to
// a run and most removals take the head of the lowest run, with no heap
// work at all; with all-different values it is a heap of one-entry runs.
//
// A node whose f changes gets a fresh entry and the old one goes stale (the
// node keeps the number of its current entry); stale entries are dropped
// when they come out, or all at once when the list runs out of entries.
#pragma once

#include <cstdint>
#include <memory>

#include "path/node.h"

namespace qbx {

class RunOpenList {
 public:
  // Room for capacity nodes; false (and no room) when capacity is below 1
  // or the memory is not there. A node given to the list counts as queued
  // until it comes out or is marked expanded.
  bool Allocate(int32_t capacity);
  void Clear();
  bool Empty() const { return live_ == 0; }
  // Queued nodes (stale entries do not count).
  int32_t Count() const { return live_; }

  // Inserts a node that is not queued by its f; false when the list is
  // full.
  bool Insert(Node* node);

  // Takes the node with the lowest f (the earliest inserted among equals);
  // null when empty.
  Node* PopBest();

  // Moves a queued node, whose f has just changed, to its new place as if it
  // were inserted now.
  void Requeue(Node* node);

 private:
  struct Entry {
    Node* node;
    int32_t next;  // the next entry of the run, or of the free chain; -1 ends
  };
  struct Run {
    uint32_t f_bits;  // f's bits: f is never negative, so they order like f
    int32_t head, tail;
    int32_t next_indexed;  // the next run in its index bucket, or of the free chain
  };
  struct HeapItem {
    uint32_t f_bits;
    int32_t run;
  };
  struct Free {
    void operator()(void* block) const;
  };
  template <typename T>
  using Block = std::unique_ptr<T[], Free>;

  static uint32_t Bits(float f);
  // The queued node an entry stands for; null for a stale entry.
  Node* NodeOf(int32_t entry) const {
    Node* node = entries_[entry].node;
    return !node->expanded && node->stamp == static_cast<uint32_t>(entry) ? node : nullptr;
  }
  void Push(Node* node);
  int32_t NewEntry();
  int32_t& Bucket(uint32_t f_bits) const { return index_[(f_bits * 2654435769u) >> index_shift_]; }
  // The run of f_bits, or -1; a new run for f_bits, indexed.
  int32_t FindRun(uint32_t f_bits) const;
  int32_t NewRun(uint32_t f_bits);
  void Unindex(uint32_t f_bits);
  void PopTopRun();
  void DropStale();
  void Heapify();
  void SiftUp(int64_t i, HeapItem item);
  void SiftDown(int64_t i, HeapItem item);
  int64_t SmallestChild(int64_t first) const;
  void Relink(Node* node);

  int32_t capacity_ = 0;
  int32_t live_ = 0;
  Block<Entry> entries_;
  int32_t entries_used_ = 0;  // entries ever handed out since the last clear
  int32_t free_entry_ = -1;
  int32_t entries_held_ = 0;  // in runs, stale ones included
  Block<Run> runs_;
  int32_t runs_used_ = 0;
  int32_t free_run_ = -1;
  // The four children of an item share half a cache line: heap_ starts
  // three items into the block.
  Block<HeapItem> heap_block_;
  HeapItem* heap_ = nullptr;
  int32_t heap_count_ = 0;
  // Run index: buckets of runs by f, chained through the runs. The first run
  // of a bucket is stored plus one, so that zeroed memory is empty.
  Block<int32_t> index_;
  int32_t index_shift_ = 0;
};

}  // namespace qbx
