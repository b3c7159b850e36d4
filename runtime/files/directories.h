// Directory and file utilities: existence tests, deletion, folder creation,
// the current folder, file sizes and the sorted listing of the current
// folder into a text array. Paths take "/" or "\" alike. Only SetCurrentDir
// and FileSize touch the runtime status (code 3 when they fail); the other
// commands answer false for paths that cannot be examined. Depends on the
// platform's folders, memory-file names and core arrays.
#pragma once

#include <cstdint>

#include "core/str_value.h"
#include "core/value_array.h"

namespace qbx {

// True when path exists and is not a folder.
bool FileExists(const char* path);
// True when path exists and is a folder.
bool DirExists(const char* path);
// Deletes a file (never a folder); true when it went.
bool DeleteFile(const char* path);
// Creates one folder level; true when it was made.
bool CreateDir(const char* path);
StrValue CurrentDir();
// Clears the status; 1 on success, 0 with code 3 on failure.
int32_t SetCurrentDir(const char* path);
// Clears the status. A memory-file name answers the size it carries; any
// other path the size of the regular file there. A path that cannot be
// opened as a file sets code 3 and answers 0.
int64_t FileSize(const char* path);

// Lists the current folder into array: every folder first (".", ".."
// included), then the files whose names match pattern, each group sorted
// ignoring letter case. Returns files + 65536 * folders; an unreadable
// folder gives an empty array and 0.
int32_t ListDirectory(const char* pattern, ValueArray<StrValue>& array);

// "*.*" matches every name. Otherwise the whole name must match: "*" any
// run of characters, "?" any one character but ".", anything else itself,
// ignoring the case of A to Z.
bool WildcardMatch(const char* pattern, const char* name);

}  // namespace qbx
