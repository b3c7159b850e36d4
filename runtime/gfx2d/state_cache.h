// What the 2D renderer and the 3D scene last told GL, so that a setting repeated from draw to
// draw does not reach the driver again: enable flags, the blend and alpha
// functions, the current colour, texture unit 1 being off, and each
// texture's wrap mode and filters. The 2D state reset marks everything but
// the textures' own settings unknown, so the next setting always goes
// through. Code that changes one of these behind the cache's back tells it
// (ForgetColour, ForgetTexture) or goes through it.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <vector>

namespace qbx {

// Blending as the sprite commands set it.
enum class BlendMode : uint8_t { kOff, kAdditive, kTranslucent };

// A texture's filter, or "whatever it has now" for text.
inline constexpr GLint kFilterAsIs = 0;

class GLStateCache {
 public:
  void Enable(GLenum cap) { Set(cap, true); }
  void Disable(GLenum cap) { Set(cap, false); }
  void Set(GLenum cap, bool on);

  void Blend(BlendMode mode);
  // On with greater-than ref while ref is below 1, else off.
  void AlphaTest(float ref);
  void Colour(float r, float g, float b, float a);
  void ForgetColour() { colour_known_ = false; }
  // Texturing off on the second unit (when there is one).
  void SecondUnitOff();

  // Wrap mode and filters of the texture bound to unit 0, which is `name`.
  // A filter of kFilterAsIs leaves the filters as they are.
  void TextureParams(GLuint name, GLint wrap, GLint filter);
  // For code that has just set all four on a new texture itself.
  void NoteTextureParams(GLuint name, GLint wrap, GLint min_filter, GLint mag_filter);
  // The name was deleted or re-created: its settings are unknown.
  void ForgetTexture(GLuint name);
  // Deletes *name (when not 0), forgets it and sets it to 0.
  void DeleteTexture(GLuint* name);

  void Invalidate();

 private:
  static constexpr int kCaps = 12;
  struct TextureState {
    GLint wrap = 0, min_filter = 0, mag_filter = 0;  // 0: unknown
  };
  uint8_t state_[kCaps] = {};  // 0 unknown, 1 off, 2 on
  BlendMode blend_func_ = BlendMode::kOff;  // kOff here: function unknown
  bool alpha_ref_known_ = false;
  float alpha_ref_ = 0;
  bool colour_known_ = false;
  float colour_[4] = {};
  bool second_unit_off_ = false;
  std::vector<TextureState> textures_;  // by texture name
};

}  // namespace qbx
