// Untextured primitives: filled rectangles, lines and single pixels in a
// colour red + green * 256 + blue * 65536. The colour key draws with alpha 0,
// which punches transparency into offscreen screens. Coordinates are
// logical pixels; each primitive is nudged by 0.375 so that integer
// coordinates hit pixel centres.
#pragma once

#include <cstdint>

namespace qbx {

// A negative width or height extends from the given corner pixel to the
// left or upwards, that pixel included.
void DrawRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour);
// The end pixel is always set.
void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
void SetPixel(int32_t x, int32_t y, int32_t colour);

}  // namespace qbx
