// The stencil shadow pass: a box over a floor under the effect light in
// shadow mode darkens exactly the floor its volume covers, and the pass
// opens and closes where the scene says.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "frame/frame_loop.h"
#include "gfx2d/primitives.h"
#include "gfx3d/shadow_volume.h"
#include "scene_fixture.h"

namespace qbx::test {
namespace {

constexpr float kBoxMin[3] = {-2, -2, -17}, kBoxMax[3] = {2, 2, -13};
constexpr float kFloorZ = -30;
constexpr float kLight[3] = {-6, 0, -5};

// The box as 12 triangles wound counter-clockwise seen from outside.
std::vector<float> BoxTriangles() {
  std::vector<float> out;
  for (int axis = 0; axis < 3; ++axis) {
    for (int side = 0; side < 2; ++side) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      const float su[4] = {0, 1, 1, 0}, sv[4] = {0, 0, 1, 1};
      float corner[4][3];
      for (int k = 0; k < 4; ++k) {
        const int c = side ? k : 3 - k;  // the low side is seen from below
        corner[k][axis] = side ? kBoxMax[axis] : kBoxMin[axis];
        corner[k][u] = su[c] ? kBoxMax[u] : kBoxMin[u];
        corner[k][v] = sv[c] ? kBoxMax[v] : kBoxMin[v];
      }
      for (int k : {0, 1, 2, 0, 2, 3}) out.insert(out.end(), corner[k], corner[k] + 3);
    }
  }
  return out;
}

// Whether the segment from a to b passes through the box (slab test).
bool SegmentHitsBox(const float a[3], const float b[3]) {
  float t0 = 0, t1 = 1;
  for (int i = 0; i < 3; ++i) {
    const float d = b[i] - a[i];
    if (d == 0) {
      if (a[i] < kBoxMin[i] || a[i] > kBoxMax[i]) return false;
      continue;
    }
    float lo = (kBoxMin[i] - a[i]) / d, hi = (kBoxMax[i] - a[i]) / d;
    if (lo > hi) std::swap(lo, hi);
    t0 = std::max(t0, lo);
    t1 = std::min(t1, hi);
    if (t0 > t1) return false;
  }
  return true;
}

// What a floor point shows: 0 hidden by the box, 1 lit, 2 in shadow.
int FloorState(float x, float y) {
  const float g[3] = {x, y, kFloorZ}, eye[3] = {0, 0, 0};
  if (SegmentHitsBox(eye, g)) return 0;
  return SegmentHitsBox(g, kLight) ? 2 : 1;
}

void DrawFloorAndBox(const std::vector<float>& box) {
  glColor3f(1, 1, 1);
  glBegin(GL_QUADS);
  glVertex3f(-100, -100, kFloorZ);
  glVertex3f(100, -100, kFloorZ);
  glVertex3f(100, 100, kFloorZ);
  glVertex3f(-100, 100, kFloorZ);
  glEnd();
  glColor3f(0, 0, 1);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, box.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(box.size() / 3));
  glDisableClientState(GL_VERTEX_ARRAY);
}

TEST_F(Scene, ShadowVolumesDarkenTheFloorTheyCoverAndNothingElse) {
  const std::vector<float> box = BoxTriangles();
  ShadowCaster caster;
  caster.Build(box.data(), 12);
  for (bool moved : {false, true}) {
    SCOPED_TRACE(moved);
    ClearScreen(0);
    Begin3DMode(60, 1, 100);
    DrawFloorAndBox(box);
    SetLight(-3, 0x000000, kLight[0], kLight[1], kLight[2], 0, 0, 0, 1);
    ASSERT_TRUE(scene().shadow_pass_open());
    if (moved) {
      // The same box cast from a copy 10 lower, moved up by the transform:
      // the light is taken into the object's space.
      std::vector<float> low = box;
      for (size_t i = 1; i < low.size(); i += 3) low[i] -= 10;
      ShadowCaster low_caster;
      low_caster.Build(low.data(), 12);
      MoveTransform(0, 10, 0);
      CastShadow(scene(), low_caster, low.data());
    } else {
      CastShadow(scene(), caster, box.data());
    }
    End3DMode();
    int counted[3] = {0, 0, 0};
    for (float y = -14; y <= 14; y += 1) {
      for (float x = -20; x <= 20; x += 1) {
        const int state = FloorState(x, y);
        // Points next to an edge of the shadow or the box may go either way.
        bool settled = true;
        for (float dx : {-0.4f, 0.4f}) {
          for (float dy : {-0.4f, 0.4f}) settled &= FloorState(x + dx, y + dy) == state;
        }
        if (!settled || state == 0) continue;
        ++counted[state];
        const Point p = ScreenPixel(x, y, kFloorZ);
        const Rgb seen = Pixel(p.x, p.y);
        if (state == 1) {
          EXPECT_EQ(seen, kWhite) << x << "," << y;
        } else {
          EXPECT_TRUE(seen.Near(Rgb{128, 128, 128}, 2)) << x << "," << y << " " << seen;
        }
      }
    }
    EXPECT_GT(counted[1], 400);
    EXPECT_GT(counted[2], 20);
    // The box's face towards the light and the camera keeps its colour.
    const Point face = ScreenPixel(0, 0, kBoxMax[2]);
    EXPECT_EQ(Pixel(face.x, face.y), kBlue);
  }
}

TEST_F(Scene, ShadowsTakeTheEffectLightsColour) {
  const std::vector<float> box = BoxTriangles();
  ShadowCaster caster;
  caster.Build(box.data(), 12);
  Begin3DMode(60, 1, 100);
  DrawFloorAndBox(box);
  SetLight(-3, 0x0000FF, kLight[0], kLight[1], kLight[2], 0, 0, 0, 45);
  CastShadow(scene(), caster, box.data());
  DrawRect(0, 0, 1, 1, 0);  // 2D drawing resumes: the pass closes first
  const Point p = ScreenPixel(12, 0, kFloorZ);
  EXPECT_TRUE(Pixel(p.x, p.y).Near(Rgb{255, 128, 128}, 2)) << Pixel(p.x, p.y);
}

TEST_F(Scene, TheShadowPassOpensWithShadowModeAndClosesWhereverTheSceneEnds) {
  auto open_state = [] {
    GLboolean colour[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colour);
    return !colour[0] && glIsEnabled(GL_STENCIL_TEST);
  };
  struct Case {
    const char* name;
    void (*close)();
  };
  const Case cases[] = {
      {"effect off", [] { SetLight(-3, 0, 1, 1, 1, 0, 0, 0, 0); }},
      {"other effect", [] { SetLight(-1, 0, 1, 1, 1, 0, 0, 0, 45); }},
      {"end", [] { End3DMode(); }},
      {"begin", [] { Begin3DMode(60, 1, 100); }},
      {"2D", [] { SetPixel(0, 0, 0); }},
      {"frame", [] { ShowScreen(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin3DMode(60, 1, 100);
    SetLight(2, 0, 1, 1, 1, 0, 0, 0, 45);  // an ordinary light leaves it shut
    EXPECT_FALSE(scene().shadow_pass_open());
    SetLight(-3, 0, 1, 1, 1, 0, 0, 0, 45);
    EXPECT_TRUE(scene().shadow_pass_open());
    EXPECT_TRUE(open_state());
    c.close();
    EXPECT_FALSE(scene().shadow_pass_open());
    EXPECT_FALSE(open_state());
    GLboolean depth_writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
    EXPECT_TRUE(depth_writes);
  }
}

}  // namespace
}  // namespace qbx::test
