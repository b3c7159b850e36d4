// Reading object files into a mesh: the binary form (magic 13021975,
// versions 1.02 to 2.0, quantised below 2.0) and the text form ("DDDA").
// Works on bytes already read, with no GL and no files, so that the fuzz
// target and the sanitizer build can drive it. Counts are checked against
// the bytes that remain before anything is allocated, so a lying count
// fails the read instead of asking for memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "gfx3d/mesh/mesh_object.h"

namespace qbx {

inline constexpr uint32_t kObjectMagic = 13021975u;
inline constexpr double kNewestObjectVersion = 2.0;

enum class ObjectReadResult {
  kOk,
  kWrongVersion,  // *message is the version line
  kReadError,     // short, malformed or inconsistent data; *message says what
};

// Fills *mesh (cleared first) from a binary or text object file; on failure
// the mesh is left empty.
ObjectReadResult ReadObject(const uint8_t* data, size_t size, MeshObject* mesh, std::string* message);

}  // namespace qbx
