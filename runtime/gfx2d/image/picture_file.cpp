// Reading picture files and finding their format by content (see
// image_decode.h). ReadPictureFile is the one place that opens a picture by
// name.
#include <sys/stat.h>

#include <cstdio>

#include "gfx2d/image/image_decode.h"

namespace qbx {
namespace {

// No picture within the decoder limits comes near this; anything larger is
// refused before a byte of it is read.
constexpr long long kMaxPictureFileBytes = 512LL << 20;

ImageLogSink g_log_sink = nullptr;

}  // namespace

void SetImageLogSink(ImageLogSink sink) { g_log_sink = sink; }
void ImageLog(const char* text) {
  if (g_log_sink) g_log_sink(text);
}

bool ReadPictureFile(const char* name, std::vector<uint8_t>* bytes) {
  bytes->clear();
  if (!name || !*name) return false;
  struct stat st;
  if (stat(name, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_size > kMaxPictureFileBytes) return false;
  FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  bytes->resize(static_cast<size_t>(st.st_size));
  const size_t got = bytes->empty() ? 0 : std::fread(bytes->data(), 1, bytes->size(), f);
  std::fclose(f);
  bytes->resize(got);
  return true;
}

bool LoadImageFile(const char* name, int32_t key, ImageBuffer* image) {
  std::vector<uint8_t> bytes;
  if (!ReadPictureFile(name, &bytes) || bytes.empty()) {
    image->Release();
    return false;
  }
  return DecodeBmp(bytes.data(), bytes.size(), key, image) ||
         DecodePng(bytes.data(), bytes.size(), key, image, name) ||
         DecodeJpeg(bytes.data(), bytes.size(), image);
}

}  // namespace qbx
