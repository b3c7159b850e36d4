// 2D renderer state (see renderer.h).
#include "gfx2d/renderer.h"

#include <GL/gl.h>

#include "gfx2d/orientation.h"

namespace qbx {
namespace {
// Null until SetRenderer is called; the free functions at the end of this file do nothing while it
// is null.
OpenGLDizevide* g_renderer = nullptr;
}

OpenGLDizevide* Renderer() { return g_renderer; }
void SetRenderer(OpenGLDizevide* renderer) { g_renderer = renderer; }

// Releases the background images' tiles and every offscreen screen's framebuffer that this
// renderer owns.
OpenGLDizevide::~OpenGLDizevide() {
  for (BackgroundImage& b : backgrounds) b.Release();
  for (OffscreenScreen& s : screens) ReleaseFramebuffer(&s);
}

void OpenGLDizevide::ClearScreen(int colour) {
  Leave3D();
  backgrounds[0].Release();
  // With -1 the screen is left as it is and the queue is kept, but background image 0 has already
  // been released above.
  if (colour == -1) {
    clear_colour = false;
    return;
  }
  clear_colour = true;
  // The colour packs red in the low byte, so 255 gives red 1.0 and 65280 gives green 1.0.
  clear_rgb[0] = static_cast<float>(colour & 0xFF) / 255.0f;
  clear_rgb[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
  clear_rgb[2] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
  // The clear covers whatever is still queued: the frame starts over here.
  draws.Discard();
  draws.NoteFrameStart(true);
  glClearColor(clear_rgb[0], clear_rgb[1], clear_rgb[2], 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void OpenGLDizevide::LeaveScene() {
  // in_3d is cleared first because Reset2DState calls SetViewport, which calls Leave3D; with the
  // flag still set, that call would come back here.
  in_3d = false;
  if (scene) scene->Leave3D();
  Reset2DState();
}

void OpenGLDizevide::SetViewport(int x, int y, int w, int h) {
  Leave3D();
  draws.Send(*this);  // queued quads belong to the old projection
  glMatrixMode(GL_PROJECTION);
  if (const OffscreenScreen* screen = BoundScreen()) {
    // A screen is drawn upright whatever the orientation, rows counted
    // from its sprite's bottom edge.
    const SpriteSlot& s = sprites[screen->slot];
    if (w <= 0 || h <= 0) {
      x = 0;
      y = 0;
      w = s.width;
      h = s.height;
    }
    glLoadIdentity();
    // GL rows start at the sprite's bottom edge, so for a sprite 100 high, y = 10 and h = 30 give
    // a GL y of 60.
    glViewport(x, s.height - h - y, w, h);
  } else {
    if (w <= 0 || h <= 0) {
      x = 0;
      y = 0;
      w = LogicalWidth();
      h = LogicalHeight();
    }
    // glOrtho below multiplies onto this matrix, so logical coordinates are turned by the
    // orientation before clipping.
    glLoadMatrixf(OrientationMatrix(orientation));
    Rect phys = LogicalRectToPhysical(orientation, width, height, Rect{x, y, w, h});
    // GL counts rows from the bottom; the logical screen has y down.
    glViewport(phys.x, height - phys.y - phys.h, phys.w, phys.h);
  }
  // y runs downward from the viewport's corner, and the stored viewport keeps the logical values
  // rather than the physical ones.
  glOrtho(0, w, h, 0, -1, 1);
  viewport[0] = x;
  viewport[1] = y;
  viewport[2] = w;
  viewport[3] = h;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void OpenGLDizevide::Reset2DState() {
  SetViewport(0, 0, 0, 0);
  GLStateCache& gl = state_cache;
  // Invalidating first makes the settings below reach GL even where the cache's record says they
  // are already set.
  gl.Invalidate();
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  alpha_reference = 0.05f;
  gl.AlphaTest(alpha_reference);
  gl.Colour(1, 1, 1, 1);
  gl.Disable(GL_FOG);
  gl.Disable(GL_LINE_SMOOTH);
  glDisable(GL_POINT_SMOOTH);
  gl.Disable(GL_STENCIL_TEST);
  gl.Disable(GL_NORMALIZE);
  gl.Disable(GL_LIGHTING);
  glShadeModel(GL_FLAT);
  gl.Disable(GL_COLOR_MATERIAL);
  gl.Disable(GL_DITHER);
  glDisable(GL_POLYGON_SMOOTH);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);
  smooth_filter = true;
  gl.SecondUnitOff();  // texturing off on both units
  gl.Disable(GL_TEXTURE_2D);
  blending = false;
  additive = false;
  gl.Blend(BlendMode::kOff);
  current_alpha = 1.0f;
}

void OpenGLDizevide::PrepareNextFrame() {
  if (backgrounds[0].Empty()) {
    if (clear_depth_once) {
      clear_depth_once = false;
      // The depth buffer is cleared only on the one frame after clear_depth_once is set; the
      // colour buffer is cleared there too if clearing is on.
      glClear(GL_DEPTH_BUFFER_BIT | (clear_colour ? GL_COLOR_BUFFER_BIT : 0));
    } else if (clear_colour) {
      glClear(GL_COLOR_BUFFER_BIT);
    }
    draws.NoteFrameStart(clear_colour);
  } else {
    if (clear_depth_once) {
      clear_depth_once = false;
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    backgrounds[0].Draw();
    // The background is drawn instead of a clear, and Covers tells the queue whether the frame now
    // starts fully painted.
    draws.NoteFrameStart(backgrounds[0].Covers(*this));
  }
}

QuadState OpenGLDizevide::QuadStateFor(GLuint texture, GLint wrap, GLint filter) const {
  QuadState s;
  s.texture = texture;
  // Untextured quads get wrap and filter 0, so their states match whatever values the caller
  // passed.
  s.wrap = texture ? wrap : 0;
  s.filter = texture ? filter : 0;
  s.blend = static_cast<uint32_t>(Blending());
  // The alpha reference is capped at 1.0.
  s.alpha_ref = alpha_reference < 1.0f ? alpha_reference : 1.0f;
  s.colour[3] = current_alpha;
  return s;
}

void OpenGLDizevide::ApplyDrawState() {
  state_cache.Blend(Blending());
  state_cache.AlphaTest(alpha_reference);
  state_cache.Colour(1, 1, 1, current_alpha);
}

void ClearScreen(int colour) {
  if (g_renderer) g_renderer->ClearScreen(colour);
}
void SetViewport(int x, int y, int w, int h) {
  if (g_renderer) g_renderer->SetViewport(x, y, w, h);
}
void Reset2DState() {
  if (g_renderer) g_renderer->Reset2DState();
}

}  // namespace qbx
