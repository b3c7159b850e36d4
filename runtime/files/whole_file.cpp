// Whole-file reads (see whole_file.h).
#include "files/whole_file.h"

#include "files/memory_file.h"
#include "platform/platform.h"

namespace qbx {

bool ReadWholeFile(const std::string& resolved, std::string* bytes, std::string* reason) {
  // Memory-file names are read from their block, never from the disk.
  if (IsMemoryFileName(resolved.c_str())) {
    const SharedBlock block = OpenMemoryFile(resolved.c_str());
    if (!block) {
      *reason = "the memory file is gone";
      return false;
    }
    bytes->append(block->begin(), block->end());
    return true;
  }
  const platform::FileHandle in = platform::OpenForReading(resolved, reason);
  if (in == platform::kNoFile) return false;
  // The size at entry is kept so that a failed read removes only this call's bytes and keeps what
  // *bytes held before.
  const size_t start = bytes->size();
  char chunk[65536];
  int64_t n = 0;
  while ((n = platform::ReadHandle(in, chunk, sizeof chunk)) > 0) bytes->append(chunk, static_cast<size_t>(n));
  platform::CloseHandle(in, nullptr);
  if (n < 0) {
    bytes->resize(start);
    *reason = "read failed";
    return false;
  }
  return true;
}

}  // namespace qbx
