// Whole-process benchmark of lit, textured triangles in the 3D scene: each
// frame enters 3D, places the camera, two lights and fog, and draws 200
// objects, each under its own transform (PushTransform, MoveTransform,
// RotateTransform, the composed matrix) with one texture; the reference
// written here in plain GL sets the same projection, lights, fog and
// texture and draws the same objects under glTranslatef and glRotatef. Both
// send the same vertex arrays (position, normal, texture coordinate), in
// the same context, alternating frame by frame; each frame ends with
// glFinish, so the time includes the rasteriser's work (Mesa llvmpipe
// under Xvfb). Prints frames per second of both, their ratio (runtime /
// reference; 1.0 is as fast as plain GL) and how many triangles the
// runtime draws in one frame at 60 frames per second.
// Needs a display; `make bench` gives it a virtual one when there is none.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/value_array.h"
#include "frame/app_main.h"
#include "frame/clock.h"
#include "frame/end_program.h"
#include "frame/frame_loop.h"
#include "gfx2d/renderer.h"
#include "gfx2d/screen.h"
#include "gfx2d/sprite_draw.h"
#include "gfx2d/sprite_slots.h"
#include "gfx3d/scene.h"
#include "gfx3d/scene3d.h"
#include "plain_gl_view.h"

namespace {

constexpr int kSpriteSlot = 1;
constexpr int kObjects = 200;
constexpr float kNear = 1, kFar = 200, kFov = 60;

struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};
std::vector<Vertex> g_mesh;  // one object: a dome of triangles, 6 units wide

void BuildMesh(int triangles) {
  g_mesh.clear();
  const int cells = std::max(1, static_cast<int>(std::sqrt(triangles / 2.0)));
  auto at = [&](int i, int j) {
    const float u = static_cast<float>(i) / cells, v = static_cast<float>(j) / cells;
    const float x = 6 * u - 3, y = 6 * v - 3;
    const float z = 1.5f - (x * x + y * y) / 12;
    float n[3] = {x / 6, y / 6, 1};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return Vertex{x, y, z, n[0] / len, n[1] / len, n[2] / len, u, v};
  };
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) {
      for (auto [di, dj] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}) {
        g_mesh.push_back(at(i + di, j + dj));
      }
    }
  }
}

// Where object k of a frame stands, and how far it is turned.
void Place(int k, int frame, float* x, float* y, float* z, float* angle) {
  *x = static_cast<float>(k % 20) * 5 - 47.5f;
  *y = static_cast<float>(k / 20) * 5 - 22.5f;
  *z = -60;
  *angle = static_cast<float>((k * 13 + frame * 2) % 360);
}

bool MakeTexture() {
  qbx::ValueArray<int32_t> pixels;
  qbx::DimArray(pixels, 64 * 64);
  for (int i = 0; i < 64 * 64; ++i) {
    const int x = i % 64, y = i / 64;
    pixels[i] = static_cast<int32_t>(((x / 8 + y / 8) % 2 ? 0xFFE0C080u : 0xFF406080u));
  }
  return qbx::ArrayToSprite(pixels, kSpriteSlot, 64, 64);
}

void SendMesh() {
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &g_mesh[0].x);
  glNormalPointer(GL_FLOAT, sizeof(Vertex), &g_mesh[0].nx);
  glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &g_mesh[0].u);
}

void EndMesh() {
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void DrawThroughRuntime(int frame) {
  qbx::Begin3DMode(kFov, kNear, kFar);
  qbx::CameraPosition(0, 0, 0, 0, 0, -1);
  qbx::SetLight(0, 0xFFFFFF, 0, 0, 10, 0, 0, -1, 180);
  qbx::SetLight(1, 0x4080FF, 40, 30, -40, -1, -1, -1, 120);
  qbx::SetFog(0x202020, 0, 0, 0);
  qbx::BindSpriteSlot(kSpriteSlot);
  qbx::Dizevide3D& scene = *qbx::Scene3D();
  glColor3f(1, 1, 1);
  SendMesh();
  for (int k = 0; k < kObjects; ++k) {
    float x, y, z, a;
    Place(k, frame, &x, &y, &z, &a);
    qbx::PushTransform();
    qbx::MoveTransform(x, y, z);
    qbx::RotateTransform(a, 0, 1, 0);
    glPushMatrix();
    glMultMatrixf(scene.transforms.Current().m);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g_mesh.size()));
    glPopMatrix();
    qbx::PopTransform();
  }
  EndMesh();
  qbx::End3DMode();
}

void DrawReference(int frame) {
  qbx::OpenGLDizevide* r = qbx::Renderer();
  qbx::bench::BeginPlainGLView(r->width, r->height, kFov, kNear, kFar);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_LIGHTING);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
  const float white[4] = {1, 1, 1, 1}, blue[4] = {1, 0.5f, 0.25f, 1}, none[4] = {0, 0, 0, 1};
  const float from_front[4] = {0, 0, 1, 0}, point[4] = {40, 30, -40, 1};
  glEnable(GL_LIGHT0);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_SPECULAR, none);
  glLightfv(GL_LIGHT0, GL_POSITION, from_front);
  glEnable(GL_LIGHT1);
  glLightfv(GL_LIGHT1, GL_DIFFUSE, blue);
  glLightfv(GL_LIGHT1, GL_SPECULAR, blue);
  glLightfv(GL_LIGHT1, GL_POSITION, point);
  glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 180);
  const float fog[4] = {0.125f, 0.125f, 0.125f, 0};
  glEnable(GL_FOG);
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogf(GL_FOG_START, kNear);
  glFogf(GL_FOG_END, kFar);
  glFogfv(GL_FOG_COLOR, fog);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, r->sprites[kSpriteSlot].texture);
  glColor3f(1, 1, 1);
  SendMesh();
  for (int k = 0; k < kObjects; ++k) {
    float x, y, z, a;
    Place(k, frame, &x, &y, &z, &a);
    glPushMatrix();
    glTranslatef(x, y, z);
    glRotatef(a, 0, 1, 0);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g_mesh.size()));
    glPopMatrix();
  }
  EndMesh();
  glDisable(GL_LIGHT0);
  glDisable(GL_LIGHT1);
  // The runtime's state cache must not trust what the reference set.
  r->Reset2DState();
}

// Milliseconds of one frame of one side; the colour buffer is cleared
// before, outside the time.
double TimeFrame(bool reference, int frame) {
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  const double start = qbx::TimerMs();
  if (reference) {
    DrawReference(frame);
  } else {
    DrawThroughRuntime(frame);
  }
  glFinish();
  return qbx::TimerMs() - start;
}

void Measure(int triangles_per_object) {
  BuildMesh(triangles_per_object);
  const int triangles = kObjects * static_cast<int>(g_mesh.size() / 3);
  const int pairs = std::max(10, 2000000 / triangles);
  int frame = 0;
  TimeFrame(false, frame++);  // warm both paths up
  TimeFrame(true, frame++);
  double runtime_ms = 0, reference_ms = 0;
  std::vector<double> ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    // Which side goes first alternates too, so a change in the machine's
    // load falls on both; the ratio is the median over the pairs.
    const bool reference_first = pair % 2 == 1;
    const double first = TimeFrame(reference_first, frame);
    const double second = TimeFrame(!reference_first, frame++);
    const double a = reference_first ? second : first, b = reference_first ? first : second;
    runtime_ms += a;
    reference_ms += b;
    ratios.push_back(b / a);
  }
  std::sort(ratios.begin(), ratios.end());
  const double runtime_fps = 1000.0 * pairs / runtime_ms;
  std::printf("%9d  %8.1f  %8.1f  %6.2f  %12.0f\n", triangles, runtime_fps,
              1000.0 * pairs / reference_ms, ratios[ratios.size() / 2], triangles * runtime_fps / 60);
  std::fflush(stdout);
}

}  // namespace

void AppMain() {
  qbx::LimitFps(0);
  if (!MakeTexture()) {
    std::printf("could not make the texture\n");
    qbx::EndProgram();
  }
  qbx::ShowScreen();
  std::printf("%9s  %8s  %8s  %6s  %12s\n", "triangles", "runtime", "plain GL", "ratio",
              "tris per");
  std::printf("%9s  %8s  %8s  %6s  %12s\n", "/frame", "fps", "fps", "", "60 fps frame");
  for (int per_object : {8, 32, 128, 512}) Measure(per_object);
  qbx::EndProgram();
}
