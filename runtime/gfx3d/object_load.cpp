// LoadObject and SaveObject: object and scene files into slots and back.
// A scene file names object files and pictures relative to its own folder;
// its objects must be object files (a scene naming a scene is refused
// entry by entry, so no chain of scenes can loop). What a scene loaded
// stays when one of its entries fails.
#include <cstdint>
#include <memory>
#include <string>

#include "core/debug_out.h"
#include "core/status.h"
#include "files/pack.h"
#include "files/whole_file.h"
#include "gfx2d/image/image_decode.h"
#include "gfx2d/renderer.h"
#include "gfx2d/sprite_slots.h"
#include "gfx3d/mesh/object_reader.h"
#include "gfx3d/mesh/object_writer.h"
#include "gfx3d/mesh/scene_file.h"
#include "gfx3d/object_slots.h"
#include "gfx3d/objects3d.h"

namespace qbx {
namespace {

// Writes the message, then the file name on a line of its own; a null name gives only the newline.
void Report(const std::string& what, const char* file) {
  DebugOut(what.c_str());
  DebugOut((std::string(file ? file : "") + "\n").c_str());
}

// False for a null or empty name, a path the main pack cannot resolve, or a failed read; the
// read's reason is dropped here.
bool ReadBytes(const char* file, std::string* bytes) {
  std::string resolved, reason;
  return file && *file && ResolvePath(MainPack(), file, &resolved, true) &&
         ReadWholeFile(resolved, bytes, &reason);
}

// The smallest power of two that is at least n, never below 16: 100 gives 128 and 10 gives 16.
int32_t PowerOfTwo(int32_t n) {
  int32_t p = 16;
  while (p < n) p *= 2;
  return p;
}

// A picture as a texture the slot owns; name 0 when it cannot be had.
MeshTexture LoadTexture(const std::string& file) {
  MeshTexture t;
  OpenGLDizevide* r = Renderer();
  std::string resolved;
  ImageBuffer image;
  if (!r || !ResolvePath(MainPack(), file.c_str(), &resolved, true) ||
      !LoadImageFile(resolved.c_str(), r->colour_key, &image) ||
      !CreateTexture(image, 0, 0, 0, 0, &t.name, nullptr, false, false)) {
    Report("# texture error\n", file.c_str());
    // On any failure the entry keeps name 0, which DrawObject treats as no texture.
    t.name = 0;
    return t;
  }
  // The share of the padded width the picture fills: a 100-pixel-wide image gives 100 / 128 =
  // 0.78125.
  t.u_max = static_cast<float>(image.width) / static_cast<float>(PowerOfTwo(image.width));
  t.v_max = static_cast<float>(image.height) / static_cast<float>(PowerOfTwo(image.height));
  return t;
}

// Reads an object file into a new mesh; null after reporting why not.
std::unique_ptr<MeshObjectX> ReadMesh(const std::string& bytes, const char* file) {
  auto mesh = std::make_unique<MeshObjectX>();
  std::string message;
  const ObjectReadResult result =
      ReadObject(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), mesh.get(), &message);
  // A wrong version is reported by its message alone, without the file name.
  if (result == ObjectReadResult::kWrongVersion) {
    DebugOut(message.c_str());
    return nullptr;
  }
  // A file that reads correctly but has no vertices also counts as a failure.
  if (result != ObjectReadResult::kOk || mesh->vertex_count() == 0) {
    Report(message.empty() ? "# read error\n" : message, file);
    return nullptr;
  }
  return mesh;
}

// Both object files and scene entries finish the same way; ComputeSpheres gives the bounding
// spheres DrawObject culls with.
void Finish(MeshObjectX& mesh) {
  mesh.Prepare();
  mesh.ComputeSpheres();
}

bool LoadScene(ObjectSlot& slot, const std::string& bytes, const char* file) {
  // Names in the scene file are taken relative to the scene file's own folder.
  const SceneFileContents scene = ParseSceneFile(bytes.data(), bytes.size(), FolderOf(file));
  // Every named picture adds an entry, even one that fails, so the scene's texture indices still
  // point at the right slots.
  for (const std::string& name : scene.textures) slot.textures.push_back(LoadTexture(name));
  const int32_t textures = static_cast<int32_t>(slot.textures.size());
  for (const SceneObjectEntry& entry : scene.objects) {
    std::string object;
    if (!ReadBytes(entry.file.c_str(), &object)) {
      Report("# read error\n", entry.file.c_str());
      continue;
    }
    if (IsSceneFile(reinterpret_cast<const uint8_t*>(object.data()), object.size())) {
      Report("# a scene file cannot hold another scene file\n", entry.file.c_str());
      continue;
    }
    std::unique_ptr<MeshObjectX> mesh = ReadMesh(object, entry.file.c_str());
    if (!mesh) continue;
    // An index past the loaded textures becomes -1, so that unit draws with no texture; DrawObject
    // also skips any negative index.
    mesh->texture_a = entry.texture_a < textures ? entry.texture_a : -1;
    mesh->texture_b = entry.texture_b < textures ? entry.texture_b : -1;
    Finish(*mesh);
    slot.meshes.push_back(std::move(mesh));
  }
  // Failed entries are skipped, so the slot is active only when at least one entry gave a mesh.
  slot.active = !slot.meshes.empty();
  return slot.active;
}

}  // namespace

bool LoadObject(int32_t slot_number, const char* file) {
  ObjectSlot* slot = ObjectSlotAt(slot_number);
  if (!slot) return false;
  // Clearing first means a failed load leaves the slot empty rather than holding the old object.
  ClearObjectSlot(*slot);
  std::string bytes;
  if (!ReadBytes(file, &bytes)) {
    SetStatus(kStatusNoSuchFile);
    Report("# read error\n", file);
    return false;
  }
  bool loaded;
  if (IsSceneFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
    loaded = LoadScene(*slot, bytes, file);
  } else {
    std::unique_ptr<MeshObjectX> mesh = ReadMesh(bytes, file);
    loaded = mesh != nullptr;
    if (mesh) {
      Finish(*mesh);
      slot->meshes.push_back(std::move(mesh));
      slot->active = true;
    }
  }
  // Any failure clears whatever part was loaded, so the caller sees either a whole result or
  // nothing.
  if (!loaded) {
    ClearObjectSlot(*slot);
    SetStatus(kStatusOutOfData);
  }
  return loaded;
}

bool SaveObject(int32_t slot_number, const char* file) {
  ObjectSlot* slot = ActiveObjectSlot(slot_number);
  if (!slot || !file) {
    SetStatus(kStatusOutOfBounds);
    return false;
  }
  std::string reason;
  // Only the first mesh is written; an active slot always holds at least one, because every loader
  // sets active only after adding a mesh.
  if (!SaveObjectFile(*slot->meshes[0], file, &reason)) {
    SetStatus(kStatusNoSuchFile);
    Report("# write error: " + reason + "\n", file);
    return false;
  }
  return true;
}

int32_t FreeObjectSlot() { return LowestFreeObjectSlot(); }

}  // namespace qbx
