// Reading picture files and finding their format by content (see
// image_decode.h). ResolvePictureName and ReadPictureFile are the one place
// that turns a picture's name into bytes: disk files and the memory files of
// the data pack alike.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "files/memory_file.h"
#include "files/pack.h"
#include "files/path_text.h"
#include "gfx2d/image/image_decode.h"

namespace qbx {
namespace {

// No picture within the decoder limits comes near this; anything larger is
// refused before a byte of it is read.
constexpr long long kMaxPictureFileBytes = 512LL << 20;

}  // namespace

bool ResolvePictureName(const char* name, std::string* resolved) {
  if (!name || !*name) return false;
  return ResolvePath(MainPack(), name, resolved, true);
}

bool ReadPictureFile(const char* name, std::vector<uint8_t>* bytes) {
  bytes->clear();
  if (!name || !*name) return false;
  if (IsMemoryFileName(name)) {
    SharedBlock block = OpenMemoryFile(name);
    if (!block || static_cast<long long>(block->size()) > kMaxPictureFileBytes) return false;
    bytes->assign(block->begin(), block->end());
    return true;
  }
  const std::string path = NativePath(name);
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_size > kMaxPictureFileBytes) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes->resize(static_cast<size_t>(st.st_size));
  const size_t got = bytes->empty() ? 0 : std::fread(bytes->data(), 1, bytes->size(), f);
  std::fclose(f);
  bytes->resize(got);
  return true;
}

bool LoadImageFile(const char* name, int32_t key, ImageBuffer* image) {
  // Memory files are decoded where they lie; disk files are read whole.
  SharedBlock block;
  std::vector<uint8_t> file;
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (name && IsMemoryFileName(name)) {
    block = OpenMemoryFile(name);
    if (block) {
      data = block->data();
      size = block->size();
    }
  } else if (ReadPictureFile(name, &file)) {
    data = file.data();
    size = file.size();
  }
  if (!data || size == 0) {
    image->Release();
    return false;
  }
  return DecodeBmp(data, size, key, image) || DecodePng(data, size, key, image, name) ||
         DecodeJpeg(data, size, image);
}

}  // namespace qbx
