// Test sounds: WAV files built chunk by chunk (so a test can make any of
// them lie), sine tones, and other encodings written through libsndfile.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qbx::test {

inline void PutLe16(std::string* s, uint32_t v) {
  s->push_back(static_cast<char>(v & 0xFF));
  s->push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline void PutLe32(std::string* s, uint32_t v) {
  PutLe16(s, v & 0xFFFF);
  PutLe16(s, v >> 16);
}

// One chunk; size_field overrides the stated size (to make it lie).
inline std::string Chunk(const char* id, const std::string& body, int64_t size_field = -1) {
  std::string s(id, 4);
  PutLe32(&s, size_field < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(size_field));
  return s + body;
}

struct FmtFields {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  int32_t block_align = -1;  // -1: channels * bits / 8
  size_t size = 16;          // bytes beyond 16 are zeros
};

inline std::string FmtBody(const FmtFields& f) {
  std::string s;
  const uint32_t align = f.block_align < 0 ? f.channels * f.bits / 8u : static_cast<uint32_t>(f.block_align);
  PutLe16(&s, f.tag);
  PutLe16(&s, f.channels);
  PutLe32(&s, f.rate);
  PutLe32(&s, f.rate * align);
  PutLe16(&s, align);
  PutLe16(&s, f.bits);
  s.resize(f.size, '\0');
  return s;
}

inline std::string Riff(const std::string& chunks, int64_t size_field = -1) {
  std::string s = "RIFF";
  PutLe32(&s, size_field < 0 ? static_cast<uint32_t>(chunks.size() + 4) : static_cast<uint32_t>(size_field));
  return s + "WAVE" + chunks;
}

inline std::string Wav(const FmtFields& f, const std::string& samples) {
  return Riff(Chunk("fmt ", FmtBody(f)) + Chunk("data", samples));
}

// A sine tone as 16-bit samples; amplitude 0..1 of full scale. Stereo tones
// carry the same signal on both sides unless right_amplitude says otherwise.
inline std::vector<int16_t> Tone(int rate, double seconds, double hz, double amplitude,
                                 int channels = 1, double right_amplitude = -1) {
  const size_t frames = static_cast<size_t>(rate * seconds);
  if (right_amplitude < 0) right_amplitude = amplitude;
  std::vector<int16_t> out;
  for (size_t i = 0; i < frames; ++i) {
    const double s = std::sin(2 * M_PI * hz * static_cast<double>(i) / rate);
    out.push_back(static_cast<int16_t>(std::lround(s * amplitude * 32767)));
    if (channels == 2) out.push_back(static_cast<int16_t>(std::lround(s * right_amplitude * 32767)));
  }
  return out;
}

inline std::string SampleBytes(const std::vector<int16_t>& samples) {
  std::string s(samples.size() * 2, '\0');
  std::memcpy(s.data(), samples.data(), s.size());
  return s;
}

inline std::string ToneWav(int rate, double seconds, double hz, double amplitude, int channels = 1,
                           double right_amplitude = -1) {
  FmtFields f;
  f.channels = static_cast<uint16_t>(channels);
  f.rate = static_cast<uint32_t>(rate);
  return Wav(f, SampleBytes(Tone(rate, seconds, hz, amplitude, channels, right_amplitude)));
}

// Writes 16-bit samples through libsndfile in the given format (for example
// SF_FORMAT_OGG | SF_FORMAT_VORBIS); false when libsndfile refuses.
inline bool WriteWithSndfile(const std::string& path, int format, int channels, int rate,
                             const std::vector<int16_t>& samples) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  const sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
  const bool ok = sf_writef_short(f, samples.data(), frames) == frames;
  return sf_close(f) == 0 && ok;
}

}  // namespace qbx::test
