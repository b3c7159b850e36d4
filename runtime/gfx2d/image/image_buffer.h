// ImageBuffer: a decoded picture in memory, four bytes per pixel (R, G, B, A),
// top row first, no row padding. The decoders in this folder fill it; the
// texture upload and the pixel-transfer commands read it. It also holds the
// size limits every decoder applies before it allocates, so a hostile header
// can never ask for more memory than a real picture of that size would need.
// Depends only on the C++ library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qbx {

// Largest side and pixel count a decoder accepts. The side matches the
// largest texture GL implementations commonly offer and fits the 16-bit size
// fields of a sprite slot; the count keeps one picture under 256 MB.
inline constexpr int32_t kMaxImageSide = 16384;
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 26;

// Colour key meaning "no keying".
inline constexpr int32_t kNoColourKey = -1;

struct ImageBuffer {
  bool hasOwnAlpha = true;
  int32_t width = 0;
  int32_t height = 0;
  uint8_t* pixels = nullptr;  // owned, width * height * 4 bytes
  int32_t capacity = 0;       // bytes allocated

  ImageBuffer() = default;
  ~ImageBuffer() { Release(); }
  ImageBuffer(const ImageBuffer&) = delete;
  ImageBuffer& operator=(const ImageBuffer&) = delete;

  // Makes room for w x h pixels, reusing the array when it is large enough,
  // and zero-fills it. False (buffer released) for sizes outside the limits
  // or when memory runs out.
  bool Allocate(int32_t w, int32_t h);
  // Frees the array and returns every field to its initial value.
  void Release();

  uint8_t* Row(int32_t y) { return pixels + static_cast<size_t>(y) * width * 4; }
  const uint8_t* Row(int32_t y) const { return pixels + static_cast<size_t>(y) * width * 4; }
};

// True when a picture of w x h pixels is within the decoder limits.
bool ImageSizeAllowed(int64_t w, int64_t h);

}  // namespace qbx
