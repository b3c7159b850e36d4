// Whole-process benchmark of frame-blended object draws: a 2,000-triangle
// object of two key frames (a dome that breathes), loaded from an object
// file into a slot and drawn with DrawObject at a new blend every draw,
// lit, under its own transform; the reference written here in plain GL
// blends the same two frames' positions and normals on the CPU and sends
// the same triangles as vertex arrays under the same lights and matrices.
// Both run in one context, alternating frame by frame (and which goes
// first), each frame ending with glFinish so the rasteriser's work counts
// (Mesa llvmpipe under Xvfb). Prints draws per second of both, their ratio
// (runtime / reference; 1.0 is as fast as plain GL) and how many blended
// draws of the object fit in one frame at 60 frames per second.
// Needs a display; `make bench` gives it a virtual one when there is none.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "files/safe_save.h"
#include "frame/app_main.h"
#include "frame/clock.h"
#include "frame/end_program.h"
#include "frame/frame_loop.h"
#include "gfx2d/renderer.h"
#include "gfx3d/mesh/object_writer.h"
#include "gfx3d/object_slots.h"
#include "gfx3d/objects3d.h"
#include "gfx3d/scene.h"
#include "gfx3d/scene3d.h"
#include "plain_gl_view.h"

namespace {

constexpr int kSlot = 0;
constexpr int kDraws = 25;  // draws per measured frame
constexpr float kNear = 1, kFar = 200, kFov = 60;

// Two frames of a dome of about 2,000 triangles; frame 1 is taller.
qbx::MeshObject Dome() {
  qbx::MeshObject mesh;
  constexpr int kCells = 32;  // 32 x 32 x 2 = 2,048 triangles
  mesh.colours = {0xC0A080};
  mesh.has_colours = true;
  for (int f = 0; f < 2; ++f) {
    const float height = f ? 3.0f : 1.0f;
    auto at = [&](int i, int j) {
      qbx::MeshVertex v{};
      const float u = static_cast<float>(i) / kCells, w = static_cast<float>(j) / kCells;
      v.x = 6 * u - 3;
      v.y = 6 * w - 3;
      v.z = height * (1.5f - (v.x * v.x + v.y * v.y) / 12);
      float n[3] = {height * v.x / 6, height * v.y / 6, 1};
      const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      v.nx = n[0] / len, v.ny = n[1] / len, v.nz = n[2] / len;
      v.u = u, v.v = w;
      v.SetColour(0xC0A080);
      return v;
    };
    qbx::MeshFrame& frame = mesh.frames.emplace_back();
    for (int j = 0; j < kCells; ++j) {
      for (int i = 0; i < kCells; ++i) {
        for (auto [di, dj] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}) {
          frame.vertices.push_back(at(i + di, j + dj));
        }
      }
    }
  }
  return mesh;
}

void Place(int k, float* x, float* y) {
  *x = static_cast<float>(k % 5) * 7 - 14;
  *y = static_cast<float>(k / 5) * 7 - 14;
}

float Blend(int frame, int k) { return static_cast<float>((frame * 7 + k * 3) % 100) / 100; }

void DrawThroughRuntime(int frame) {
  qbx::Begin3DMode(kFov, kNear, kFar);
  qbx::CameraPosition(0, 0, 0, 0, 0, -1);
  qbx::SetLight(0, 0xFFFFFF, 0, 0, 0, 0, 0, -1, 180);
  for (int k = 0; k < kDraws; ++k) {
    float x, y;
    Place(k, &x, &y);
    qbx::MoveTransform(x, y, -50);
    qbx::DrawObject(kSlot, 0, 1, Blend(frame, k), 0);
  }
  qbx::End3DMode();
}

std::vector<float> g_positions, g_normals, g_colours;

void DrawReference(int frame, const qbx::MeshObject& mesh) {
  qbx::OpenGLDizevide* r = qbx::Renderer();
  qbx::bench::BeginPlainGLView(r->width, r->height, kFov, kNear, kFar);
  glEnable(GL_LIGHTING);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
  const float white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 1}, ahead[4] = {0, 0, 1, 0};
  glEnable(GL_LIGHT0);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_SPECULAR, none);
  glLightfv(GL_LIGHT0, GL_POSITION, ahead);
  const auto& a = mesh.frames[0].vertices;
  const auto& b = mesh.frames[1].vertices;
  const size_t n = a.size();
  g_positions.resize(3 * n);
  g_normals.resize(3 * n);
  g_colours.resize(4 * n);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, g_positions.data());
  glNormalPointer(GL_FLOAT, 0, g_normals.data());
  glColorPointer(4, GL_FLOAT, 0, g_colours.data());
  for (int k = 0; k < kDraws; ++k) {
    const float t = Blend(frame, k);
    for (size_t i = 0; i < n; ++i) {
      g_positions[3 * i] = a[i].x + t * (b[i].x - a[i].x);
      g_positions[3 * i + 1] = a[i].y + t * (b[i].y - a[i].y);
      g_positions[3 * i + 2] = a[i].z + t * (b[i].z - a[i].z);
      g_normals[3 * i] = a[i].nx + t * (b[i].nx - a[i].nx);
      g_normals[3 * i + 1] = a[i].ny + t * (b[i].ny - a[i].ny);
      g_normals[3 * i + 2] = a[i].nz + t * (b[i].nz - a[i].nz);
      g_colours[4 * i] = a[i].r, g_colours[4 * i + 1] = a[i].g, g_colours[4 * i + 2] = a[i].b;
      g_colours[4 * i + 3] = 1;
    }
    float x, y;
    Place(k, &x, &y);
    glPushMatrix();
    glTranslatef(x, y, -50);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(n));
    glPopMatrix();
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_LIGHT0);
  r->Reset2DState();
}

double TimeFrame(bool reference, int frame, const qbx::MeshObject& mesh) {
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  const double start = qbx::TimerMs();
  if (reference) {
    DrawReference(frame, mesh);
  } else {
    DrawThroughRuntime(frame);
  }
  glFinish();
  return qbx::TimerMs() - start;
}

}  // namespace

void AppMain() {
  qbx::LimitFps(0);
  const qbx::MeshObject mesh = Dome();
  const std::string file = "/tmp/quorbix_bench_dome_" + std::to_string(::getpid()) + ".ddd";
  std::string reason;
  if (!qbx::SaveObjectFile(mesh, file.c_str(), &reason) || !qbx::LoadObject(kSlot, file.c_str())) {
    std::printf("could not make the object: %s\n", reason.c_str());
    qbx::EndProgram();
  }
  std::remove(file.c_str());
  // The reference draws what the runtime loaded (normals through the table).
  const qbx::MeshObject& loaded = *qbx::ActiveObjectSlot(kSlot)->meshes[0];
  qbx::ShowScreen();
  int frame = 0;
  TimeFrame(false, frame++, loaded);
  TimeFrame(true, frame++, loaded);
  constexpr int kPairs = 60;
  double runtime_ms = 0, reference_ms = 0;
  std::vector<double> ratios;
  for (int pair = 0; pair < kPairs; ++pair) {
    const bool reference_first = pair % 2 == 1;
    const double first = TimeFrame(reference_first, frame, loaded);
    const double second = TimeFrame(!reference_first, frame++, loaded);
    const double a = reference_first ? second : first, b = reference_first ? first : second;
    runtime_ms += a;
    reference_ms += b;
    ratios.push_back(b / a);
  }
  std::sort(ratios.begin(), ratios.end());
  const double runtime_draws = 1000.0 * kPairs * kDraws / runtime_ms;
  const double reference_draws = 1000.0 * kPairs * kDraws / reference_ms;
  std::printf("blended draws of a %d-triangle object\n", loaded.vertex_count() / 3);
  std::printf("%10s  %10s  %6s  %14s  %14s\n", "runtime/s", "plain GL/s", "ratio", "runtime per", "plain GL per");
  std::printf("%10s  %10s  %6s  %14s  %14s\n", "", "", "", "60 fps frame", "60 fps frame");
  std::printf("%10.0f  %10.0f  %6.2f  %14.1f  %14.1f\n", runtime_draws, reference_draws,
              ratios[ratios.size() / 2], runtime_draws / 60, reference_draws / 60);
  std::fflush(stdout);
  qbx::EndProgram();
}
