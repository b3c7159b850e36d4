// Sound files into samples: the WAV reader of the sound effects (our own),
// the compressed formats through libsndfile, and LoadSoundFile, which finds a
// sound by name (disk or data pack) and picks the decoder by content. The
// result is PCM as the output device takes it: one or two interleaved
// channels of 8-bit unsigned or 16-bit signed samples.
//
// Display-free and device-free, so it is tested and fuzzed under the
// sanitizers. Every reader checks a size before it trusts it: bad data makes
// it fail, never read past the bytes it was given or allocate beyond
// kMaxSoundBytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qbx {

struct SoundData {
  int channels = 0;  // 1 or 2
  int rate = 0;      // frames per second
  int bits = 0;      // 8 (unsigned) or 16 (signed)
  std::vector<uint8_t> samples;  // whole frames only
};

// Sample rates an effect may have, and the largest sample data it may hold.
inline constexpr int kMinSoundRate = 100;
inline constexpr int kMaxSoundRate = 200000;
inline constexpr size_t kMaxSoundBytes = 0x0FFFFFFF;

enum class WavResult {
  kPcm,           // read: out holds the samples
  kNeedsDecoder,  // a sound WAV file, but not 8- or 16-bit PCM (float,
                  // 24-bit, mu-law, ADPCM...): libsndfile decodes it
  kBad,           // not a WAV file, or a damaged one
};

// Reads a RIFF WAVE file held in memory: chunks before "fmt " are skipped,
// the first 16 bytes of "fmt " are read and the rest skipped, then chunks are
// skipped until "data". A chunk size that runs past the end of the bytes,
// a "fmt " shorter than 16 bytes, 0 or more than 2 channels, a rate outside
// kMinSoundRate..kMaxSoundRate, and empty or oversized data are refused.
// The RIFF size field is not trusted (many files get it wrong).
WavResult ReadWav(const uint8_t* data, size_t size, SoundData* out);

// Decodes Ogg (Vorbis, Opus), FLAC and non-PCM WAV data through libsndfile
// into 16-bit samples, with the same limits on channels, rate and size.
bool DecodeCompressedSound(const uint8_t* data, size_t size, SoundData* out);

// Picks the decoder by content: WAV through ReadWav (and libsndfile for WAV
// encodings other than 8- and 16-bit PCM), "OggS" and "fLaC" through
// libsndfile. Anything else fails.
bool DecodeSound(const uint8_t* data, size_t size, SoundData* out);

// Resolves name through the main data pack (disk first, then the pack's
// memory files), reads it whole and decodes it. False when the file is
// missing, a folder, too large, or not a sound this runtime can play.
bool LoadSoundFile(const char* name, SoundData* out);

}  // namespace qbx
