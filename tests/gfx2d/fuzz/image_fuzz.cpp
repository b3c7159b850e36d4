// libFuzzer target for one picture decoder, chosen at compile time by
// QBX_FUZZ_FORMAT (1 BMP, 2 PNG, 3 JPEG). Whatever decodes also goes
// through the edge fill and the texture copy, the code that trusts a
// decoder's width, height and pixel array most. Memory and time stay
// bounded by the decoders' own size limits.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "gfx2d/image/image_decode.h"
#include "gfx2d/image/texture_prep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qbx;
  ImageBuffer image;
  bool ok = false;
#if QBX_FUZZ_FORMAT == 1
  ok = DecodeBmp(data, size, 0x8000FF, &image);
#elif QBX_FUZZ_FORMAT == 2
  ok = DecodePng(data, size, 0x8000FF, &image, "fuzz");
#elif QBX_FUZZ_FORMAT == 3
  ok = DecodeJpeg(data, size, &image);
#else
#error "QBX_FUZZ_FORMAT must be 1, 2 or 3"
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
