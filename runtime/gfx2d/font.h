// Bitmap fonts: up to 32 fonts, each a picture of a 16-column character
// grid in sprite slot 65504 + n, with per-character metrics measured from
// the picture's alpha so text can be set proportionally. A picture at least
// as wide as high holds 128 characters in 8 rows (the upper half of the byte
// range mirrors the lower), a taller one 256 in 16 rows. Text is drawn as
// one triangle strip per call.
#pragma once

#include <cstdint>

#include "core/str_value.h"

namespace qbx {

struct ImageBuffer;

inline constexpr int kFontCount = 32;

struct GlyphMetrics {
  uint8_t left = 0;   // first non-empty column of the glyph in its cell
  uint8_t width = 0;  // advance in pixels
  float u0 = 0, u1 = 0;
};

// The metric scan of a font picture into 256 entries.
void MeasureFont(const ImageBuffer& picture, int texture_width, GlyphMetrics out[256]);
const GlyphMetrics* FontMetrics(int n);

void LoadFont(const char* name, int32_t n);
void SetFont(int32_t n);
int32_t CurrentFont();
void PrintText(const StrValue& text, double x, double y, int32_t proportional);
// The same at a depth of the caller's, in the 2D state.
void PrintTextAt(const StrValue& text, double x, double y, double z, int32_t proportional);
// Text in the 3D scene's state (its camera, transform and depth test), at
// once as one strip; the 3D state stays.
void PrintTextInScene(const StrValue& text, double x, double y, double z, int32_t proportional);
int32_t TextWidth(const StrValue& text, int32_t proportional);
void GetFontSize(int32_t* width, int32_t* height);
void GetFontSize(double* width, double* height);
int32_t FindFreeFont();
void MakeDefaultFont(int32_t n);

// The start-up font: the built-in one in font 0, replaced by the first of
// "Media/smalfont.png", "Media/smalfont.bmp", "smalfont.png" and
// "smalfont.bmp" that resolves; font 0 is then current.
void LoadStartupFont();

// Vertices of the text buffer (5 floats each) and its capacity, for tests of
// its growth.
int32_t TextBufferCapacity();

}  // namespace qbx
