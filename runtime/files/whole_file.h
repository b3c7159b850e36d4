// Reading a whole file that path resolution named: a memory file (a pack
// entry unpacked into memory) or a regular file on disk. Depends on
// memory_file and the platform's files.
#pragma once

#include <string>

namespace qbx {

// Appends the bytes of resolved (a disk path or a memory-file name) to
// *bytes. False with *reason when it cannot be read; *bytes then holds
// nothing new.
bool ReadWholeFile(const std::string& resolved, std::string* bytes, std::string* reason);

}  // namespace qbx
