// The line rule shared by file channels and key files: a line runs up to the
// next line feed, at most 1024 bytes; one carriage return before the feed,
// or before the end of the data, is not part of it. A piece of 1024 bytes
// without a feed keeps its last byte whatever it is.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qbx {

inline constexpr int32_t kLinePieceLength = 1024;

// Copies the line that starts data into line (room for 1024 bytes), returns
// its length and sets *consumed to the bytes it took, line feed included.
// remaining (> 0) counts the bytes up to the end of the data, or at least
// 1024 of them when the data goes on.
inline int32_t TakeLine(const char* data, int32_t remaining, char* line, int32_t* consumed) {
  const int32_t limit = std::min(remaining, kLinePieceLength);
  const void* found = std::memchr(data, '\n', static_cast<size_t>(limit));
  int32_t length = limit;
  *consumed = limit;
  if (found) {
    length = static_cast<int32_t>(static_cast<const char*>(found) - data);
    *consumed = length + 1;
  }
  std::memcpy(line, data, static_cast<size_t>(length));
  if ((found || remaining < kLinePieceLength) && length > 0 && line[length - 1] == '\r') --length;
  return length;
}

}  // namespace qbx
