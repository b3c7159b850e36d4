// Writing binary object files (see object_writer.h).
#include "gfx3d/mesh/object_writer.h"

#include <cstdint>
#include <cstring>

#include "gfx3d/mesh/normal_table.h"
#include "gfx3d/mesh/object_reader.h"

namespace qbx {
namespace {

// The low byte is written first, the order ByteReader::U32 reads.
void PutU32(std::string* out, uint32_t v) {
  const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
  out->append(b, 4);
}

void PutF32(std::string* out, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  PutU32(out, u);
}

}  // namespace

std::string ObjectFileBytes(const MeshObject& mesh) {
  std::string out;
  PutU32(&out, kObjectMagic);
  uint64_t version;
  // The double's bits are written low half first, as ReadBinary's F64 expects.
  std::memcpy(&version, &kNewestObjectVersion, 8);
  PutU32(&out, static_cast<uint32_t>(version));
  PutU32(&out, static_cast<uint32_t>(version >> 32));
  const uint32_t count = static_cast<uint32_t>(mesh.vertex_count());
  PutU32(&out, static_cast<uint32_t>(mesh.frames.size()));
  PutU32(&out, static_cast<uint32_t>(mesh.colours.size()));
  // The pair count is the vertex count, one texture pair per vertex, which ReadBinary requires to
  // be at least each frame's size.
  PutU32(&out, count);
  for (uint32_t c : mesh.colours) PutU32(&out, c);
  if (!mesh.frames.empty()) {
    // Texture pairs come from frame 0 only, and each is written as the float values the vertex
    // holds.
    for (const MeshVertex& v : mesh.frames[0].vertices) {
      PutF32(&out, v.u);
      PutF32(&out, v.v);
    }
  }
  for (const MeshFrame& frame : mesh.frames) {
    PutU32(&out, static_cast<uint32_t>(frame.vertices.size()));
    for (const MeshVertex& v : frame.vertices) {
      PutF32(&out, v.x);
      PutF32(&out, v.y);
      PutF32(&out, v.z);
      const float n[3] = {v.nx, v.ny, v.nz};
      // The normal shrinks to one byte, which ReadBinary turns back into a direction through
      // NormalFromIndex.
      out.push_back(static_cast<char>(NearestNormalIndex(n)));
      out.push_back(static_cast<char>(v.colour_index));
    }
  }
  return out;
}

}  // namespace qbx
