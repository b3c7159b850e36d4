// Picture decoders: BMP (our own reader), PNG (libpng) and JPEG (libjpeg),
// each turning the bytes of a file into an ImageBuffer, and LoadImageFile,
// which finds the format by content. Display-free: the sprite slots, fonts
// and backgrounds upload what these produce. Every decoder checks its input
// before it trusts it; bad data makes it return false, never crash, read past
// the bytes it was given or allocate beyond the limits of image_buffer.h.
// Depends on libpng, libjpeg and the system layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx2d/image/image_buffer.h"

namespace qbx {

// Colour key: a converted pixel whose R + G * 256 + B * 65536 equals key
// becomes all zeros (kNoColourKey turns this off). JPEG ignores the key.
bool DecodeBmp(const uint8_t* data, size_t size, int32_t key, ImageBuffer* image);
// name is only used in the messages about unsupported depths and types.
bool DecodePng(const uint8_t* data, size_t size, int32_t key, ImageBuffer* image,
               const char* name);
bool DecodeJpeg(const uint8_t* data, size_t size, ImageBuffer* image);

// The name a program gave for a picture, resolved through the data pack:
// a disk path or a memory-file name. False when neither has it.
bool ResolvePictureName(const char* name, std::string* resolved);

// Reads a whole resolved picture file, on disk or in memory. False for a
// missing file, a folder or a file too large to be a picture.
bool ReadPictureFile(const char* name, std::vector<uint8_t>* bytes);

// Decodes a resolved file by content: BMP, then PNG, then JPEG.
bool LoadImageFile(const char* name, int32_t key, ImageBuffer* image);

// Where decoder notes meant for the error log go (the frame layer installs
// its log writer; without one they are dropped). The text carries its own
// line feed.
using ImageLogSink = void (*)(const char* text);
void SetImageLogSink(ImageLogSink sink);
void ImageLog(const char* text);

}  // namespace qbx
