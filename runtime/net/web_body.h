// The pieces of a web request that do not talk to the network: finding the
// end of the response header across chunks, and delivering the body to a
// file, a text of bounded length, or both. Shared by the plain and the TLS
// request.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace qbx::net {

// The header ends at the second line feed in a row; carriage returns do not
// count and do not break the row. Nothing in the header is read.
class HeaderSkip {
 public:
  // Where the body starts in this chunk: size while the header goes on,
  // 0 once it has ended in an earlier chunk.
  size_t Skip(const char* data, size_t size);
  bool Done() const { return done_; }

 private:
  int feeds_ = 0;
  bool done_ = false;
};

class BodySink {
 public:
  // file may be kNoFile; with_text keeps up to max_length bytes.
  BodySink(platform::FileHandle file, bool with_text, size_t max_length);

  // Writes the bytes to the file as they are and keeps what fits of them.
  // False when the file did not take them all (WriteFailure says why).
  bool Take(const char* data, size_t size);
  // The text is full: nothing more would be kept.
  bool Full() const { return with_text_ && text_.size() >= max_length_; }
  const std::string& Text() const { return text_; }
  const std::string& WriteFailure() const { return write_failure_; }

 private:
  platform::FileHandle file_;
  bool with_text_;
  size_t max_length_;
  std::string text_;
  std::string write_failure_;
};

}  // namespace qbx::net
