// Saving object files through the safe save, so that a failed save never
// costs the file it replaces (see object_writer.h).
#include "files/safe_save.h"
#include "gfx3d/mesh/object_writer.h"

namespace qbx {

bool SaveObjectFile(const MeshObject& mesh, const char* path, std::string* reason) {
  const std::string bytes = ObjectFileBytes(mesh);
  return SaveFileSafely(path, bytes.data(), bytes.size(), reason);
}

}  // namespace qbx
