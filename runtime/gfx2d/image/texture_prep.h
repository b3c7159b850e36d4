// CPU work behind a texture upload: the transparent-edge fill of keyed
// pictures, the power-of-two buffer that holds a picture bottom row first,
// the normal map of bump textures and the mipmap chain of the 3D copy.
// Display-free, so it is tested (and fuzzed through the decoders' output)
// without GL; the GL side in gfx2d/texture.cpp only uploads what this makes.
#pragma once

#include <cstdint>

#include "gfx2d/image/image_buffer.h"

namespace qbx {

// 16, 32, 64, ...: the first not below n.
int32_t PaddedTextureSize(int32_t n);

// Colour-keyed pixels (alpha 0) take the mean colour of their opaque
// neighbours, so bilinear filtering blends a sprite's edge with its own
// colours rather than the key colour. Neighbours on the outermost rows and
// columns do not count.
void FillTransparentEdges(ImageBuffer* image);

// Copies the w x h rectangle at (x, y) of the image (parts outside it stay
// zero) into out, a zero-filled pw x ph RGBA buffer, bottom row first: the
// picture's row j goes to buffer row h - 1 - j.
void CopyRectUpsideDown(const ImageBuffer& image, int32_t x, int32_t y, int32_t w, int32_t h,
                        int32_t pw, uint8_t* out);

// Normal map of a w x h RGBA buffer into out (same size): heights from the
// blue channel, neighbours wrapping at the edges, alpha copied.
void MakeNormalMap(const uint8_t* in, int32_t w, int32_t h, uint8_t* out);

// Halves the longer axis of a w x h buffer in place until it is square
// (each new texel the mean of the two it replaces); returns the side.
int32_t SquareForMipmaps(uint8_t* buffer, int32_t w, int32_t h);

// Turns a size x size buffer into the next mipmap level (size / 2) in place,
// weighting the source texels 4-2-2-1 (see the .cpp for the exact rule).
void NextMipLevel(uint8_t* buffer, int32_t size);

}  // namespace qbx
