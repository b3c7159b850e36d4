// Pixels between the render target, textures and memory: a rectangle of the
// screen (or of the offscreen screen being drawn) grabbed into a sprite, a
// single pixel read, a sprite read back into an integer array or a picture
// file, and screenshots. Coordinates are logical pixels of the current
// target, so grabs of a turned screen come out upright. The file formats
// are in image/image_encode.h; the screen grab into background images is in
// screen_grab.h.
#pragma once

#include <cstdint>

#include "core/value_array.h"
#include "gfx2d/image/image_buffer.h"

namespace qbx {

// The w x h rectangle at (x, y) into the slot, its texture reused when the
// size fits. Where the target has no alpha channel, pixels in the colour key
// become transparent. A size of 0 frees the slot. Parts outside the target
// come out black and transparent. 1 on success; 0 for a slot outside the
// program's range (status 7) or a negative or oversized rectangle (status 9).
int32_t GrabSprite(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h);

// Colour red + green * 256 + blue * 65536 of the pixel at (x, y); 0 outside
// the target.
int32_t GetPixel(int32_t x, int32_t y);

// The slot's picture, top row first, R + G * 2^8 + B * 2^16 + A * 2^24 per
// pixel. False (array untouched) for a free slot.
bool SpriteToArray(int32_t slot, ValueArray<int32_t>& pixels);

// Saves the slot's picture; PNG, JPEG or BMP by the name. Failure: status 3.
bool SaveSprite(const char* name, int32_t slot);
// Saves what the current target shows, opaque. Failure: status 3.
bool SaveScreenshot(const char* name);

// The slot's picture as stored in its texture, top row first.
bool ReadSpritePixels(int32_t slot, ImageBuffer* image);

}  // namespace qbx
