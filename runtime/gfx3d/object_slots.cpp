// The object slot table (see object_slots.h).
#include "gfx3d/object_slots.h"

#include "core/status.h"
#include "gfx2d/renderer.h"
#include "gfx3d/objects3d.h"

namespace qbx {
namespace {

// Each slot is held by pointer, so the ObjectSlot addresses handed out stay valid when the vector
// grows.
std::vector<std::unique_ptr<ObjectSlot>> g_slots;

}  // namespace

ObjectSlot* ObjectSlotAt(int32_t slot) {
  if (slot < 0 || slot >= kObjectSlots) {
    SetStatus(kStatusOutOfBounds);
    return nullptr;
  }
  // The table grows just far enough: asking for slot 5 in an empty table makes six entries, and
  // only slot 5 is built.
  if (g_slots.size() <= static_cast<size_t>(slot)) g_slots.resize(static_cast<size_t>(slot) + 1);
  if (!g_slots[slot]) g_slots[slot] = std::make_unique<ObjectSlot>();
  return g_slots[slot].get();
}

ObjectSlot* ActiveObjectSlot(int32_t slot) {
  // Unlike ObjectSlotAt, this neither grows the table nor sets a status.
  if (slot < 0 || static_cast<size_t>(slot) >= g_slots.size() || !g_slots[slot] || !g_slots[slot]->active) {
    return nullptr;
  }
  return g_slots[slot].get();
}

void ClearObjectSlot(ObjectSlot& slot) {
  slot.active = false;
  slot.meshes.clear();
  OpenGLDizevide* r = Renderer();
  for (MeshTexture& t : slot.textures) {
    if (r && t.name) r->state_cache.DeleteTexture(&t.name);
  }
  slot.textures.clear();
}

int32_t LowestFreeObjectSlot() {
  for (int32_t i = 0; i < kObjectSlots; ++i) {
    // An index past the table's end or never made counts as free; -1 means all kObjectSlots slots
    // hold objects.
    if (static_cast<size_t>(i) >= g_slots.size() || !g_slots[i] || !g_slots[i]->active) return i;
  }
  return -1;
}

void ReleaseObjectSlots() {
  for (auto& slot : g_slots) {
    if (slot) ClearObjectSlot(*slot);
  }
  g_slots.clear();
}

}  // namespace qbx
