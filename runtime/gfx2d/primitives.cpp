// Primitives (see primitives.h). Rectangles are queued like sprites
// (draw_queue.h); lines and points are drawn at once.
#include "gfx2d/primitives.h"

#include <GL/gl.h>

#include <cstdlib>

#include "gfx2d/draw_queue.h"
#include "gfx2d/renderer.h"
#include "gfx2d/sprite_draw.h"

namespace qbx {
namespace {

// Integer coordinates hit pixel centres when shifted by this much.
constexpr float kPixelCentre = 0.375f;

// Alpha of a primitive in colour c: 0 for the key colour (it punches
// transparency into offscreen screens), else the current alpha.
uint8_t AlphaFor(const OpenGLDizevide& r, int32_t colour) {
  return colour == r.colour_key ? 0 : static_cast<uint8_t>(r.current_alpha * 255);
}

// Sets the GL colour for c, untextured, and shifts the projection so that
// integer coordinates hit pixel centres. Returns the renderer, or null.
OpenGLDizevide* Begin(int32_t colour) {
  OpenGLDizevide* r = Renderer();
  if (!r) return nullptr;
  BeginDirectDraw();
  BindSpriteSlot(-1);
  r->state_cache.ForgetColour();
  glColor4ub(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, AlphaFor(*r, colour));
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glTranslatef(kPixelCentre, kPixelCentre, 0);
  glMatrixMode(GL_MODELVIEW);
  return r;
}

void End(OpenGLDizevide* r) {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  r->state_cache.Colour(1, 1, 1, r->current_alpha);
}

}  // namespace

void DrawRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
  OpenGLDizevide* r = Renderer();
  if (!r) return;
  const float left = static_cast<float>(w < 0 ? x + w + 1 : x) + kPixelCentre;
  const float right = static_cast<float>(w < 0 ? x + 1 : x + w) + kPixelCentre;
  const float top = static_cast<float>(h < 0 ? y + h + 1 : y) + kPixelCentre;
  const float bottom = top + static_cast<float>(std::abs(h));
  QuadState state = r->QuadStateFor(0, 0, 0);
  // The key colour has alpha 0, which the alpha test would throw away.
  if (colour == r->colour_key) state.alpha_ref = 1.0f;
  // The colour exactly as GL takes unsigned bytes.
  state.colour[0] = static_cast<float>(colour & 0xFF) / 255.0f;
  state.colour[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
  state.colour[2] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
  state.colour[3] = static_cast<float>(AlphaFor(*r, colour)) / 255.0f;
  const QuadCorner c[4] = {
      {left, bottom, 0, 0}, {right, bottom, 0, 0}, {right, top, 0, 0}, {left, top, 0, 0}};
  QueueQuad(state, c, QuadSplit::kFan);
  r->current_texture_slot = -1;
}

void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
  OpenGLDizevide* r = Begin(colour);
  if (!r) return;
  glBegin(GL_LINES);
  glVertex2f(static_cast<float>(x1), static_cast<float>(y1));
  glVertex2f(static_cast<float>(x2), static_cast<float>(y2));
  glEnd();
  glBegin(GL_POINTS);
  glVertex2f(static_cast<float>(x2), static_cast<float>(y2));
  glEnd();
  End(r);
}

void SetPixel(int32_t x, int32_t y, int32_t colour) {
  OpenGLDizevide* r = Begin(colour);
  if (!r) return;
  glBegin(GL_POINTS);
  glVertex2f(static_cast<float>(x), static_cast<float>(y));
  glEnd();
  End(r);
}

}  // namespace qbx
