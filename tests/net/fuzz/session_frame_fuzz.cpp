// libFuzzer target for the session's frame reader. The first input byte
// chooses how the rest is cut into pieces, as the network would cut it.
// Whatever the cuts, the frames read must be exactly the bytes taken, each
// with at most 1024 bytes of payload; a refusal must sit on a header that
// announces more; and what is left over must be less than one frame. An
// announcement read from any 136-byte payload has a name without zeros of
// at most 127 characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/session_frame.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = data[0] % 64 + 1;
  const char* stream = reinterpret_cast<const char*>(data + 1);
  const size_t length = size - 1;

  qbx::net::FrameReader reader;
  std::vector<qbx::net::Frame> frames;
  for (size_t at = 0; at < length && !reader.refused(); at += piece) {
    reader.Feed(stream + at, piece < length - at ? piece : length - at, &frames);
  }

  std::string taken;
  for (const qbx::net::Frame& frame : frames) {
    Check(frame.payload.size() <= qbx::net::kMaxFramePayload);
    qbx::net::AppendFrame(&taken, frame);
    qbx::net::Announcement a;
    if (qbx::net::ReadAnnouncement(frame.payload, &a)) {
      Check(a.name.size() <= qbx::net::kMaxNameLength && a.name.find('\0') == std::string::npos);
    }
  }
  Check(taken.size() <= length && taken == std::string(stream, taken.size()));
  const size_t left = length - taken.size();
  if (reader.refused()) {
    Check(left >= qbx::net::kFrameHeaderSize &&
          qbx::net::Read16(stream + taken.size() + 1) > qbx::net::kMaxFramePayload);
  } else {
    Check(reader.MidFrame() == (left > 0));
    Check(left < qbx::net::kFrameHeaderSize ||
          left < qbx::net::kFrameHeaderSize + qbx::net::Read16(stream + taken.size() + 1));
  }
  return 0;
}
