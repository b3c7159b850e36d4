// Primitives (see primitives.h).
#include "gfx2d/primitives.h"

#include <GL/gl.h>

#include <cstdlib>

#include "gfx2d/renderer.h"
#include "gfx2d/sprite_draw.h"

namespace qbx {
namespace {

// Sets the GL colour for c, untextured, and shifts the projection so that
// integer coordinates hit pixel centres. Returns the renderer, or null.
OpenGLDizevide* Begin(int32_t colour) {
  OpenGLDizevide* r = Renderer();
  if (!r) return nullptr;
  BindSpriteSlot(-1);
  GLubyte alpha = colour == r->colour_key ? 0 : static_cast<GLubyte>(r->current_alpha * 255);
  glColor4ub(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, alpha);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glTranslatef(0.375f, 0.375f, 0);
  glMatrixMode(GL_MODELVIEW);
  return r;
}

void End(OpenGLDizevide* r) {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glColor4f(1, 1, 1, r->current_alpha);
}

}  // namespace

void DrawRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
  OpenGLDizevide* r = Begin(colour);
  if (!r) return;
  const float left = static_cast<float>(w < 0 ? x + w + 1 : x);
  const float right = static_cast<float>(w < 0 ? x + 1 : x + w);
  const float top = static_cast<float>(h < 0 ? y + h + 1 : y);
  const float bottom = top + static_cast<float>(std::abs(h));
  // The key colour has alpha 0, which the alpha test would throw away.
  const bool keyed = colour == r->colour_key;
  if (keyed) r->state_cache.Disable(GL_ALPHA_TEST);
  glBegin(GL_TRIANGLE_FAN);
  glVertex2f(left, bottom);
  glVertex2f(right, bottom);
  glVertex2f(right, top);
  glVertex2f(left, top);
  glEnd();
  if (keyed) SetAlphaTest(r->alpha_reference);
  End(r);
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
