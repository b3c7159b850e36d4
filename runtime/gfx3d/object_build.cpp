// The build commands: ObjectStart to ObjectEnd fill one slot vertex by
// vertex (the mesh side is gfx3d/mesh/object_builder.h). Only one build is
// pending at a time; starting another abandons it.
#include <cstdio>
#include <memory>
#include <string>

#include "core/debug_out.h"
#include "gfx3d/mesh/object_builder.h"
#include "gfx3d/object_slots.h"
#include "gfx3d/objects3d.h"
#include "gfx3d/scene.h"

namespace qbx {
namespace {

ObjectBuilder g_builder;
int32_t g_build_slot = -1;

}  // namespace

void ObjectStart(int32_t slot_number) {
  ObjectSlot* slot = ObjectSlotAt(slot_number);
  if (!slot) return;
  ClearObjectSlot(*slot);
  g_builder.Start();
  g_build_slot = slot_number;
}

void ObjectFrame(int32_t frame) { g_builder.Frame(frame); }

void ObjectAddVertex(double x, double y, double z, double u, double v, int32_t colour) {
  if (!g_builder.active()) return;
  g_builder.AddVertex(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(u),
                      static_cast<float>(v), static_cast<uint32_t>(colour));
  // The running count, for makers following a build from a console.
  std::printf("%d %d\n", g_builder.current_frame(), g_builder.current_count());
}

void ObjectNewGroup() { g_builder.NewGroup(); }

void ObjectEnd() {
  if (!g_builder.active()) return;
  const Dizevide3D* scene = Scene3D();
  auto mesh = std::make_unique<MeshObjectX>();
  std::string message;
  const bool built = g_builder.End(scene ? scene->smoothing() : 0, mesh.get(), &message);
  if (!message.empty()) DebugOut(message.c_str());
  ObjectSlot* slot = ObjectSlotAt(g_build_slot);
  g_build_slot = -1;
  if (!slot) return;
  ClearObjectSlot(*slot);
  if (!built) return;
  mesh->Prepare();
  slot->meshes.push_back(std::move(mesh));
  slot->active = true;
}

}  // namespace qbx
