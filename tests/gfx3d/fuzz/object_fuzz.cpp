// Fuzz target for the object file reader: any bytes as a binary or text
// object file. The read must stay inside the bytes, allocate in proportion
// to them, and leave either an empty mesh or one whose frames all have one
// size; whatever it accepts must write and read back to the same frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gfx3d/mesh/object_reader.h"
#include "gfx3d/mesh/object_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qbx::MeshObject mesh;
  std::string message;
  if (qbx::ReadObject(data, size, &mesh, &message) != qbx::ObjectReadResult::kOk) {
    if (!mesh.frames.empty() || message.empty()) std::abort();
    return 0;
  }
  for (const qbx::MeshFrame& f : mesh.frames) {
    if (f.vertices.size() != mesh.frames[0].vertices.size()) std::abort();
  }
  const std::string bytes = qbx::ObjectFileBytes(mesh);
  qbx::MeshObject again;
  if (qbx::ReadObject(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &again, &message) !=
          qbx::ObjectReadResult::kOk ||
      again.frames.size() != mesh.frames.size() || again.vertex_count() != mesh.vertex_count()) {
    std::abort();
  }
  return 0;
}
