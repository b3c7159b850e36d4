// Bucket storage and chain upkeep of the node hash (see node_hash_table.h).
#include "path/node_hash_table.h"

#include <algorithm>
#include <cstring>

namespace qbx {
namespace {
constexpr int32_t kMaxBits = 24;
}

Node* const NodeHashTable::kNoBucket[1] = {nullptr};

bool NodeHashTable::Allocate(int32_t bits) {
  bits = std::clamp(bits, 0, kMaxBits) & ~1;
  // calloc: large tables come as zero pages the system maps on first touch.
  buckets_.reset(static_cast<Node**>(std::calloc(size_t{1} << bits, sizeof(Node*))));
  lookup_ = buckets_ ? buckets_.get() : kNoBucket;
  bits_ = buckets_ ? static_cast<uint64_t>(bits) : 0;
  half_ = bits_ / 2;
  mask_ = (uint64_t{1} << half_) - 1;
  return buckets_ != nullptr;
}

void NodeHashTable::Remove(Node* node) {
  if (!buckets_) return;
  for (Node** link = &buckets_[Bucket(node->x, node->y)]; *link; link = &(*link)->next) {
    if (*link == node) {
      *link = node->next;
      node->next = nullptr;
      return;
    }
  }
}

void NodeHashTable::Clear() {
  if (buckets_) std::memset(buckets_.get(), 0, (size_t{1} << bits_) * sizeof(Node*));
}

int32_t HashBitsFor(int32_t width, int32_t height) {
  const int64_t cells = int64_t{std::max(width, 1)} * std::max(height, 1);
  int32_t bits = 0;
  while (bits < kMaxBits && (int64_t{1} << bits) < cells) bits += 2;
  return bits;
}

}  // namespace qbx
