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

// Measures the line that starts data: returns its length and sets *consumed
// to the bytes it takes, line feed included. remaining (> 0) counts the
// bytes up to the end of the data, or at least 1024 of them when the data
// goes on.
inline int32_t FindLine(const char* data, int32_t remaining, int32_t* consumed) {
  const int32_t limit = std::min(remaining, kLinePieceLength);
  const void* found = std::memchr(data, '\n', static_cast<size_t>(limit));
  if (!found) {
    *consumed = limit;
    return remaining < kLinePieceLength && data[limit - 1] == '\r' ? limit - 1 : limit;
  }
  const auto length = static_cast<int32_t>(static_cast<const char*>(found) - data);
  *consumed = length + 1;
  return length > 0 && data[length - 1] == '\r' ? length - 1 : length;
}

// FindLine, with the line copied into line (room for 1024 bytes).
inline int32_t TakeLine(const char* data, int32_t remaining, char* line, int32_t* consumed) {
  const int32_t length = FindLine(data, remaining, consumed);
  std::memcpy(line, data, static_cast<size_t>(length));
  return length;
}

}  // namespace qbx
