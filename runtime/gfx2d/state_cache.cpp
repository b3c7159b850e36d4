// GL state cache (see state_cache.h).
#include "gfx2d/state_cache.h"

#include <cstring>

#include "gfx2d/gl_extensions.h"

namespace qbx {
namespace {

// Unit 0's GL_TEXTURE_2D: unit 1 is handled by SecondUnitOff.
constexpr GLenum kCached[] = {GL_BLEND,      GL_ALPHA_TEST, GL_TEXTURE_2D, GL_DITHER,
                              GL_DEPTH_TEST, GL_CULL_FACE,  GL_LIGHTING,   GL_FOG,
                              GL_STENCIL_TEST, GL_COLOR_MATERIAL, GL_NORMALIZE, GL_LINE_SMOOTH};

// Texture names are small numbers handed out from 1 up; settings of names
// beyond this are simply not remembered.
constexpr GLuint kMaxRememberedName = 1 << 16;

}  // namespace

void GLStateCache::Set(GLenum cap, bool on) {
  static_assert(sizeof kCached / sizeof kCached[0] == kCaps);
  for (int i = 0; i < kCaps; ++i) {
    // Capabilities outside kCached are not remembered and reach GL on every call.
    if (kCached[i] != cap) continue;
    // Unknown (0) never equals a wanted state, so the first call after Invalidate always reaches
    // GL.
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

void GLStateCache::Blend(BlendMode mode) {
  // Turning blending off keeps the remembered function, so turning it back on in the same mode
  // skips glBlendFunc.
  if (mode == BlendMode::kOff) {
    Disable(GL_BLEND);
    return;
  }
  Enable(GL_BLEND);
  if (blend_func_ == mode) return;
  blend_func_ = mode;
  glBlendFunc(GL_SRC_ALPHA, mode == BlendMode::kAdditive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

void GLStateCache::AlphaTest(float ref) {
  // Disabling the test leaves alpha_ref_ as it was.
  if (ref >= 1.0f) {
    Disable(GL_ALPHA_TEST);
    return;
  }
  Enable(GL_ALPHA_TEST);
  if (alpha_ref_known_ && alpha_ref_ == ref) return;
  alpha_ref_known_ = true;
  alpha_ref_ = ref;
  glAlphaFunc(GL_GREATER, ref);
}

void GLStateCache::Colour(float r, float g, float b, float a) {
  const float c[4] = {r, g, b, a};
  // Colours are compared bit for bit, so 0 and -0 count as different and go to GL.
  if (colour_known_ && std::memcmp(c, colour_, sizeof c) == 0) return;
  colour_known_ = true;
  std::memcpy(colour_, c, sizeof c);
  glColor4f(r, g, b, a);
}

void GLStateCache::SecondUnitOff() {
  // Only Invalidate clears this flag, so unit 1 is not looked at again until then.
  if (second_unit_off_) return;
  const GLExtensions& ext = GLExt();
  if (!ext.ActiveTextureARB) return;  // no second unit (or not loaded yet)
  ext.ActiveTextureARB(GL_TEXTURE1_ARB);
  glDisable(GL_TEXTURE_2D);
  ext.ActiveTextureARB(GL_TEXTURE0_ARB);
  second_unit_off_ = true;
}

void GLStateCache::TextureParams(GLuint name, GLint wrap, GLint filter) {
  TextureState dummy;
  TextureState* t = &dummy;
  // Names 0 and 65536 upward get a throwaway record, so their settings reach GL on every call.
  if (name != 0 && name < kMaxRememberedName) {
    if (textures_.size() <= name) textures_.resize(name + 1);
    t = &textures_[name];
  }
  if (t->wrap != wrap) {
    t->wrap = wrap;
    // The settings apply to whatever is bound on the active unit, so callers bind name first.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  }
  if (filter == kFilterAsIs) return;
  if (t->min_filter != filter) {
    t->min_filter = filter;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  }
  if (t->mag_filter != filter) {
    t->mag_filter = filter;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  }
}

void GLStateCache::NoteTextureParams(GLuint name, GLint wrap, GLint min_filter,
                                     GLint mag_filter) {
  if (name == 0 || name >= kMaxRememberedName) return;
  if (textures_.size() <= name) textures_.resize(name + 1);
  textures_[name] = TextureState{wrap, min_filter, mag_filter};
}

void GLStateCache::ForgetTexture(GLuint name) {
  // A name that was never recorded is left alone.
  if (name < textures_.size()) textures_[name] = TextureState{};
}

void GLStateCache::DeleteTexture(GLuint* name) {
  if (*name == 0) return;
  ForgetTexture(*name);
  glDeleteTextures(1, name);
  *name = 0;
}

void GLStateCache::Invalidate() {
  // textures_ is kept, because wrap modes and filters belong to each texture object, and a state
  // reset does not change them.
  std::memset(state_, 0, sizeof state_);
  blend_func_ = BlendMode::kOff;
  alpha_ref_known_ = false;
  colour_known_ = false;
  second_unit_off_ = false;
}

}  // namespace qbx
