// GL enable-flag cache (see state_cache.h).
#include "gfx2d/state_cache.h"

#include <cstring>

namespace qbx {
namespace {

// Unit 0's GL_TEXTURE_2D: the draw code switches unit 1 directly.
constexpr GLenum kCached[] = {GL_BLEND,      GL_ALPHA_TEST, GL_TEXTURE_2D, GL_DITHER,
                              GL_DEPTH_TEST, GL_CULL_FACE,  GL_LIGHTING,   GL_FOG,
                              GL_STENCIL_TEST, GL_COLOR_MATERIAL};

}  // namespace

void GLStateCache::Set(GLenum cap, bool on) {
  static_assert(sizeof kCached / sizeof kCached[0] == kCaps);
  for (int i = 0; i < kCaps; ++i) {
    if (kCached[i] != cap) continue;
    const uint8_t want = on ? 2 : 1;
    if (state_[i] == want) return;
    state_[i] = want;
    break;
  }
  if (on) {
    glEnable(cap);
  } else {
    glDisable(cap);
  }
}

void GLStateCache::Invalidate() { std::memset(state_, 0, sizeof state_); }

}  // namespace qbx
