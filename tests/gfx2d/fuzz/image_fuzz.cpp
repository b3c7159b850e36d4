// libFuzzer target for one picture decoder, chosen at compile time by
// QBX_FUZZ_FORMAT (1 BMP, 2 PNG, 3 JPEG). Whatever decodes also goes
// through the edge fill and the texture copy, the code that trusts a
// decoder's width, height and pixel array most.
//
// A picture costs time in proportion to its pixels, and under the
// sanitizers and the fuzzer's comparison tracing each pixel of our own
// loops costs about a quarter of a microsecond, so a few large pictures
// would take most of a run. Files whose header declares more than
// kFuzzMaxPixels are set aside before decoding (and kept out of the
// corpus). The decoders' own limits, far larger, are left as they are and
// held by the decoder tests; the header readers below only look, the way
// each decoder does, at the size a file claims.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE declared before it
#include <cstring>
#include <memory>

#if QBX_FUZZ_FORMAT == 3
#include <jpeglib.h>
#endif

#include "gfx2d/image/image_decode.h"
#include "gfx2d/image/texture_prep.h"

namespace {

// Every path of the decoders is reachable with far less. With 128 x 128 the
// BMP fuzzer ran some 1,500 inputs a second, with 64 x 64 some 34,000, and
// reached the same coverage in the same time.
constexpr int64_t kFuzzMaxPixels = 64 * 64;

// DeclaredSize: the width and height a file declares; false when it
// declares none the decoder would read (the decoder then refuses the file
// by itself).
#if QBX_FUZZ_FORMAT == 1
uint32_t LittleEndian(const uint8_t* p, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

bool DeclaredSize(const uint8_t* data, size_t size, int64_t* width, int64_t* height) {
  if (size < 26 || data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t header = LittleEndian(data + 14, 4);
  if (header == 12) {
    *width = static_cast<int16_t>(LittleEndian(data + 18, 2));
    *height = static_cast<int16_t>(LittleEndian(data + 20, 2));
  } else if (header == 40 && size >= 54) {
    *width = static_cast<int32_t>(LittleEndian(data + 18, 4));
    *height = static_cast<int32_t>(LittleEndian(data + 22, 4));
  } else {
    return false;
  }
  if (*height < 0) *height = -*height;  // top-down rows
  return true;
}
#elif QBX_FUZZ_FORMAT == 2
uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// The first IHDR chunk, wherever the chunks before it put it; checksums are
// not looked at, as the fuzzing build of the decoder does not check them.
bool DeclaredSize(const uint8_t* data, size_t size, int64_t* width, int64_t* height) {
  size_t pos = 8;
  while (pos + 8 <= size) {
    if (std::memcmp(data + pos + 4, "IHDR", 4) == 0) {
      if (pos + 16 > size) return false;
      *width = BigEndian32(data + pos + 8);
      *height = BigEndian32(data + pos + 12);
      return true;
    }
    const uint64_t next = uint64_t{pos} + 12 + BigEndian32(data + pos);
    if (next > size) return false;
    pos = static_cast<size_t>(next);
  }
  return false;
}
#elif QBX_FUZZ_FORMAT == 3
// The library's own reading of the headers, so that nothing it would decode
// escapes the cap through a marker layout read differently here.
struct HeaderErrors {
  jpeg_error_mgr pub;
  jmp_buf landing;
};

void LeaveHeader(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<HeaderErrors*>(cinfo->err)->landing, 1); }
void Quiet(j_common_ptr) {}

bool DeclaredSize(const uint8_t* data, size_t size, int64_t* width, int64_t* height) {
  jpeg_decompress_struct cinfo;
  HeaderErrors errors;
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = LeaveHeader;
  errors.pub.output_message = Quiet;
  jpeg_create_decompress(&cinfo);
  volatile bool read = false;
  if (setjmp(errors.landing) == 0) {
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    read = jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK;
    *width = cinfo.image_width;
    *height = cinfo.image_height;
  }
  jpeg_destroy_decompress(&cinfo);
  return read;
}
#else
#error "QBX_FUZZ_FORMAT must be 1, 2 or 3"
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qbx;
  int64_t width = 0, height = 0;
  if (DeclaredSize(data, size, &width, &height) && width > 0 && height > 0 &&
      (width > kFuzzMaxPixels || height > kFuzzMaxPixels || width * height > kFuzzMaxPixels)) {
    return -1;
  }
  ImageBuffer image;
  bool ok = false;
#if QBX_FUZZ_FORMAT == 1
  ok = DecodeBmp(data, size, 0x8000FF, &image);
#elif QBX_FUZZ_FORMAT == 2
  ok = DecodePng(data, size, 0x8000FF, &image, "fuzz");
#else
  ok = DecodeJpeg(data, size, &image);
#endif
  if (!ok) return 0;
  if (!image.hasOwnAlpha) FillTransparentEdges(&image);
  // A corner of the picture as a small texture would hold it.
  const int32_t w = image.width < 64 ? image.width : 64;
  const int32_t h = image.height < 64 ? image.height : 64;
  const int32_t pw = PaddedTextureSize(w), ph = PaddedTextureSize(h);
  std::unique_ptr<uint8_t[]> texture(new uint8_t[static_cast<size_t>(pw) * ph * 4]());
  CopyRectUpsideDown(image, 0, 0, w, h, pw, texture.get());
  return 0;
}
