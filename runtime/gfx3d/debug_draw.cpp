// Debug drawing in the 3D scene (see scene.h): points, lines and axis
// arrows in world space, flat in their colour, drawn at once with the
// camera in force.
#include <GL/gl.h>

#include <algorithm>

#include "gfx2d/sprite_draw.h"
#include "gfx3d/scene.h"

namespace qbx {
namespace {

float ClampSize(float size) { return std::clamp(size, 1.0f, 512.0f); }

// One arrow along +x from the origin; the other axes permute it.
constexpr float kArrow[8][3] = {{0, 0, 0},     {1, 0, 0},    {0.75f, 0.25f, 0}, {0.75f, -0.25f, 0},
                                {1, 0, 0},     {0.75f, 0, 0.25f}, {0.75f, 0, -0.25f}, {1, 0, 0}};
constexpr float kAxisLength = 20;

}  // namespace

void Dizevide3D::BeginFlat(int32_t colour) {
  BeforeGL();
  r_->state_cache.Disable(GL_LIGHTING);
  BindSpriteSlot(-1);
  float rgba[4];
  UnpackColour(colour, 1, rgba);
  r_->state_cache.ForgetColour();
  glColor4fv(rgba);
}

void Dizevide3D::EndFlat() {
  if (light_mask_) r_->state_cache.Enable(GL_LIGHTING);
  r_->state_cache.ForgetColour();
}

void Dizevide3D::DrawDebugPoint(float x, float y, float z, float size, int32_t colour) {
  BeginFlat(colour);
  glPointSize(ClampSize(size));
  glBegin(GL_POINTS);
  glVertex3f(x, y, z);
  glEnd();
  glPointSize(1);
  EndFlat();
}

void Dizevide3D::DrawDebugLine(const float a[3], const float b[3], float width, int32_t colour) {
  BeginFlat(colour);
  glLineWidth(ClampSize(width));
  glBegin(GL_LINES);
  glVertex3fv(a);
  glVertex3fv(b);
  glEnd();
  glLineWidth(1);
  EndFlat();
}

void Dizevide3D::DrawAxes(float x, float y, float z) {
  static const int32_t kColours[3] = {0x0000FF, 0x00FF00, 0xFF0000};  // x red, y green, z blue
  for (int axis = 0; axis < 3; ++axis) {
    BeginFlat(kColours[axis]);
    glBegin(GL_LINE_STRIP);
    for (const auto& p : kArrow) {
      // Axis k takes the arrow's x as its own and turns the other two along.
      float v[3];
      for (int i = 0; i < 3; ++i) v[(i + axis) % 3] = p[i];
      glVertex3f(x + kAxisLength * v[0], y + kAxisLength * v[1], z + kAxisLength * v[2]);
    }
    glEnd();
    EndFlat();
  }
}

}  // namespace qbx
