// Finding and reading sound files (see sound_data.h): the one place that
// turns a sound's name into samples, for disk files and the memory files of
// the data pack alike.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "files/memory_file.h"
#include "files/pack.h"
#include "files/path_text.h"
#include "sound/sound_data.h"

namespace qbx {
namespace {

// Header room on top of the largest sample data; a larger file is refused
// before a byte of it is read.
constexpr long long kMaxSoundFileBytes = static_cast<long long>(kMaxSoundBytes) + (1 << 20);

bool ReadDiskFile(const std::string& path, std::vector<uint8_t>* bytes) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_size <= 0 || st.st_size > kMaxSoundFileBytes) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes->resize(static_cast<size_t>(st.st_size));
  bytes->resize(std::fread(bytes->data(), 1, bytes->size(), f));
  std::fclose(f);
  return !bytes->empty();
}

bool StartsWith(const uint8_t* data, size_t size, size_t at, const char* text) {
  const size_t n = std::strlen(text);
  return size >= at + n && std::memcmp(data + at, text, n) == 0;
}

}  // namespace

bool DecodeSound(const uint8_t* data, size_t size, SoundData* out) {
  if (!data) return false;
  if (StartsWith(data, size, 0, "RIFF") && StartsWith(data, size, 8, "WAVE")) {
    switch (ReadWav(data, size, out)) {
      case WavResult::kPcm:
        return true;
      case WavResult::kNeedsDecoder:
        return DecodeCompressedSound(data, size, out);
      case WavResult::kBad:
        return false;
    }
  }
  if (StartsWith(data, size, 0, "OggS") || StartsWith(data, size, 0, "fLaC")) {
    return DecodeCompressedSound(data, size, out);
  }
  return false;
}

bool LoadSoundFile(const char* name, SoundData* out) {
  if (!name || !*name) return false;
  std::string resolved;
  if (!ResolvePath(MainPack(), name, &resolved, true)) return false;
  if (IsMemoryFileName(resolved.c_str())) {
    // Decoded where it lies: the block stays alive while it is held here.
    SharedBlock block = OpenMemoryFile(resolved.c_str());
    return block && DecodeSound(block->data(), block->size(), out);
  }
  std::vector<uint8_t> bytes;
  return ReadDiskFile(NativePath(resolved.c_str()), &bytes) &&
         DecodeSound(bytes.data(), bytes.size(), out);
}

}  // namespace qbx
