// ImageBuffer storage (see image_buffer.h).
#include "gfx2d/image/image_buffer.h"

#include <cstring>
#include <new>

namespace qbx {

bool ImageSizeAllowed(int64_t w, int64_t h) {
  // The checks run in 64 bits, so w * h cannot overflow. 8192 x 8192 = 2^26 pixels passes, but
  // 16384 x 16384 = 2^28 fails the pixel limit even though each side is allowed.
  return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

bool ImageBuffer::Allocate(int32_t w, int32_t h) {
  if (!ImageSizeAllowed(w, h)) {
    Release();
    return false;
  }
  // At the pixel limit this is 2^26 * 4 = 2^28 bytes, which still fits the int32 capacity.
  const int64_t bytes = int64_t{w} * h * 4;
  // The array only grows; a smaller request keeps the larger array and its capacity.
  if (bytes > capacity) {
    Release();
    pixels = new (std::nothrow) uint8_t[static_cast<size_t>(bytes)];
    if (!pixels) return false;
    capacity = static_cast<int32_t>(bytes);
  }
  std::memset(pixels, 0, static_cast<size_t>(bytes));
  width = w;
  height = h;
  return true;
}

void ImageBuffer::Release() {
  delete[] pixels;
  pixels = nullptr;
  capacity = 0;
  width = 0;
  height = 0;
  hasOwnAlpha = true;
}

}  // namespace qbx
