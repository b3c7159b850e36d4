// NodeFactory: the planner's pool of nodes. All nodes are allocated once at
// set-up and handed out in order by a counter, so a search never allocates;
// they all come back at once when the counter is reset.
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
    Node* node = &nodes_[used_++];
    node->parent = nullptr;
    node->next = nullptr;
    node->stamp = 0;
    node->expanded = false;
    return node;
  }

  void ReleaseAll() { used_ = 0; }
  // The i-th node handed out since the last release.
  Node* Handed(int32_t i) { return &nodes_[i]; }
  int32_t Size() const { return size_; }
  int32_t Used() const { return used_; }

 private:
  std::unique_ptr<Node[]> nodes_;
  int32_t size_ = 0;
  int32_t used_ = 0;
};

}  // namespace qbx
