// Picture writers: an ImageBuffer saved as PNG (libpng), JPEG (libjpeg,
// quality 80) or 24-bit BMP (our own writer), the format chosen by the file
// name. Sprite saves and screenshots end here. Every writer fills a fresh
// file beside the target and renames it over the target only once the whole
// picture is on disk, so a failed save never leaves a half-written file
// under the final name and never destroys the file that was there.
// Display-free; depends on libpng, libjpeg and the file layer's path rules.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx2d/image/image_buffer.h"

namespace qbx {

enum class ImageFormat { kPng, kJpeg, kBmp };

// ".png" in any letter case on a name of at least five characters is PNG;
// otherwise a name ending in the letters "jpg" in any case is JPEG; anything
// else is BMP.
ImageFormat ImageFormatForName(const char* name);

// BMP pixels that are not fully opaque are written in the default colour
// key (R 255, G 0, B 128), so the picture loads back with the same holes.
inline constexpr uint8_t kBmpHoleBlue = 128, kBmpHoleGreen = 0, kBmpHoleRed = 255;

// Writes the picture to name in the format the name asks for. False, with
// any earlier file of that name untouched, for an empty picture, a memory
// file name, a name that cannot be created, or a failing write.
bool SaveImage(const char* name, const ImageBuffer& image);

// The BMP file bytes for a picture (54-byte header, bottom-up 24-bit rows).
std::vector<uint8_t> EncodeBmp(const ImageBuffer& image);

}  // namespace qbx
