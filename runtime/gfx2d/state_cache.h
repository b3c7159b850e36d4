// A cache of GL enable flags for the 2D renderer: repeated enables and
// disables of the same capability do not reach the driver. The 2D state
// reset marks every flag unknown, so the next setting always goes through.
// Only capabilities listed in the .cpp are cached; others pass straight on.
#pragma once

#include <GL/gl.h>

#include <cstdint>

namespace qbx {

class GLStateCache {
 public:
  void Enable(GLenum cap) { Set(cap, true); }
  void Disable(GLenum cap) { Set(cap, false); }
  void Set(GLenum cap, bool on);
  void Invalidate();

 private:
  static constexpr int kCaps = 10;
  uint8_t state_[kCaps] = {};  // 0 unknown, 1 off, 2 on
};

}  // namespace qbx
