// Compressed sound effects (see sound_data.h): Ogg and FLAC files, and WAV
// files in encodings other than 8- and 16-bit PCM, decoded once through
// libsndfile into 16-bit samples. libsndfile reads from the bytes in memory
// through its virtual I/O, so disk files and pack entries decode alike.
#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "sound/sound_data.h"

namespace qbx {
namespace {

struct MemoryReader {
  const uint8_t* data;
  sf_count_t size;
  sf_count_t pos = 0;
};

sf_count_t Length(void* user) { return static_cast<MemoryReader*>(user)->size; }

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? r->pos : r->size;
  if (offset < -base || offset > r->size - base) return -1;
  r->pos = base + offset;
  return r->pos;
}

sf_count_t Read(void* ptr, sf_count_t count, void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  const sf_count_t n = std::clamp<sf_count_t>(r->size - r->pos, 0, std::max<sf_count_t>(count, 0));
  if (n > 0) std::memcpy(ptr, r->data + r->pos, static_cast<size_t>(n));
  r->pos += n;
  return n;
}

sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* user) { return static_cast<MemoryReader*>(user)->pos; }

bool AcceptedContainer(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_OGG:
    case SF_FORMAT_FLAC:
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
      return true;
    default:
      return false;
  }
}

// Reads every frame; the frame count in the header is only a hint (an Ogg
// stream may not know its length), so the limit is checked as data arrives.
bool ReadAllFrames(SNDFILE* file, int channels, std::vector<int16_t>* pcm) {
  constexpr sf_count_t kChunkFrames = 4096;
  const size_t max_values = kMaxSoundBytes / sizeof(int16_t);
  std::vector<int16_t> chunk(static_cast<size_t>(kChunkFrames) * channels);
  for (;;) {
    const sf_count_t got = sf_readf_short(file, chunk.data(), kChunkFrames);
    if (got <= 0) break;
    const size_t values = static_cast<size_t>(got) * channels;
    if (pcm->size() + values > max_values) return false;
    pcm->insert(pcm->end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(values));
  }
  return sf_error(file) == SF_ERR_NO_ERROR && !pcm->empty();
}

}  // namespace

bool DecodeCompressedSound(const uint8_t* data, size_t size, SoundData* out) {
  if (!data || size == 0) return false;
  MemoryReader reader{data, static_cast<sf_count_t>(size)};
  SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
  if (!file) return false;
  std::vector<int16_t> pcm;
  const bool ok = AcceptedContainer(info.format) && (info.channels == 1 || info.channels == 2) &&
                  info.samplerate >= kMinSoundRate && info.samplerate <= kMaxSoundRate &&
                  ReadAllFrames(file, info.channels, &pcm);
  sf_close(file);
  if (!ok) return false;
  out->channels = info.channels;
  out->rate = info.samplerate;
  out->bits = 16;
  out->samples.resize(pcm.size() * sizeof(int16_t));
  // The device takes little-endian samples, as this host stores them.
  std::memcpy(out->samples.data(), pcm.data(), out->samples.size());
  return true;
}

}  // namespace qbx
