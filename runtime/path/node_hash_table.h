// NodeHashTable: a set of nodes found by cell. 2^b buckets, each a singly
// linked chain through the nodes' next field; the bucket of (x, y) takes the
// low b/2 bits of x and of y, so a table with enough bits for the map holds
// one node per bucket at most. The planner finds every node of a search
// through one.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "path/node.h"

namespace qbx {

class NodeHashTable {
 public:
  // Bits above 24 become 24, odd ones are lowered by one and negative ones
  // count as 0. The buckets start empty; false when there is no memory. A
  // table without buckets finds nothing and takes nothing.
  bool Allocate(int32_t bits);

  int32_t Bits() const { return static_cast<int32_t>(bits_); }
  int32_t BucketCount() const { return buckets_ ? int32_t{1} << bits_ : 0; }
  uint32_t Bucket(int32_t x, int32_t y) const {
    return static_cast<uint32_t>((static_cast<uint32_t>(x) & mask_) |
                                 ((static_cast<uint32_t>(y) & mask_) << half_));
  }

  // The node of cell (x, y), or null.
  Node* Find(int32_t x, int32_t y) const {
    for (Node* node = lookup_[Bucket(x, y)]; node; node = node->next) {
      if (node->x == x && node->y == y) return node;
    }
    return nullptr;
  }

  // Puts node at the head of its chain unless it is already in it.
  void Insert(Node* node) {
    if (!buckets_) return;
    Node*& head = buckets_[Bucket(node->x, node->y)];
    for (const Node* n = head; n; n = n->next) {
      if (n == node) return;
    }
    node->next = head;
    head = node;
  }
  // Unlinks node from its chain; a node that is not in it is left alone.
  void Remove(Node* node);
  void Clear();
  // Empties the whole bucket node belongs to: for a caller that knows every
  // node in the table and forgets them all, cheaper than Clear when they
  // are few.
  void ForgetBucketOf(const Node* node) {
    if (buckets_) buckets_[Bucket(node->x, node->y)] = nullptr;
  }

 private:
  struct FreeBuckets {
    void operator()(Node** buckets) const { std::free(buckets); }
  };
  static Node* const kNoBucket[1];

  std::unique_ptr<Node*[], FreeBuckets> buckets_;
  // The buckets, or one empty bucket while there are none, so that Find
  // needs no test. 64-bit fields: the search writes nodes' 32-bit fields
  // while it looks nodes up, and the compiler may then assume these stay.
  Node* const* lookup_ = kNoBucket;
  uint64_t bits_ = 0;
  uint64_t half_ = 0;
  uint64_t mask_ = 0;
};

// Bits that give a map of width × height about one bucket per cell and, on a
// square map, one cell per bucket.
int32_t HashBitsFor(int32_t width, int32_t height);

}  // namespace qbx
