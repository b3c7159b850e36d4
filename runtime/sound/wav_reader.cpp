// The WAV reader of the sound effects (see sound_data.h). It walks the RIFF
// chunks itself rather than through a library, because sound effects come
// from many old tools whose files bend the format: wrong RIFF sizes, "fmt "
// chunks of 18 or more bytes, LIST, fact and cue chunks around the data, and
// odd-sized chunks with or without their pad byte.
#include <cstring>

#include "sound/sound_data.h"

namespace qbx {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

struct Chunk {
  const uint8_t* id = nullptr;
  size_t body = 0;    // offset of the chunk's first data byte
  uint32_t size = 0;  // as the chunk header states it
};

// Walks the chunks of a RIFF file held in memory.
class ChunkWalker {
 public:
  ChunkWalker(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // The next chunk whose whole header lies within the bytes; false at the end.
  bool Next(Chunk* chunk) {
    if (pos_ > size_ || size_ - pos_ < 8) return false;
    chunk->id = data_ + pos_;
    chunk->size = Le32(data_ + pos_ + 4);
    chunk->body = pos_ + 8;
    return true;
  }

  // Moves past a chunk. False when its stated size runs past the end of the
  // bytes: whatever should follow it is not there.
  bool Skip(const Chunk& chunk) {
    if (chunk.size > size_ - chunk.body) return false;
    pos_ = chunk.body + chunk.size;
    // Odd chunks should be followed by a pad byte, but not every writer adds
    // one. A chunk id never starts with a zero byte, so a zero here is a pad.
    if ((chunk.size & 1) && pos_ < size_ && data_[pos_] == 0) ++pos_;
    return true;
  }

  // Skips chunks up to the first one named id.
  bool Find(const char* id, Chunk* chunk) {
    while (Next(chunk)) {
      if (std::memcmp(chunk->id, id, 4) == 0) return true;
      if (!Skip(*chunk)) return false;
    }
    return false;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 12;  // after "RIFF", the size and "WAVE"
};

struct WaveFormat {
  uint16_t tag = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t block_align = 0;
  uint16_t bits = 0;
  uint16_t sub_format = 0;  // first two bytes of an extensible format's GUID
};

bool IsPcm(const WaveFormat& f) {
  return f.tag == kFormatPcm || (f.tag == kFormatExtensible && f.sub_format == kFormatPcm);
}

}  // namespace

WavResult ReadWav(const uint8_t* data, size_t size, SoundData* out) {
  if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 ||
      std::memcmp(data + 8, "WAVE", 4) != 0) {
    return WavResult::kBad;
  }
  ChunkWalker walker(data, size);
  Chunk fmt;
  if (!walker.Find("fmt ", &fmt) || fmt.size < 16 || fmt.size > size - fmt.body) {
    return WavResult::kBad;
  }
  const uint8_t* f = data + fmt.body;
  WaveFormat format;
  format.tag = Le16(f);
  format.channels = Le16(f + 2);
  format.rate = Le32(f + 4);
  format.block_align = Le16(f + 12);
  format.bits = Le16(f + 14);
  // The extensible format names its encoding in a GUID whose first two bytes
  // are the classic format tag.
  if (fmt.size >= 26) format.sub_format = Le16(f + 24);
  if (!walker.Skip(fmt)) return WavResult::kBad;

  Chunk samples;
  if (!walker.Find("data", &samples)) return WavResult::kBad;
  // A data chunk that claims more than the file holds is a cut-off file.
  if (samples.size > size - samples.body) return WavResult::kBad;

  if (format.channels < 1 || format.channels > 2) return WavResult::kBad;
  if (format.rate < static_cast<uint32_t>(kMinSoundRate) ||
      format.rate > static_cast<uint32_t>(kMaxSoundRate)) {
    return WavResult::kBad;
  }
  if (samples.size == 0 || samples.size > kMaxSoundBytes) return WavResult::kBad;
  if (!IsPcm(format) || (format.bits != 8 && format.bits != 16)) {
    return WavResult::kNeedsDecoder;
  }
  const size_t frame = static_cast<size_t>(format.channels) * (format.bits / 8);
  if (format.block_align != frame) return WavResult::kBad;
  // A last frame cut short is dropped; the device takes whole frames only.
  const size_t bytes = samples.size - samples.size % frame;
  if (bytes == 0) return WavResult::kBad;

  out->channels = format.channels;
  out->rate = static_cast<int>(format.rate);
  out->bits = format.bits;
  out->samples.assign(data + samples.body, data + samples.body + bytes);
  return WavResult::kPcm;
}

}  // namespace qbx
