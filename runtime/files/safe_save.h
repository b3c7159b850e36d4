// Safe saves: replacing a whole file by name so that a failure never costs
// the old content. The level editor saves its levels this way, and key files
// write themselves back this way; program data written through file
// channels keeps the channels' own rules. Depends on the platform's files.
#pragma once

#include <cstddef>
#include <string>

namespace qbx {

// Replaces the file at path (either slash) with size bytes of data. Either
// the new content is complete and on the disk, or the old file is unchanged
// byte for byte, no temporary file is left and *reason says why in the
// system's words ("No space left on device", "Permission denied", "not a
// regular file"). The replacement keeps the old file's permission bits,
// writes through symbolic links to their target, keeps hard links, and
// refuses files the user may not write, including files without any write
// bit. A memory-file name cannot be saved to.
bool SaveFileSafely(const char* path, const void* data, size_t size, std::string* reason);

}  // namespace qbx
