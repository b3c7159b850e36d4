// Shared by the 3D scene tests: the window's pixels read back in logical
// coordinates, plain-GL geometry drawn under the scene's camera, and a
// fixture that starts every test from a cleared 2D frame.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>

#include "core/status.h"
#include "gfx2d/draw_queue.h"
#include "gfx2d/orientation.h"
#include "gfx2d/renderer.h"
#include "gfx2d/screen.h"
#include "gfx3d/scene.h"
#include "gfx3d/scene3d.h"

namespace qbx::test {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  // Each channel within `tolerance` of o's.
  bool Near(const Rgb& o, int tolerance) const {
    return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
           std::abs(b - o.b) <= tolerance;
  }
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
inline constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255};

// The back buffer's pixel at logical (x, y) of the window.
inline Rgb Pixel(int x, int y) {
  OpenGLDizevide* r = Renderer();
  SendPendingDraws();
  const Point p = LogicalToPhysical(r->orientation, r->width, r->height, Point{x, y});
  uint8_t px[4] = {};
  glReadPixels(p.x, r->height - 1 - p.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  return {px[0], px[1], px[2]};
}

// Where WorldToScreen puts a world point, as the pixel holding it.
inline Point ScreenPixel(double x, double y, double z) {
  double sx = -1, sy = -1, sz = -1;
  WorldToScreen(x, y, z, &sx, &sy, &sz);
  return Point{static_cast<int>(std::floor(sx)), static_cast<int>(std::floor(sy))};
}

// True when the pixel at p or one next to it has colour c (for lines,
// whose row or column GL may round either way).
inline bool AroundIs(Point p, const Rgb& c) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (Pixel(p.x + dx, p.y + dy) == c) return true;
    }
  }
  return false;
}

// A square facing +z (normal towards the camera) at depth z, centred on
// (cx, cy), in a colour of floats: a grid of 32 x 32 cells, since GL lights
// vertices and spreads the result over the faces between them.
inline void Square(float cx, float cy, float z, float half, float r, float g, float b) {
  constexpr int kCells = 32;
  const float step = 2 * half / kCells;
  glColor3f(r, g, b);
  glNormal3f(0, 0, 1);
  glBegin(GL_QUADS);
  for (int j = 0; j < kCells; ++j) {
    for (int i = 0; i < kCells; ++i) {
      const float x = cx - half + i * step, y = cy - half + j * step;
      glVertex3f(x, y, z);
      glVertex3f(x + step, y, z);
      glVertex3f(x + step, y + step, z);
      glVertex3f(x, y + step, z);
    }
  }
  glEnd();
}

class Scene : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Scene3D(), nullptr);
    SetOrientation(0);
    Reset2DState();
    ClearScreen(0);
    ClearStatus();
  }
  void TearDown() override {
    End3DMode();
    UseShader(-1);
    SetOrientation(0);
  }
  Dizevide3D& scene() { return *Scene3D(); }
};

}  // namespace qbx::test
