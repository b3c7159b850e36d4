// quorbix-view FILE: shows an object file (".ddd", binary or text) or a
// scene file turning under a light, its frames playing in a loop, so that
// makers can check what they exported before a game loads it. The name,
// frame and triangle counts stand in the corner; Escape ends. A file that
// does not load ends the viewer at once with status 20 and the reason on
// standard error. QBX_VIEW_FRAMES=N stops after N frames (for scripts).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/status.h"
#include "core/str_value.h"
#include "frame/app_main.h"
#include "frame/end_program.h"
#include "frame/frame_loop.h"
#include "frame/settings.h"
#include "gfx2d/font.h"
#include "gfx2d/screen.h"
#include "gfx3d/object_slots.h"
#include "gfx3d/objects3d.h"
#include "gfx3d/scene3d.h"

namespace {

// The file name from the command line, quotes taken off.
std::string FileArgument() {
  std::string name = qbx::ArgumentText();
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  return name;
}

// Where the object stands and how big it is: the spheres of frame 0 of
// every mesh taken together.
void Bounds(const qbx::ObjectSlot& slot, float centre[3], float* radius, int* frames, int* triangles) {
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  *frames = 0;
  *triangles = 0;
  for (const auto& mesh : slot.meshes) {
    const qbx::MeshFrame& f = mesh->frames[0];
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], f.centre[i] - f.radius);
      hi[i] = std::max(hi[i], f.centre[i] + f.radius);
    }
    *frames = std::max(*frames, static_cast<int>(mesh->frames.size()));
    *triangles += mesh->vertex_count() / 3;
  }
  *radius = 0;
  for (int i = 0; i < 3; ++i) {
    centre[i] = (lo[i] + hi[i]) / 2;
    *radius = std::max(*radius, (hi[i] - lo[i]) / 2);
  }
  if (!(*radius > 0)) *radius = 1;
}

}  // namespace

void AppMain() {
  const std::string file = FileArgument();
  if (file.empty()) {
    std::fprintf(stderr, "usage: quorbix-view FILE (an object or scene file)\n");
    qbx::FatalEnd(qbx::kStatusNoSuchFile);
  }
  if (!qbx::LoadObject(0, file.c_str())) {
    std::fprintf(stderr, "quorbix-view: %s is not an object or scene file that loads\n", file.c_str());
    qbx::FatalEnd(qbx::kStatusOutOfData);
  }
  float centre[3], radius;
  int frames, triangles;
  Bounds(*qbx::ActiveObjectSlot(0), centre, &radius, &frames, &triangles);
  const char* limit = std::getenv("QBX_VIEW_FRAMES");
  const long last = limit ? std::strtol(limit, nullptr, 10) : -1;
  const qbx::StrValue caption((file + "  " + std::to_string(frames) + " frames, " + std::to_string(triangles) +
                               " triangles")
                                  .c_str());
  for (long frame = 0; last < 0 || frame < last; ++frame) {
    qbx::ClearScreen(0x302820);
    const float distance = radius * 3;
    qbx::Begin3DMode(50, distance / 50, distance * 4);
    qbx::CameraPosition(0, radius * 0.6, distance, 0, 0, 0);
    qbx::SetLight(0, 0xFFFFFF, 0, 0, 0, -1, -1, -1, 180);
    qbx::SetLight(1, 0x604040, 0, 0, 0, 1, 0.5, 0.5, 180);
    qbx::RotateTransform(static_cast<double>(frame) * 0.8, 0, 1, 0);
    qbx::PushTransform();
    qbx::MoveTransform(-centre[0], -centre[1], -centre[2]);
    // Four frames a second, looping over all of them.
    const double x = frames > 1 ? static_cast<double>(frame) / (15.0 * (frames - 1)) : 0;
    qbx::DrawObject(0, 0, frames - 1, x, 1);
    qbx::PopTransform();
    qbx::End3DMode();
    qbx::PrintText(caption, 8, 8, 1);
    qbx::ShowScreen();
  }
  qbx::EndProgram();
}
