// Path text helpers shared by the file subsystem: programs write paths with
// "/" or "\"; on this platform a backslash becomes "/" before any system
// call, and pack entries are matched on the last path component alone.
#pragma once

#include <string>

namespace qbx {

// The path with every "\" turned into "/".
inline std::string NativePath(const char* path) {
  std::string native = path ? path : "";
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
}

// The characters after the last "/" or "\".
inline const char* LastPathComponent(const char* path) {
  const char* last = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || *p == '\\') last = p + 1;
  }
  return last;
}

}  // namespace qbx
