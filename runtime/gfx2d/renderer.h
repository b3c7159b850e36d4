// The 2D renderer OpenGLDizevide: owner of the window's GL state, the frame
// timing fields and the default 2D state that every frame starts from.
// Sprites, primitives, fonts and offscreen screens build on it.
#pragma once

#include <cstdint>

#include "gfx2d/background.h"
#include "gfx2d/draw_queue.h"
#include "gfx2d/framebuffer.h"
#include "gfx2d/screen.h"
#include "gfx2d/sprite_slots.h"
#include "gfx2d/state_cache.h"

namespace qbx {

// What the 3D scene (gfx3d/scene.h) is told when 2D drawing takes the GL
// state back.
class SceneLink {
 public:
  virtual ~SceneLink() = default;
  // 2D drawing resumes after 3D drawing: finish what 3D left open.
  virtual void Leave3D() = 0;
  // The frame is about to be shown.
  virtual void FrameEnds() = 0;
};

class OpenGLDizevide {
 public:
  OpenGLDizevide() = default;
  virtual ~OpenGLDizevide();

  // Window and context (filled by window creation).
  int width = 0;
  int height = 0;
  int colour_depth = 0;
  bool full_screen = false;
  int multisample_count = 0;
  bool bgra = false;
  int max_texture_size = 0;

  // Frame timing.
  double frame_period = 1000.0 / 60;
  double next_frame_time = 0;

  // Per-frame clearing.
  bool clear_colour = true;
  bool clear_depth_once = false;
  // Image 0 is drawn instead of clearing while it holds tiles.
  BackgroundImage backgrounds[kBackgroundImages];
  float clear_rgb[3] = {0, 0, 0};

  // 2D state.
  float current_alpha = 1.0f;
  bool smooth_filter = true;
  float alpha_reference = 0.05f;
  bool blending = false;
  bool additive = false;  // while blending: source alpha onto one
  int orientation = 0;
  int viewport[4] = {0, 0, 0, 0};  // logical x, y, w, h

  // Picture slots (sprite_slots.h) and the keys the decoders apply; -1 in
  // a key turns keying off.
  SpriteTable sprites;
  int32_t colour_key = kDefaultColourKey;
  int32_t font_colour_key = 0;
  int32_t current_texture_slot = -1;  // last slot bound for drawing
  // Every enable and disable of the 2D code goes through here.
  GLStateCache state_cache;
  // Quads waiting to be drawn, and the record of the frame on the window.
  DrawQueue draws;

  // Offscreen screens (offscreen.h) and the render target: -1 is the
  // window's back buffer, else the screen number last passed to UseScreen.
  OffscreenScreen screens[kOffscreenScreens];
  int render_target = -1;
  // The screen whose framebuffer is bound for drawing, or null.
  const OffscreenScreen* BoundScreen() const {
    if (render_target < 0 || render_target >= kOffscreenScreens) return nullptr;
    const OffscreenScreen& s = screens[render_target];
    return s.saved_binding != -1 && s.slot >= 0 ? &s : nullptr;
  }

  // The 3D scene on this renderer, and whether 3D drawing owns the GL
  // state (its projection, lights, depth test) since its Begin3DMode.
  SceneLink* scene = nullptr;
  bool in_3d = false;
  // Every 2D call starts here: after 3D drawing it lets the scene finish
  // and restores the 2D state (Reset2DState).
  void Leave3D() {
    if (in_3d) LeaveScene();
  }

  // Size of the logical screen: turned by a quarter turn in orientations 1, 3.
  int LogicalWidth() const { return (orientation & 1) ? height : width; }
  int LogicalHeight() const { return (orientation & 1) ? width : height; }

  // Colour c = red + green * 256 + blue * 65536; -1 turns clearing off.
  void ClearScreen(int colour);
  void SetViewport(int x, int y, int w, int h);
  void Reset2DState();
  // Clears what the next frame starts from (after a presentation).
  void PrepareNextFrame();

  BlendMode Blending() const {
    return !blending ? BlendMode::kOff : additive ? BlendMode::kAdditive : BlendMode::kTranslucent;
  }
  // The state a quad queued now is drawn with: the program's blending,
  // alpha test and alpha (in a white colour) on the given texture.
  QuadState QuadStateFor(GLuint texture, GLint wrap, GLint filter) const;
  // Puts the program's blending, alpha test and colour (1, 1, 1, alpha)
  // back into GL after drawing that used other settings.
  void ApplyDrawState();

 private:
  void LeaveScene();
};

// The process-wide renderer, null before start-up and after the end.
OpenGLDizevide* Renderer();
void SetRenderer(OpenGLDizevide* renderer);

// The program's commands on the current renderer are in screen.h.

}  // namespace qbx
