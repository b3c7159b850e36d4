// Whole-file reads and safe whole-file writes for quorbix-pack. Every failure
// comes back as one message that names the file and the reason, ready for
// the tool to print. Plain POSIX: the tool runs without the runtime's window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qbx::pack_tool {

// Reads a regular file whole. A folder, a pipe or a device is refused
// without opening it for long (a pipe would block).
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* data, std::string* error);

bool FileExists(const std::string& path);

// Writes head then tail to path through a temporary file beside it that is
// synced and then renamed over path, so a failed write (a full disk, a size
// limit) leaves the old file as it was. A symbolic link is written through to
// its target; an existing file keeps its permission bits and is replaced only
// when the user may write it.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& head,
                    const std::vector<uint8_t>& tail, std::string* error);

}  // namespace qbx::pack_tool
