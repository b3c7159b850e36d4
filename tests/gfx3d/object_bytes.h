// Object files made byte by byte for the tests: the binary form in either
// layout, so that each test can break exactly one field.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gfx3d/mesh/object_reader.h"

namespace qbx::test {

struct FileVertex {
  float x, y, z;
  uint8_t normal, colour;
};

class ObjectBytes {
 public:
  ObjectBytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(v >> (8 * i)));
    return *this;
  }
  ObjectBytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  ObjectBytes& F32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return U32(u);
  }
  ObjectBytes& F64(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    U32(static_cast<uint32_t>(u));
    return U32(static_cast<uint32_t>(u >> 32));
  }
  ObjectBytes& U8(uint8_t v) {
    bytes.push_back(static_cast<char>(v));
    return *this;
  }
  // Magic, version and the three counts.
  ObjectBytes& Head(double version, int32_t frames, int32_t colours, int32_t pairs) {
    return U32(kObjectMagic).F64(version).I32(frames).I32(colours).I32(pairs);
  }
  // A version 2.0 frame.
  ObjectBytes& Frame(const std::vector<FileVertex>& vertices) {
    I32(static_cast<int32_t>(vertices.size()));
    for (const FileVertex& v : vertices) F32(v.x).F32(v.y).F32(v.z).U8(v.normal).U8(v.colour);
    return *this;
  }
  std::string bytes;
};

// A valid version 2.0 file: one triangle in `frames` frames, frame k moved
// k along x, colours red, green, blue.
inline ObjectBytes Triangle(int32_t frames) {
  ObjectBytes b;
  b.Head(2.0, frames, 3, 3).U32(0x0000FF).U32(0x00FF00).U32(0xFF0000);
  b.F32(0).F32(0).F32(1).F32(0).F32(0).F32(1);
  for (int32_t k = 0; k < frames; ++k) {
    const float x = static_cast<float>(k);
    b.Frame({{x, 0, 0, 5, 0}, {x + 1, 0, 0, 5, 1}, {x, 1, 0, 5, 2}});
  }
  return b;
}

}  // namespace qbx::test
