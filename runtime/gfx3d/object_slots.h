// The object slot table of the 3D scene: kObjectSlots slots, each holding
// the meshes of one object file, scene file or build and the textures a
// scene file brought. Slots are made on first use; the scene releases them
// all when it goes (at the end of the program).
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx3d/mesh_drawable.h"

namespace qbx {

struct ObjectSlot {
  bool active = false;
  std::vector<std::unique_ptr<MeshObjectX>> meshes;
  std::vector<MeshTexture> textures;
};

// The slot, made when missing; null (status 9) outside the table.
ObjectSlot* ObjectSlotAt(int32_t slot);
// The slot only when it holds an object.
ObjectSlot* ActiveObjectSlot(int32_t slot);
// Deletes the slot's meshes and textures; it becomes inactive.
void ClearObjectSlot(ObjectSlot& slot);
int32_t LowestFreeObjectSlot();
// Every slot, with its GL objects (needs the context still).
void ReleaseObjectSlots();

// How many meshes DrawObject has handed to GL since the start: those that
// sphere culling kept (for profiling and the tests of culling).
uint64_t MeshesSentToGL();

}  // namespace qbx
