// Safe saves (see safe_save.h).
#include "files/safe_save.h"

#include "files/memory_file.h"
#include "files/path_text.h"
#include "platform/platform.h"

namespace qbx {

bool SaveFileSafely(const char* path, const void* data, size_t size, std::string* reason) {
  // A memory-file name is refused before any disk work. A null path goes on as an empty native
  // path.
  if (path && IsMemoryFileName(path)) {
    *reason = "a memory file cannot be written";
    return false;
  }
  return platform::ReplaceFileSafely(NativePath(path), data, size, reason);
}

}  // namespace qbx
