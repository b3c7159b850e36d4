// The binary object file (version 2.0) of a mesh, as bytes: what SaveObject
// writes. Normals become the index of the nearest table normal.
#pragma once

#include <string>

#include "gfx3d/mesh/mesh_object.h"

namespace qbx {

std::string ObjectFileBytes(const MeshObject& mesh);

// Replaces the file at path with the mesh's object file; on failure (a full
// disk, no permission) the old file stays as it was and *reason says why.
bool SaveObjectFile(const MeshObject& mesh, const char* path, std::string* reason);

}  // namespace qbx
