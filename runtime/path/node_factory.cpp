// The node pool's allocation at set-up (see node_factory.h).
#include "path/node_factory.h"

#include <algorithm>
#include <new>

namespace qbx {

bool NodeFactory::Allocate(int32_t size) {
  blocks_.reset();
  size_ = used_ = 0;
  if (size < 1) return false;
  const int32_t count = static_cast<int32_t>((int64_t{size} + kBlockSize - 1) >> kBlockBits);
  blocks_.reset(new (std::nothrow) std::unique_ptr<Node[]>[static_cast<size_t>(count)]);
  if (!blocks_) return false;
  for (int32_t b = 0; b < count; ++b) {
    // Left uninitialised: Take fills a node when it hands it out.
    const int32_t nodes = std::min(kBlockSize, size - b * kBlockSize);
    blocks_[b].reset(new (std::nothrow) Node[static_cast<size_t>(nodes)]);
    if (!blocks_[b]) {
      blocks_.reset();
      return false;
    }
  }
  size_ = size;
  return true;
}

}  // namespace qbx
