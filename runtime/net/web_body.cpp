// Header skip and body delivery of web requests (see web_body.h).
#include "net/web_body.h"

#include <algorithm>

namespace qbx::net {

size_t HeaderSkip::Skip(const char* data, size_t size) {
  // Once the header has ended, the whole chunk is body.
  if (done_) return 0;
  for (size_t i = 0; i < size; ++i) {
    // Carriage returns are skipped, so "A\r\n\r\nB" reaches two feeds at index 4 and returns 5.
    // The count lives in feeds_, so a header end split across chunks is still found.
    if (data[i] == '\r') continue;
    if (data[i] != '\n') {
      feeds_ = 0;
    } else if (++feeds_ == 2) {
      done_ = true;
      return i + 1;
    }
  }
  return size;
}

BodySink::BodySink(platform::FileHandle file, bool with_text, size_t max_length)
    : file_(file), with_text_(with_text), max_length_(max_length) {}

bool BodySink::Take(const char* data, size_t size) {
  if (size == 0) return true;
  if (file_ != platform::kNoFile && !platform::WriteHandle(file_, data, size, &write_failure_)) {
    return false;
  }
  // min keeps the text at max_length bytes at most, while the file still gets every byte.
  if (with_text_) text_.append(data, std::min(size, max_length_ - text_.size()));
  return true;
}

}  // namespace qbx::net
