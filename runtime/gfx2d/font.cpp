// Bitmap fonts (see font.h).
#include "gfx2d/font.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/status.h"
#include "gfx2d/draw_queue.h"
#include "gfx2d/image/image_decode.h"
#include "gfx2d/renderer.h"
#include "gfx2d/sprite_draw.h"
#include "gfx2d/sprite_slots.h"

namespace qbx {
namespace {

// Per font, per character byte; filled by MeasureFont or MakeDefaultFont.
GlyphMetrics g_metrics[kFontCount][256];
// Changed only to an index below kFontCount, so it stays in range for g_metrics and the font
// slots.
uint32_t g_current_font = 0;

// The text vertex buffer: x, y, z, u, v per vertex, sent as one strip for
// text at a depth of its own; grows with every text to 512 vertices first,
// then in steps of 128, and never shrinks.
std::vector<float> g_vertices;
// Counted in vertices; the vector holds five floats per vertex.
int32_t g_capacity = 0;

// needed 12 gives 512; needed 600 gives 128 * (4 + 1) = 640.
void Reserve(int32_t needed) {
  if (needed < g_capacity) return;
  g_capacity = needed <= 512 ? 512 : 128 * (needed / 128 + 1);
  g_vertices.resize(static_cast<size_t>(g_capacity) * 5);
}

// Font n lives in sprite slot kFontSlotBase + n.
int32_t FontSlot(uint32_t n) { return kFontSlotBase + static_cast<int32_t>(n); }

// Glyph quads of the text being drawn (four corners each).
std::vector<QuadCorner> g_glyph_corners;

// Glyph masks of the built-in font for codes 32 to 127: bit (r - 1) * 5 +
// (c - 1) is the pixel at column c, row r of the 8 x 8 cell (c 1..5, r 1..6).
constexpr uint32_t kGlyphs[96] = {
    0x00000000, 0x08021080, 0x00002940, 0x15F57D40, 0x08E619C4, 0x14222140, 0x0ED114E0, 0x00001080,
    0x08210880, 0x04421040, 0x09575480, 0x08471080, 0x04400000, 0x00070000, 0x08000000, 0x04222100,
    0x00E5294E, 0x004210C4, 0x00E1390E, 0x00E4390E, 0x0084394A, 0x00E4384E, 0x00E5384E, 0x0042210E,
    0x00E5394E, 0x00E4394E, 0x00020080, 0x00220080, 0x00820888, 0x000701C0, 0x00222082, 0x0040310E,
    0x00E0B526, 0x00A5394E, 0x00E5194E, 0x00E5094E, 0x00E52946, 0x00E1384E, 0x0021384E, 0x00E5284E,
    0x00A5394A, 0x00E2108E, 0x00E5210C, 0x00A5194A, 0x00E10842, 0x015AD6BF, 0x00A5294E, 0x00E5294E,
    0x0021394E, 0x00F294A7, 0x00A5194E, 0x00E4384E, 0x0042108E, 0x00E5294A, 0x0045294A, 0x01FAD6B5,
    0x00A5114A, 0x0042394A, 0x00E1110E, 0x00610846, 0x01041041, 0x00621086, 0x00000144, 0x00E00000,
    0x00000082, 0x00E53000, 0x00E53842, 0x00E13800, 0x00E53908, 0x08273800, 0x00423888, 0x08873800,
    0x00A51842, 0x00421004, 0x04421004, 0x00A32842, 0x00421084, 0x015ABC00, 0x00A51800, 0x00E53800,
    0x04E51800, 0x10E53000, 0x00253800, 0x00E409C0, 0x00C23884, 0x00C52800, 0x00452800, 0x00EAD400,
    0x00A22800, 0x1C872800, 0x00E121C0, 0x00821888, 0x00421084, 0x00223082, 0x0002A800, 0x3F18C63F,
};

// Anything outside the 5 x 6 area reads as unset, so neighbour probes at a glyph's edge need no
// range checks.
bool GlyphPixel(uint32_t mask, int c, int r) {
  if (c < 1 || c > 5 || r < 1 || r > 6) return false;
  return (mask >> ((r - 1) * 5 + (c - 1))) & 1;
}

}  // namespace

// Splits the picture into cells, 16 across and 8 or 16 down; in each cell the first and last
// columns holding non-zero alpha give left and width. An empty cell keeps the full cell as its
// advance but gets a zero-width texture span, so it draws nothing. Example: columns 3..9 of a
// 16-wide cell give left 3 and width 7 + 1 spacing column = 8.
void MeasureFont(const ImageBuffer& picture, int texture_width, GlyphMetrics out[256]) {
  const bool wide = picture.width >= picture.height;
  const int count = wide ? 128 : 256;
  const int cell_w = picture.width / 16;
  const int cell_h = picture.height / (wide ? 8 : 16);
  const float tex_w = static_cast<float>(texture_width > 0 ? texture_width : 1);
  for (int i = 0; i < count; ++i) {
    const int cx = (i % 16) * cell_w, cy = (i / 16) * cell_h;
    auto column_used = [&](int col) {
      for (int row = 0; row < cell_h; ++row) {
        if (picture.Row(cy + row)[(cx + col) * 4 + 3] != 0) return true;
      }
      return false;
    };
    int left = 0;
    while (left < cell_w && !column_used(left)) ++left;
    GlyphMetrics& m = out[i];
    int w = 0;
    if (left == cell_w) {
      m.left = 0;
      m.width = static_cast<uint8_t>(cell_w);
    } else {
      int right = cell_w - 1;
      while (right > left && !column_used(right)) --right;
      w = right - left + 1;
      if (left + w < cell_w) ++w;  // one column of spacing when the cell has room
      m.left = static_cast<uint8_t>(left);
      m.width = static_cast<uint8_t>(w);
    }
    m.u0 = static_cast<float>(cx + (w ? left : 0)) / tex_w;
    m.u1 = static_cast<float>(cx + (w ? left : 0) + w) / tex_w;
    // The space copies the advance and span width of 'j', starting at u 0; 'j' comes later in the
    // loop, so this replaces the space's own scan.
    if (i == 'j') {
      out[' '].width = m.width;
      out[' '].u0 = 0.0f;
      out[' '].u1 = m.u1 - m.u0;
    }
    // Bytes 128..255 reuse the metrics of byte - 128.
    if (count == 128) out[i + 128] = out[i];
  }
}

// Null for a font number outside 0..kFontCount - 1.
const GlyphMetrics* FontMetrics(int n) {
  return n >= 0 && n < kFontCount ? g_metrics[n] : nullptr;
}

// Draws codes 32..127 into a 128 x 64 picture of 8 x 8 cells, 16 across; code k sits at pixel 8 *
// (k % 16), 8 * (k / 16), so 'A' (65) is at 8, 32.
void MakeDefaultFont(int32_t n) {
  OpenGLDizevide* r = Renderer();
  if (!r || n < 0 || n >= kFontCount) return;
  ImageBuffer picture;
  if (!picture.Allocate(128, 64)) return;
  for (int k = 32; k < 128; ++k) {
    const uint32_t mask = kGlyphs[k - 32];
    const int ox = 8 * (k % 16), oy = 8 * (k / 16);
    for (int row = 0; row < 8; ++row) {
      uint8_t* line = picture.Row(oy + row);
      // Columns 0..6 and rows 0..7 add a one-pixel border around the glyph area, room for the
      // outline.
      for (int col = 0; col < 7; ++col) {
        uint8_t* p = line + (ox + col) * 4;
        if (GlyphPixel(mask, col, row)) {
          p[0] = p[1] = p[2] = p[3] = 255;
        } else if (GlyphPixel(mask, col - 1, row) || GlyphPixel(mask, col + 1, row) ||
                   GlyphPixel(mask, col, row - 1) || GlyphPixel(mask, col, row + 1)) {
          p[0] = p[1] = p[2] = 8;  // dark outline
          p[3] = 255;
        }
      }
    }
  }
  // Metrics change only after the upload succeeds.
  if (!FillSlot(FontSlot(static_cast<uint32_t>(n)), picture, false)) return;
  // Fixed 8-pixel cells whose u depends on k % 16 alone, because the row is chosen at drawing
  // time: k = 65 gives u0 0.0625 and u1 0.125.
  for (int k = 0; k < 256; ++k) {
    GlyphMetrics& m = g_metrics[n][k];
    m.left = 0;
    m.width = 8;
    m.u0 = 8.0f * (k % 16) / 128.0f;
    m.u1 = m.u0 + 8.0f / 128.0f;
  }
}

// An empty name frees the slot, leaving the metrics and the current font alone. Otherwise the file
// is tried as BMP, then PNG, and must be at least 16 x 8 pixels; any failure sets
// kStatusNoSuchFile and rebuilds the built-in font there.
void LoadFont(const char* name, int32_t n) {
  OpenGLDizevide* r = Renderer();
  if (!r) return;
  ClearStatus();
  if (!name || !*name) {
    if (n >= 0 && n < kFontCount) r->sprites.Free(FontSlot(static_cast<uint32_t>(n)));
    return;
  }
  // The unsigned cast turns a negative n into a huge value, so one compare rejects both ends.
  if (static_cast<uint32_t>(n) < kFontCount) {
    g_current_font = static_cast<uint32_t>(n);
  } else {
    SetStatus(kStatusOutOfMemory);
  }
  // An index out of range loads into (and on failure rebuilds) the current
  // font, the only one the call can sensibly mean.
  const uint32_t font = g_current_font;
  std::string resolved;
  std::vector<uint8_t> bytes;
  ImageBuffer picture;
  const bool decoded =
      ResolvePictureName(name, &resolved) && ReadPictureFile(resolved.c_str(), &bytes) &&
      !bytes.empty() &&
      (DecodeBmp(bytes.data(), bytes.size(), r->font_colour_key, &picture) ||
       DecodePng(bytes.data(), bytes.size(), r->font_colour_key, &picture, resolved.c_str()));
  if (decoded && picture.width >= 16 && picture.height >= 8 &&
      FillSlot(FontSlot(font), picture, false)) {
    // Measured against the slot's texture width, so u0/u1 are coordinates in the uploaded texture.
    MeasureFont(picture, r->sprites[FontSlot(font)].texWidth, g_metrics[font]);
    return;
  }
  SetStatus(kStatusNoSuchFile);
  MakeDefaultFont(static_cast<int32_t>(font));
}

// Out of range keeps the current font and only sets the status.
void SetFont(int32_t n) {
  if (static_cast<uint32_t>(n) < kFontCount) {
    g_current_font = static_cast<uint32_t>(n);
  } else {
    SetStatus(kStatusOutOfMemory);
  }
}

int32_t CurrentFont() { return static_cast<int32_t>(g_current_font); }

void PrintText(const StrValue& text, double x, double y, int32_t proportional) {
  PrintTextAt(text, x, y, 0, proportional);
}

namespace {

// Text at depth z: queued with the 2D drawing when flat, else one strip at
// once; in the scene's state (in_scene) always one strip, leaving the 3D
// state as it is.
void PrintGlyphs(const StrValue& text, double x, double y, double z, int32_t proportional,
                 bool in_scene) {
  OpenGLDizevide* r = Renderer();
  const uint32_t n = text.Length();
  if (!r || n == 0) return;
  // Four vertices per byte, enough even when a 0 byte ends the text early.
  Reserve(static_cast<int32_t>(4 * n));
  g_glyph_corners.resize(4 * static_cast<size_t>(n));
  const int32_t slot = FontSlot(g_current_font);
  const SpriteSlot& s = r->sprites[slot];
  // Same grid shape as in MeasureFont.
  const bool tall = s.width < s.height;
  const int count = tall ? 256 : 128;
  const float ch = static_cast<float>(s.height / (tall ? 16 : 8));
  const float tr = s.vMax / (tall ? 16 : 8);
  const int last_row = tall ? 15 : 7;
  const GlyphMetrics* metrics = g_metrics[g_current_font];
  float px = static_cast<float>(std::ceil(x)), py = static_cast<float>(std::ceil(y));
  QuadCorner* c = g_glyph_corners.data();
  int32_t glyphs = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.Text());
  for (uint32_t i = 0; i < n; ++i) {
    // Bytes wrap into the font: in a 128-character font byte 200 draws character 72, and a byte
    // that wraps to 0 ends the text.
    const int k = bytes[i] % count;
    if (k == 0) break;
    // Texture rows count from the bottom: in an 8-row font 'A' (65, grid row 4) gets t_bottom = 3
    // * tr.
    const float t_bottom = tr * static_cast<float>(last_row - k / 16);
    const float t_top = t_bottom + tr;
    // Corners go bottom-left, top-left, bottom-right, top-right; y grows downwards, so the bottom
    // edge is py + ch.
    float ul, ur, advance;
    if (proportional) {
      ul = metrics[k].u0;
      ur = metrics[k].u1;
      advance = metrics[k].width;
    } else {
      ul = static_cast<float>(k % 16) * s.uMax / 16;
      ur = ul + s.uMax / 16;
      advance = static_cast<float>(s.width / 16);
    }
    *c++ = {px, py + ch, ul, t_bottom};
    *c++ = {px, py, ul, t_top};
    *c++ = {px + advance, py + ch, ur, t_bottom};
    *c++ = {px + advance, py, ur, t_top};
    ++glyphs;
    px += advance;
  }
  // Reached only when the first byte wraps to 0.
  if (glyphs == 0) return;
  if (z == 0 && !in_scene) {
    // Flat text joins the sprite queue: each glyph is one stretch of the
    // strip (the joins between glyphs have no area).
    QueueQuads(r->QuadStateFor(s.texture, GL_REPEAT, kFilterAsIs), g_glyph_corners.data(), glyphs,
               QuadSplit::kStrip);
    r->current_texture_slot = slot;
    return;
  }
  // At a depth of its own: one strip from the text vertex buffer, at once.
  const float zf = static_cast<float>(z);
  float* v = g_vertices.data();
  for (int32_t i = 0; i < glyphs * 4; ++i) {
    const QuadCorner& q = g_glyph_corners[i];
    // Five floats per vertex match the 20-byte stride, with the texture coordinates 3 floats in.
    const float vertex[5] = {q.x, q.y, zf, q.u, q.v};
    std::memcpy(v + i * 5, vertex, sizeof vertex);
  }
  if (in_scene) {
    BeginSceneDraw();
  } else {
    BeginDirectDraw();
  }
  BindSpriteSlot(slot);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 20, v);
  glTexCoordPointer(2, GL_FLOAT, 20, v + 3);
  // The client arrays are turned off again so later array draws do not read this buffer.
  glDrawArrays(GL_TRIANGLE_STRIP, 0, glyphs * 4);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace

void PrintTextAt(const StrValue& text, double x, double y, double z, int32_t proportional) {
  PrintGlyphs(text, x, y, z, proportional, false);
}

void PrintTextInScene(const StrValue& text, double x, double y, double z, int32_t proportional) {
  PrintGlyphs(text, x, y, z, proportional, true);
}

// Counts every byte. Proportional width sums the measured advances; a 128-character font has all
// 256 entries filled through mirroring.
int32_t TextWidth(const StrValue& text, int32_t proportional) {
  OpenGLDizevide* r = Renderer();
  if (!r) return 0;
  if (!proportional) {
    return static_cast<int32_t>(text.Length()) * (r->sprites[FontSlot(g_current_font)].width / 16);
  }
  const GlyphMetrics* metrics = g_metrics[g_current_font];
  int32_t width = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.Text());
  for (uint32_t i = 0; i < text.Length(); ++i) width += metrics[bytes[i]].width;
  return width;
}

// A 128 x 64 font gives 8 x 8 and a 128 x 256 one gives 8 x 16; both are 0 without a renderer.
void GetFontSize(int32_t* width, int32_t* height) {
  OpenGLDizevide* r = Renderer();
  *width = *height = 0;
  if (!r) return;
  const SpriteSlot& s = r->sprites[FontSlot(g_current_font)];
  *width = s.width / 16;
  *height = s.width < s.height ? s.height / 16 : s.height / 8;
}

void GetFontSize(double* width, double* height) {
  int32_t w = 0, h = 0;
  GetFontSize(&w, &h);
  *width = w;
  *height = h;
}

// Searches downwards from the highest number; a slot under 16 pixels wide has zero cell width and
// counts as free.
int32_t FindFreeFont() {
  OpenGLDizevide* r = Renderer();
  if (!r) return -1;
  for (int n = kFontCount - 1; n >= 0; --n) {
    if (r->sprites[FontSlot(static_cast<uint32_t>(n))].width / 16 == 0) return n;
  }
  return -1;
}

// The built-in font comes first so that font 0 exists even when no file resolves; a file that
// resolves but fails to load gets the built-in font rebuilt by LoadFont.
void LoadStartupFont() {
  MakeDefaultFont(0);
  static const char* const kNames[] = {"Media/smalfont.png", "Media/smalfont.bmp",
                                       "smalfont.png", "smalfont.bmp"};
  for (const char* name : kNames) {
    std::string resolved;
    if (ResolvePictureName(name, &resolved)) {
      LoadFont(name, 0);
      break;
    }
  }
  SetFont(0);
}

int32_t TextBufferCapacity() { return g_capacity; }

}  // namespace qbx
