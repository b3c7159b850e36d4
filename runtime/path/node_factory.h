// NodeFactory: the planner's pool of nodes. All nodes are allocated once at
// set-up and handed out in order by a counter, so a search never allocates;
// they all come back at once when the counter is reset.
//
// The pool is a row of blocks of 65,536 nodes rather than one piece: the C
// library hands very large pieces straight back to the system and fetches
// fresh zeroed pages the next time, while blocks of this size are kept and
// reused, so a program that plans again and again does not pay for new
// pages each time.
#pragma once

#include <cstdint>
#include <memory>

#include "path/node.h"

namespace qbx {

class NodeFactory {
 public:
  // Room for size nodes; false (and an empty pool) when size is below 1 or
  // the memory is not there.
  bool Allocate(int32_t size);

  // The next free node with its links cleared, or null when the pool is
  // used up.
  Node* Take() {
    if (used_ >= size_) return nullptr;
    Node* node = Handed(used_++);
    node->parent = nullptr;
    node->next = nullptr;
    node->stamp = 0;
    node->expanded = false;
    return node;
  }

  void ReleaseAll() { used_ = 0; }
  int32_t Size() const { return size_; }
  int32_t Used() const { return used_; }
  // The i-th node of the pool; those below Used() are the ones handed out
  // since the last release.
  Node* Handed(int32_t i) { return &blocks_[i >> kBlockBits][i & (kBlockSize - 1)]; }

 private:
  static constexpr int32_t kBlockBits = 16;
  static constexpr int32_t kBlockSize = 1 << kBlockBits;

  std::unique_ptr<std::unique_ptr<Node[]>[]> blocks_;
  int32_t size_ = 0;
  int32_t used_ = 0;
};

}  // namespace qbx
