// Session frames (see session_frame.h).
#include "net/session_frame.h"

#include <algorithm>

namespace qbx::net {
namespace {

// Writes the low byte first: 0x1234 becomes the bytes 0x34 then 0x12, the little-endian order
// every 16-bit header and payload field uses.
void Put16(std::string* out, uint16_t value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>(value >> 8));
}

// Two 16-bit halves, low half first, so 0x00010002 becomes the bytes 02 00 01 00; ReadAnnouncement
// rebuilds the value in the same order.
void Put32(std::string* out, uint32_t value) {
  Put16(out, static_cast<uint16_t>(value & 0xFFFF));
  Put16(out, static_cast<uint16_t>(value >> 16));
}

}  // namespace

// Each byte goes through uint8_t before the shift, so a char with its top bit set adds no
// sign-extended high bits.
uint16_t Read16(const char* bytes) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8);
}

std::string Payload16(uint16_t value) {
  std::string out;
  Put16(&out, value);
  return out;
}

// Header offsets: byte 0 type, bytes 1-2 payload length, 3-4 receiver, 5-6 sender;
// FrameReader::Feed reads exactly these. The length is cut to 16 bits, so a longer payload would
// encode a wrong length.
void AppendFrame(std::string* out, const Frame& frame) {
  out->push_back(static_cast<char>(frame.type));
  Put16(out, static_cast<uint16_t>(frame.payload.size()));
  Put16(out, frame.receiver);
  Put16(out, frame.sender);
  out->append(frame.payload);
}

std::string AnnouncePayload(const Announcement& a) {
  std::string out;
  Put32(&out, a.token);
  Put16(&out, a.id);
  out.push_back(a.query ? 1 : 0);
  out.push_back(a.host ? 1 : 0);
  // The 8 fixed bytes leave 128 for the name; cutting it to 127 and padding with zeros keeps at
  // least one zero at its end. A name "Ann" becomes its 3 bytes and 125 zeros.
  std::string name = a.name.substr(0, kMaxNameLength);
  name.resize(kAnnounceSize - out.size(), '\0');
  return out + name;
}

bool ReadAnnouncement(const std::string& payload, Announcement* a) {
  if (payload.size() != kAnnounceSize) return false;
  const char* p = payload.data();
  a->token = Read16(p) | static_cast<uint32_t>(Read16(p + 2)) << 16;
  a->id = Read16(p + 4);
  a->query = p[6] != 0;
  a->host = p[7] != 0;
  const char* name = p + 8;
  // The name ends at its first zero or after 127 bytes, whichever comes first.
  a->name.assign(name, std::find(name, name + kMaxNameLength, '\0'));
  return true;
}

// header_got_ counts the header bytes gathered over any number of calls; once all 7 are in, the
// payload gathers in frame_.payload until it reaches payload_length_, so a frame split across
// reads comes out whole.
bool FrameReader::Feed(const char* data, size_t size, std::vector<Frame>* frames) {
  while (!refused_) {
    if (header_got_ < kFrameHeaderSize) {
      if (size == 0) break;
      const size_t take = std::min(size, kFrameHeaderSize - header_got_);
      std::copy(data, data + take, header_ + header_got_);
      header_got_ += take;
      data += take;
      size -= take;
      if (header_got_ < kFrameHeaderSize) break;
      payload_length_ = Read16(header_ + 1);
      // refused_ stays set, so the loop never runs again and every later call returns false at
      // once.
      if (payload_length_ > kMaxFramePayload) {
        refused_ = true;
        break;
      }
      frame_.type = static_cast<uint8_t>(header_[0]);
      frame_.receiver = Read16(header_ + 3);
      frame_.sender = Read16(header_ + 5);
      frame_.payload.clear();
    }
    // Example: a header announced 10 bytes, 4 came earlier and 20 come now; 6 are taken and the
    // other 14 start the next header. A zero-length payload completes with its header.
    const size_t take = std::min(size, payload_length_ - frame_.payload.size());
    frame_.payload.append(data, take);
    data += take;
    size -= take;
    if (frame_.payload.size() < payload_length_) break;
    frames->push_back(std::move(frame_));
    // The reset makes the next iteration read a fresh header.
    frame_ = Frame();
    header_got_ = 0;
  }
  return !refused_;
}

}  // namespace qbx::net
