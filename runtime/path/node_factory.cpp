// The node pool's one allocation (see node_factory.h).
#include "path/node_factory.h"

#include <new>

namespace qbx {

bool NodeFactory::Allocate(int32_t size) {
  nodes_.reset();
  size_ = used_ = 0;
  if (size < 1) return false;
  // Left uninitialised: Take fills a node when it hands it out, so a large
  // pool costs only the pages a search really reaches.
  nodes_.reset(new (std::nothrow) Node[static_cast<size_t>(size)]);
  if (!nodes_) return false;
  size_ = size;
  return true;
}

}  // namespace qbx
