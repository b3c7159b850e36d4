// The message session's frame: a 7-byte header (type, payload length,
// receiver, sender; 16-bit fields little-endian) and at most 1024 bytes of
// payload. Encoding, the type-1 announcement's payload, and FrameReader,
// which cuts a byte stream into frames however the bytes arrive.
//
// Plain bytes in and out: no sockets here, so the reader can be fuzzed
// alone (tests/net/fuzz).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qbx::net {

inline constexpr size_t kFrameHeaderSize = 7;
inline constexpr size_t kMaxFramePayload = 1024;

enum FrameType : uint8_t {
  kFrameAnnounce = 1,   // a player registered on the sending process
  kFrameAssigned = 2,   // the host's answer: receiver = the id it gave
  kFrameText = 3,       // a text message
  kFrameRemove = 4,     // sender = a player that leaves
  kFrameCount = 101,    // how many players the host has registered
  kFrameQuery = 102,    // a question with a 2-byte value (a player's name)
  kFrameKeepAlive = 103,
  kFrameJoin = 104,     // a joining process, sender = its own id
};

// Player ids: what the host hands out starts at 101; 0xFF00 and above are
// not players. 0xFFFF as a receiver means every player.
inline constexpr uint16_t kFirstPlayerId = 101;
inline constexpr uint16_t kFirstInvalidId = 0xFF00;
inline constexpr uint16_t kEveryPlayer = 0xFFFF;

struct Frame {
  uint8_t type = 0;
  uint16_t receiver = 0;
  uint16_t sender = 0;
  std::string payload;
};

// Appends the frame's bytes; the payload must be at most 1024 bytes.
void AppendFrame(std::string* out, const Frame& frame);

// The type-1 payload: a 32-bit value the host hands back in its answer's
// sender field (so an answer finds its player), the id, the query and host
// bytes and the name in 128 bytes (at most 127 and a zero).
inline constexpr size_t kAnnounceSize = 136;
inline constexpr size_t kMaxNameLength = 127;
struct Announcement {
  uint32_t token = 0;
  uint16_t id = 0;
  bool query = false;
  bool host = false;
  std::string name;
};
std::string AnnouncePayload(const Announcement& a);
// False when the payload is not 136 bytes long.
bool ReadAnnouncement(const std::string& payload, Announcement* a);

// 16-bit little-endian value at the start of a payload.
std::string Payload16(uint16_t value);
uint16_t Read16(const char* bytes);

class FrameReader {
 public:
  // Takes the bytes and appends every frame they complete. A header that
  // announces more than 1024 bytes of payload refuses the stream: nothing
  // after it can be trusted, so the reader takes no more bytes and the
  // connection is to be closed. False once refused.
  bool Feed(const char* data, size_t size, std::vector<Frame>* frames);
  bool refused() const { return refused_; }
  // Part of a frame has come and waits for the rest.
  bool MidFrame() const { return header_got_ > 0; }

 private:
  char header_[kFrameHeaderSize] = {};
  size_t header_got_ = 0;
  size_t payload_length_ = 0;
  Frame frame_;
  bool refused_ = false;
};

}  // namespace qbx::net
