// The 3D scene on a real GL context (Mesa under Xvfb): projections and the
// camera, pixels where WorldToScreen says, lights and fog read back as
// colours, culling and the depth test, the object transform stack, debug
// drawing, text at a depth, and the way back to 2D drawing.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/str_value.h"
#include "gfx2d/font.h"
#include "gfx2d/offscreen.h"
#include "gfx2d/sprite_slots.h"
#include "gfx2d/primitives.h"
#include "scene_fixture.h"

namespace qbx::test {
namespace {

// ---- projection and camera ----------------------------------------------------

TEST_F(Scene, ProjectionBoxesFollowFovNearAndAspect) {
  struct Case {
    double fov, near, far;
    float half_width, half_height;  // of the box at the near plane
    bool perspective;
  };
  // The window is 640 x 480 (4:3).
  const double t30 = std::tan(30 * 3.14159265358979 / 180);
  const Case cases[] = {
      {90, 1, 100, 4.0f / 3, 1, true},
      {90, 2.5, 50, 2.5f * 4 / 3, 2.5f, true},
      {60, 1, 100, static_cast<float>(t30 * 4 / 3), static_cast<float>(t30), true},
      {-90, 0.5, 100, 50.0f * 4 / 3, 50, false},  // 100 * near * tan(45)
      {-60, 1, 10, static_cast<float>(100 * t30 * 4 / 3), static_cast<float>(100 * t30), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fov);
    Begin3DMode(c.fov, c.near, c.far);
    const float* p = scene().projection().m;
    if (c.perspective) {
      EXPECT_NEAR(p[0], c.near / c.half_width, 1e-4);
      EXPECT_NEAR(p[5], c.near / c.half_height, 1e-4);
      EXPECT_FLOAT_EQ(p[11], -1);
    } else {
      EXPECT_NEAR(p[0], 1 / c.half_width, 1e-6);
      EXPECT_NEAR(p[5], 1 / c.half_height, 1e-6);
      EXPECT_FLOAT_EQ(p[15], 1);
      EXPECT_NEAR(scene().culling_tangent(), std::tan(1.553343), 1e-2);
    }
    // GL was given the same box (no turn at orientation 0).
    float gl[16];
    glGetFloatv(GL_PROJECTION_MATRIX, gl);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(gl[i], p[i], 1e-5) << i;
  }
}

TEST_F(Scene, EnteringSetsTheFixedStateAndTheDefaultCamera) {
  Begin3DMode(60, 1, 100);
  CameraPosition(5, 5, 5, 0, 0, 0);
  SetLight(0, 0xFFFFFF, 0, 0, 10, 0, 0, -1, 180);
  SetFog(0x808080, 0, 0, 0);
  SetCulling(1);
  Begin3DMode(60, 1, 100);  // everything of the last scene is gone again
  EXPECT_TRUE(Renderer()->in_3d);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  EXPECT_EQ(scene().light_mask(), 0);
  GLint shade = 0, depth_func = 0;
  glGetIntegerv(GL_SHADE_MODEL, &shade);
  glGetIntegerv(GL_DEPTH_FUNC, &depth_func);
  EXPECT_EQ(shade, GL_SMOOTH);
  EXPECT_EQ(depth_func, GL_LESS);
  float mv[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, mv);
  EXPECT_TRUE(std::memcmp(mv, Mat4::Identity().m, sizeof mv) == 0);
  // The frustum planes hold the view: a point ahead inside, one behind not.
  const auto planes = scene().frustum_planes();
  auto inside = [&](float x, float y, float z) {
    for (int i = 0; i < 6; ++i) {
      if (planes[i][0] * x + planes[i][1] * y + planes[i][2] * z + planes[i][3] < 0) return false;
    }
    return true;
  };
  EXPECT_TRUE(inside(0, 0, -50));
  EXPECT_FALSE(inside(0, 0, 5));
  EXPECT_FALSE(inside(0, 0, -150));
  EXPECT_FALSE(inside(100, 0, -50));
}

TEST_F(Scene, TrianglesAppearWhereWorldToScreenSays) {
  struct Case {
    int orientation;
    double eye[3], target[3], up[3];
    double at[3];  // the triangle's centre
  };
  const Case cases[] = {
      {0, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {3, 2, -20}},
      {0, {10, 5, 10}, {0, 0, 0}, {0, 1, 0}, {-2, 1, 1}},
      {1, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {3, -2, -20}},
      {3, {0, 20, 0}, {0, 0, 0}, {0, 0, -1}, {4, 0, 2}},  // looking down, -z up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    SetOrientation(c.orientation);
    ClearScreen(0);
    Begin3DMode(60, 1, 100);
    CameraUp(c.up[0], c.up[1], c.up[2]);
    CameraPosition(c.eye[0], c.eye[1], c.eye[2], c.target[0], c.target[1], c.target[2]);
    // A small triangle facing the camera, around the centre.
    const float cx = static_cast<float>(c.at[0]), cy = static_cast<float>(c.at[1]),
                cz = static_cast<float>(c.at[2]);
    glColor3f(1, 0, 0);
    glBegin(GL_TRIANGLES);
    if (c.eye[1] == 20) {  // seen from above: lies in the x-z plane
      glVertex3f(cx - 1, cy, cz + 1);
      glVertex3f(cx + 1, cy, cz + 1);
      glVertex3f(cx, cy, cz - 1);
    } else {
      glVertex3f(cx - 1, cy - 1, cz);
      glVertex3f(cx + 1, cy - 1, cz);
      glVertex3f(cx, cy + 1, cz);
    }
    glEnd();
    const Point centre = ScreenPixel(c.at[0], c.at[1], c.at[2]);
    EXPECT_EQ(Pixel(centre.x, centre.y), kRed) << centre.x << "," << centre.y;
    // Far from it, nothing.
    const Point away = ScreenPixel(c.at[0] + 6, c.at[1] + 6, c.at[2]);
    EXPECT_EQ(Pixel(away.x, away.y), kBlack);
    // And back: the screen point with its depth names the world point.
    double sx = 0, sy = 0, sz = 0, wx = 0, wy = 0, wz = 0;
    WorldToScreen(c.at[0], c.at[1], c.at[2], &sx, &sy, &sz);
    EXPECT_GT(sz, 0);
    EXPECT_LT(sz, 1);
    ScreenToWorld(sx, sy, sz, &wx, &wy, &wz);
    EXPECT_NEAR(wx, c.at[0], 1e-2);
    EXPECT_NEAR(wy, c.at[1], 1e-2);
    EXPECT_NEAR(wz, c.at[2], 1e-2);
  }
}

TEST_F(Scene, ImpossibleProjectionsLeaveTheResultsAlone) {
  Begin3DMode(60, 1, 100);
  double sx = 7, sy = 8, sz = 9;
  WorldToScreen(0, 0, 0, &sx, &sy, &sz);  // the eye itself: w is 0
  EXPECT_EQ(sx, 7);
  EXPECT_EQ(sy, 8);
  EXPECT_EQ(sz, 9);
  // A camera looking at its own position keeps its view.
  CameraPosition(1, 2, 3, 1, 2, 3);
  float mv[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, mv);
  for (float v : mv) EXPECT_TRUE(std::isfinite(v));
  // Nonsense planes still give a usable box.
  Begin3DMode(60, 0, -5);
  for (float v : scene().projection().m) EXPECT_TRUE(std::isfinite(v));
}

// ---- lights and fog -------------------------------------------------------------

// A white square lit by the scene, its centre pixel.
Rgb LitSquare() {
  glClear(GL_DEPTH_BUFFER_BIT);
  Square(0, 0, -10, 5, 1, 1, 1);
  return Pixel(320, 240);
}

TEST_F(Scene, LitSurfacesFollowTheLightColourAndDirection) {
  struct Case {
    int32_t colour;
    double dx, dy, dz;  // direction the light shines
    Rgb expect;         // plus the small ambient term of GL's defaults
  };
  const double s60 = std::sin(60 * 3.14159265358979 / 180), c60 = 0.5;
  const Case cases[] = {
      {0x0000FF, 0, 0, -1, {255, 10, 10}},      // red, head on
      {0x00FF00, 0, 0, -1, {10, 255, 10}},      // green
      {0xFF0000, 0, -s60, -c60, {10, 10, 138}},  // blue, 60 degrees off: half
      {0xFFFFFF, 0, 0, 1, {10, 10, 10}},        // from behind: ambient only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    Begin3DMode(60, 1, 100);
    SetLight(2, c.colour, 0, 0, 10, c.dx, c.dy, c.dz, 180);
    EXPECT_TRUE(LitSquare().Near(c.expect, 3)) << LitSquare();
  }
}

TEST_F(Scene, SpotLightsReachOnlyTheirConeAndPointLightsEverywhere) {
  // Light at the eye, the square 10 ahead; the probe 4 units off the axis is
  // about 22 degrees out.
  Begin3DMode(60, 1, 100);
  SetLight(0, 0xFFFFFF, 0, 0, 0, 0, 0, -1, 10);
  Square(0, 0, -10, 8, 1, 1, 1);
  const Point off = ScreenPixel(4, 0, -10);
  EXPECT_GT(Pixel(320, 240).r, 240);
  EXPECT_LT(Pixel(off.x, off.y).r, 20);
  Begin3DMode(60, 1, 100);
  SetLight(0, 0xFFFFFF, 0, 0, 0, 0, 0, -1, 120);  // above 90: a point light
  Square(0, 0, -10, 8, 1, 1, 1);
  EXPECT_GT(Pixel(320, 240).r, 240);
  EXPECT_GT(Pixel(off.x, off.y).r, 200);
}

TEST_F(Scene, AngleZeroSwitchesALightOffAndTheLastOneLighting) {
  Begin3DMode(60, 1, 100);
  SetLight(0, 0x0000FF, 0, 0, 10, 0, 0, -1, 180);
  SetLight(1, 0x00FF00, 0, 0, 10, 0, 0, -1, 180);
  EXPECT_EQ(scene().light_mask(), 3);
  SetLight(0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(LitSquare().Near(Rgb{10, 255, 10}, 3));
  SetLight(1, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(scene().light_mask(), 0);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_EQ(LitSquare(), kWhite);  // unlit: its own colour
}

TEST_F(Scene, LightsArePlacedWithTheCameraInForce) {
  // The camera looks along -x at a square facing +x; a light shining along
  // -x in the world meets it head on (in eye space it would graze it).
  Begin3DMode(60, 1, 100);
  CameraPosition(20, 0, 0, 0, 0, 0);
  SetLight(0, 0x0000FF, 30, 0, 0, -1, 0, 0, 180);
  glColor3f(1, 1, 1);
  glNormal3f(1, 0, 0);
  glBegin(GL_QUADS);
  glVertex3f(0, -5, 5);
  glVertex3f(0, -5, -5);
  glVertex3f(0, 5, -5);
  glVertex3f(0, 5, 5);
  glEnd();
  EXPECT_TRUE(Pixel(320, 240).Near(Rgb{255, 10, 10}, 3)) << Pixel(320, 240);
  // The camera light shines from the eye towards the origin; with the eye
  // at the origin it is the light from the viewer.
  Begin3DMode(60, 1, 100);
  CameraPosition(0, 0, 20, 0, 0, 0);
  SetCameraLight(0, 0x00FF00);
  Square(0, 0, 0, 5, 1, 1, 1);
  EXPECT_TRUE(Pixel(320, 240).Near(Rgb{10, 255, 10}, 3)) << Pixel(320, 240);
  Begin3DMode(60, 1, 100);
  SetCameraLight(0, 0xFF0000);
  EXPECT_TRUE(LitSquare().Near(Rgb{10, 10, 255}, 3)) << LitSquare();
}

TEST_F(Scene, FogFadesTowardsItsColour) {
  struct Case {
    int32_t colour, exponential;
    double b, c;
    Rgb expect;
  };
  // The square is 51 from the eye, with near 1 and far 101.
  const int e = static_cast<int>(std::lround(255 * std::exp(-0.02 * 51)));
  const Case cases[] = {
      {0x0000FF, 0, 0, 0, {255, 128, 128}},    // start and end from near and far
      {0x000000, 0, 26, 76, {128, 128, 128}},  // its own start and end
      {0x000000, 1, 0.02, 0, {e, e, e}},
      {-1, 1, 0.02, 0, kWhite},  // off, whatever else is given
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    Begin3DMode(60, 1, 101);
    SetFog(c.colour, c.exponential, c.b, c.c);
    Square(0, 0, -51, 20, 1, 1, 1);
    EXPECT_TRUE(Pixel(320, 240).Near(c.expect, 2)) << Pixel(320, 240);
  }
}

// ---- culling and depth -------------------------------------------------------

TEST_F(Scene, CullingKeepsTheFrontFacesItNames) {
  struct Case {
    int32_t mode;
    bool counter_clockwise_shown, clockwise_shown;
  };
  const Case cases[] = {{0, true, true}, {1, false, true}, {7, false, true}, {-1, true, false},
                        {-3, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ClearScreen(0);
    Begin3DMode(60, 1, 100);
    SetCulling(c.mode);
    glColor3f(1, 1, 1);
    glBegin(GL_TRIANGLES);  // left: counter-clockwise on screen; right: clockwise
    glVertex3f(-6, -2, -20);
    glVertex3f(-2, -2, -20);
    glVertex3f(-4, 2, -20);
    glVertex3f(2, -2, -20);
    glVertex3f(4, 2, -20);
    glVertex3f(6, -2, -20);
    glEnd();
    const Point left = ScreenPixel(-4, -1, -20), right = ScreenPixel(4, -1, -20);
    EXPECT_EQ(Pixel(left.x, left.y), c.counter_clockwise_shown ? kWhite : kBlack);
    EXPECT_EQ(Pixel(right.x, right.y), c.clockwise_shown ? kWhite : kBlack);
  }
}

TEST_F(Scene, TheDepthTestHidesFartherSurfacesUntilSwitchedOff) {
  Begin3DMode(60, 1, 100);
  Square(0, 0, -10, 3, 1, 0, 0);
  Square(0, 0, -20, 6, 0, 0, 1);  // behind: hidden where the red one is
  EXPECT_EQ(Pixel(320, 240), kRed);
  SetZBuffer(0);
  Square(0, 0, -20, 6, 0, 0, 1);
  EXPECT_EQ(Pixel(320, 240), kBlue);
  SetZBuffer(1);
  Square(0, 0, -30, 6, 1, 0, 0);
  EXPECT_EQ(Pixel(320, 240), kBlue);
}

// ---- transform stack ------------------------------------------------------------

float At(const Mat4& m, int row, int col) { return m.m[col * 4 + row]; }

TEST_F(Scene, TransformLevelsComposeTranslationRotationsAndScale) {
  TransformStack& t = scene().transforms;
  t.Reset();
  MoveTransform(10, 0, 0);
  RotateTransform(90, 0, 0, 1);
  ScaleTransform(2, 2, 2);  // clears the rotation, keeps the translation
  RotateTransform(90, 0, 0, 2);  // axes are normalised
  RotateTransform(45, 0, 0, 0.00001);  // too short an axis: skipped
  const float in[4] = {1, 0, 0, 1};
  float out[4];
  Transform(t.Current(), in, out);
  EXPECT_NEAR(out[0], 10, 1e-5);  // (1, 0, 0) scaled, turned to +y, moved
  EXPECT_NEAR(out[1], 2, 1e-5);
  // A rotation added after a draw turns once more; it neither moves nor
  // scales the object again.
  RotateTransform(90, 0, 0, 1);
  Transform(t.Current(), in, out);
  EXPECT_NEAR(out[0], 8, 1e-5);
  EXPECT_NEAR(out[1], 0, 1e-5);
  // A pushed level starts from the composed one.
  PushTransform();
  MoveTransform(0, 1, 0);
  Transform(t.Current(), in, out);
  EXPECT_NEAR(out[0], 8, 1e-5);  // (1, 1, 0) through the parent: scaled, turned 180
  EXPECT_NEAR(out[1], -2, 1e-5);
  PopTransform();
  Transform(t.Current(), in, out);
  EXPECT_NEAR(out[0], 8, 1e-5);
}

TEST_F(Scene, TheStackHoldsSixteenLevelsAndSixteenRotations) {
  TransformStack& t = scene().transforms;
  t.Reset();
  for (int i = 0; i < 20; ++i) {
    PushTransform();
    MoveTransform(1, 0, 0);
  }
  EXPECT_EQ(t.depth(), 15);
  EXPECT_NEAR(At(t.Current(), 0, 3), 15, 1e-4);  // the 16th push and later did nothing
  for (int i = 0; i < 17; ++i) RotateTransform(10, 0, 0, 1);
  EXPECT_EQ(t.rotations(), 16);
  const Mat4 expect = Translation(15, 0, 0) * Rotation(160 * 3.14159265f / 180, 0, 0, 1);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(t.Current().m[i], expect.m[i], 1e-4) << i;
  for (int i = 0; i < 15; ++i) PopTransform();
  EXPECT_EQ(t.depth(), 0);
  MoveTransform(5, 0, 0);
  PopTransform();  // at level 0: reset
  EXPECT_EQ(t.Current(), Mat4::Identity());
  MoveTransform(5, 0, 0);
  Begin3DMode(60, 1, 100);
  MoveTransform(5, 0, 0);
  CameraPosition(0, 0, 5, 0, 0, 0);  // a camera change also resets
  EXPECT_EQ(t.Current(), Mat4::Identity());
}

// ---- debug drawing and text ---------------------------------------------------

TEST_F(Scene, DebugDrawingIsFlatWhateverTheLights) {
  Begin3DMode(60, 1, 100);
  SetLight(0, 0x0000FF, 0, 0, 10, 0, 0, -1, 180);
  DrawAxes(0, 0, -80);
  EXPECT_TRUE(AroundIs(ScreenPixel(12, 0, -80), kRed));
  EXPECT_TRUE(AroundIs(ScreenPixel(0, 12, -80), (Rgb{0, 255, 0})));
  DrawDebugLine(-10, -10, -50, 10, -10, -50, 0, 0xFFFFFF);  // width clamped to 1
  Point p = ScreenPixel(0, -10, -50);
  EXPECT_TRUE(AroundIs(p, kWhite));
  EXPECT_EQ(Pixel(p.x, p.y - 3), kBlack);
  DrawDebugPoint(-5, 5, -50, 5, 0xFF0000);
  p = ScreenPixel(-5, 5, -50);
  EXPECT_EQ(Pixel(p.x, p.y), kBlue);
  EXPECT_EQ(Pixel(p.x + 2, p.y), kBlue);
  EXPECT_EQ(Pixel(p.x + 5, p.y), kBlack);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));  // the lights are still on afterwards
}

TEST_F(Scene, LightMarkersShowWhereLightsAre) {
  Begin3DMode(60, 1, 100);
  ShowLightMarkers(1);
  SetLight(0, 0xFFFFFF, 5, 0, -50, 0, 0, -1, 30);
  ShowLightMarkers(0);
  SetLight(1, 0xFFFFFF, -5, 0, -50, 0, 0, -1, 30);
  Point p = ScreenPixel(5, 0, -50);
  EXPECT_EQ(Pixel(p.x, p.y), (Rgb{255, 200, 128}));
  p = ScreenPixel(-5, 0, -50);
  EXPECT_EQ(Pixel(p.x, p.y), kBlack);
}

TEST_F(Scene, TextAtADepthIsDrawnUnderTheCameraAndStaysIn3D) {
  Begin3DMode(60, 1, 100);
  SetFont(0);
  const char block[] = {'H', 'H', 0};
  glColor3f(0, 0, 1);  // text is white whatever colour was in force
  PrintText(StrValue(block), -8, -4, -40, 0);
  EXPECT_TRUE(Renderer()->in_3d);
  // The two glyphs cover x -8..8, y -4..4 at depth 40 (each 8 units).
  const Point a = ScreenPixel(-8, 4, -40), b = ScreenPixel(8, -4, -40);
  int white = 0;
  for (int y = a.y; y <= b.y; ++y) {
    for (int x = a.x; x <= b.x; ++x) white += Pixel(x, y) == kWhite;
  }
  EXPECT_GT(white, (b.x - a.x) * (b.y - a.y) / 8);
  EXPECT_EQ(Pixel(a.x - 4, a.y - 4), kBlack);
  EXPECT_EQ(Pixel(b.x + 4, b.y + 4), kBlack);
  // Hidden behind a nearer surface like any other geometry.
  Square(0, 0, -20, 10, 0, 0, 1);
  PrintText(StrValue(block), -8, -4, -40, 0);
  EXPECT_EQ(Pixel(320, 240), kBlue);
}

// ---- back to 2D -------------------------------------------------------------------

TEST_F(Scene, The2DCallAfter3DDrawsIn2DAndQueued2DGoesFirst) {
  // Queued before entering 3D: drawn before fog and lights exist.
  DrawRect(10, 10, 4, 4, 0x00FF00);
  Begin3DMode(60, 1, 100);
  EXPECT_EQ(Pixel(11, 11), (Rgb{0, 255, 0}));
  SetFog(0x0000FF, 1, 1, 0);
  SetLight(0, 0x0000FF, 0, 0, 10, 0, 0, -1, 180);
  SetCulling(1);
  DrawRect(100, 100, 3, 3, 0xFFFFFF);  // a 2D call: the 2D state again
  EXPECT_FALSE(Renderer()->in_3d);
  EXPECT_EQ(Pixel(100, 100), kWhite);
  EXPECT_EQ(Pixel(102, 102), kWhite);
  EXPECT_EQ(Pixel(103, 103), kBlack);
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  // Text, a viewport change, a clear and the end call all return too.
  for (void (*to_2d)() : {+[] { PrintText(StrValue("x"), 0, 0, 0); }, +[] { SetViewport(0, 0, 0, 0); },
                          +[] { ClearScreen(0); }, +[] { End3DMode(); }}) {
    Begin3DMode(60, 1, 100);
    SetFog(0x0000FF, 1, 1, 0);
    to_2d();
    EXPECT_FALSE(Renderer()->in_3d);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
  }
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 480);
}

TEST_F(Scene, AViewportSetBeforeEnteringFramesTheScene) {
  SetViewport(320, 0, 320, 240);  // top-right quarter
  Begin3DMode(90, 1, 100);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 320);
  EXPECT_EQ(viewport[1], 240);
  EXPECT_EQ(viewport[2], 320);
  EXPECT_EQ(viewport[3], 240);
  EXPECT_NEAR(scene().projection().m[0], 0.75, 1e-5);  // its own 4:3
  Square(0, 0, -10, 1, 1, 1, 1);
  double sx = 0, sy = 0, sz = 0;
  WorldToScreen(0, 0, -10, &sx, &sy, &sz);
  EXPECT_NEAR(sx, 480, 1e-3);
  EXPECT_NEAR(sy, 120, 1e-3);
  EXPECT_EQ(Pixel(480, 120), kWhite);
  EXPECT_EQ(Pixel(160, 120), kBlack);
}

TEST_F(Scene, ScenesDrawIntoOffscreenScreensUpright) {
  constexpr int32_t kSlot = 200;
  CreateScreen(0, kSlot, 64, 32);
  UseScreen(0);
  Begin3DMode(90, 1, 100);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(viewport[3], 32);
  // At distance 10 the view is 40 wide and 20 high: this square sits in
  // the upper left quarter, around the screen's pixel (16, 8).
  Square(-10, 5, -10, 3, 1, 0, 0);
  double sx = 0, sy = 0, sz = 0;
  WorldToScreen(-10, 5, -10, &sx, &sy, &sz);
  EXPECT_NEAR(sx, 16, 1e-3);
  EXPECT_NEAR(sy, 8, 1e-3);
  End3DMode();
  UseScreen(-1);
  // The sprite's texture holds its rows bottom first.
  const SpriteSlot& s = Renderer()->sprites[kSlot];
  std::vector<uint8_t> texels(static_cast<size_t>(s.texWidth) * s.texHeight * 4);
  glBindTexture(GL_TEXTURE_2D, s.texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  Renderer()->current_texture_slot = -1;
  auto texel = [&](int x, int y) {
    const uint8_t* p = &texels[(static_cast<size_t>(s.height - 1 - y) * s.texWidth + x) * 4];
    return Rgb{p[0], p[1], p[2]};
  };
  EXPECT_EQ(texel(16, 8), kRed);
  EXPECT_NE(texel(48, 24), kRed);
  EXPECT_NE(texel(16, 24), kRed);
  Renderer()->sprites.Free(kSlot);
}

}  // namespace
}  // namespace qbx::test
