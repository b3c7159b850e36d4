// Sprite drawing (see sprite_draw.h). Textures hold pictures bottom row
// first (texture.cpp), so a picture's top edge is at t = vMax.
#include "gfx2d/sprite_draw.h"

#include <GL/gl.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "gfx2d/draw_queue.h"
#include "gfx2d/renderer.h"
#include "gfx2d/sprite_slots.h"

namespace qbx {
namespace {

// The one polygon list: BeginPolygon starts it, PolygonVertex and PolygonSplit extend it, and
// EndPolygon draws it. EndPolygon leaves the list intact; only the next BeginPolygon sets count
// back to 0. A slot of -1 means an untextured list, and mode indexes EndPolygon's table of fan,
// triangles and strip.
struct PolygonBuffer {
  std::unique_ptr<PolygonVertexData[]> vertices;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t slot = -1;
  float inv_tex_width = 0;
  float inv_tex_height = 0;
  int32_t mode = 0;
  // Set once any vertex has a colour other than white; EndPolygon then feeds GL the colour array.
  bool vertex_colours = false;
  // Set by PolygonSplit, so that the next vertex is appended twice to close the bridge between two
  // strips.
  bool split_pending = false;
};
PolygonBuffer g_polygon;

// The slot's record, or null when there is nothing to draw: no renderer, a
// number outside the table or a free slot.
SpriteSlot* DrawableSlot(int32_t slot) {
  OpenGLDizevide* r = Renderer();
  if (!r || !SpriteTable::Valid(slot)) return nullptr;
  SpriteSlot* s = &r->sprites[slot];
  // Free writes width and height 0, so every draw from a freed slot ends here.
  return s->width > 0 && s->height > 0 ? s : nullptr;
}

// True when an axis-aligned rectangle (corners in either order) lies wholly
// outside the current viewport, where drawing it could not change a pixel.
// Grids drawn without culling of their own (a level editor's whole map)
// then cost one comparison per off-screen tile instead of a GL draw.
bool OutsideView(float x0, float y0, float x1, float y1) {
  const OpenGLDizevide* r = Renderer();
  const float w = static_cast<float>(r->viewport[2]), h = static_cast<float>(r->viewport[3]);
  // Touching an edge counts as outside: a 32-pixel sprite at x = -32 has its right edge at 0 and
  // covers no pixel column. Callers reach this only after DrawableSlot has found a renderer, so r
  // is not checked.
  return std::max(x0, x1) <= 0 || std::min(x0, x1) >= w || std::max(y0, y1) <= 0 ||
         std::min(y0, y1) >= h;
}

GLint Filter() { return Renderer()->smooth_filter ? GL_LINEAR : GL_NEAREST; }

// Queues a quad of the slot's picture. Every sprite quad is clamped: the
// corners cover the picture exactly, and stretched or turned edges then do
// not pick up texels from the opposite side.
void QueueSpriteQuad(int32_t slot, const SpriteSlot& s, const QuadCorner corners[4],
                     QuadSplit split) {
  OpenGLDizevide* r = Renderer();
  // Each sprite quad is clamped and filtered as Filter() says at queue time, so a SetFiltering
  // change affects the next quad. The slot is then recorded as current, as BindSpriteSlot does for
  // direct drawing.
  QueueQuad(r->QuadStateFor(s.texture, GL_CLAMP_TO_EDGE, Filter()), corners, split);
  r->current_texture_slot = slot;
}

// The quad GL makes of four immediate-mode vertices with integer corners,
// listed from the top right counter-clockwise; u0/u1 left/right, t0/t1
// top/bottom.
void QueueIntegerQuad(int32_t slot, const SpriteSlot& s, int32_t x, int32_t y, int32_t w,
                      int32_t h, float u0, float u1, float t_top, float t_bottom) {
  const float left = static_cast<float>(x), right = static_cast<float>(x + w);
  const float top = static_cast<float>(y), bottom = static_cast<float>(y + h);
  // DrawSprite passes t_top = vMax and t_bottom = 0 because rows are stored bottom first. A 40 x
  // 20 picture in a 64 x 32 texture maps its top screen edge to t = 0.625 and its bottom edge to
  // 0.
  const QuadCorner c[4] = {{right, top, u1, t_top},
                           {left, top, u0, t_top},
                           {left, bottom, u0, t_bottom},
                           {right, bottom, u1, t_bottom}};
  QueueSpriteQuad(slot, s, c, QuadSplit::kQuad);
}

// True when a quad with these corners lies wholly outside the viewport.
bool CornersOutsideView(const QuadCorner c[4]) {
  // Only the corners' bounding box is tested, so a turned quad whose box touches the view is
  // queued even when the quad itself misses it.
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  return OutsideView(x0, y0, x1, y1);
}

struct FrameRect {
  float u_left, u_right, t_bottom, t_top;
};

// The frame's texture rectangle; false when the slot has no frame size.
bool FrameTexture(const SpriteSlot& s, int32_t frame, FrameRect* out) {
  const int32_t fw = s.frameWidth, fh = s.frameHeight;
  if (fw <= 0 || fh <= 0) return false;
  // Frames per row, truncated: a 100-pixel sheet of 32-pixel frames has 3 columns, and frame 4 is
  // row 1, column 1. A frame wider than the sheet gives 0 columns, and then every frame lies in
  // the first row at column = frame.
  const int32_t columns = s.width / fw;
  int32_t row = 0, column = frame;
  if (columns != 0) {
    row = frame / columns;
    column = frame % columns;
  }
  out->u_left = static_cast<float>(column * fw) / s.texWidth;
  out->u_right = out->u_left + static_cast<float>(fw) / s.texWidth;
  // Rows are counted from the picture's top but stored bottom first, so row r's bottom edge is
  // height - fh * (r + 1). With height and texHeight both 64, row 1 of 32-pixel frames spans t = 0
  // to 0.5.
  out->t_bottom = static_cast<float>(s.height - fh * (row + 1)) / s.texHeight;
  out->t_top = out->t_bottom + static_cast<float>(fh) / s.texHeight;
  return true;
}

void GrowPolygon(int32_t needed) {
  // The buffer grows once needed reaches capacity, so one slot is always spare after the call.
  if (needed < g_polygon.capacity) return;
  // The new capacity is at least 512, or else the next multiple of 128 above needed: 512 gives
  // 640, and 700 gives 768.
  const int32_t capacity = needed < 512 ? 512 : 128 * (needed / 128 + 1);
  auto grown = std::make_unique<PolygonVertexData[]>(capacity);
  if (g_polygon.count > 0) {
    std::memcpy(grown.get(), g_polygon.vertices.get(), sizeof(PolygonVertexData) * g_polygon.count);
  }
  g_polygon.vertices = std::move(grown);
  g_polygon.capacity = capacity;
}

void AppendVertex(const PolygonVertexData& v) {
  GrowPolygon(g_polygon.count + 1);
  g_polygon.vertices[g_polygon.count++] = v;
}

}  // namespace

void BindSpriteSlot(int32_t slot) {
  OpenGLDizevide* r = Renderer();
  if (!r) return;
  GLStateCache& gl = r->state_cache;
  // Unit 1 is turned off first, which leaves unit 0 active for the bind below.
  gl.SecondUnitOff();
  if (slot < 0 || !SpriteTable::Valid(slot)) {
    gl.Disable(GL_TEXTURE_2D);
    r->current_texture_slot = -1;
    return;
  }
  const GLuint texture = r->sprites[slot].texture;
  glBindTexture(GL_TEXTURE_2D, texture);
  gl.Enable(GL_TEXTURE_2D);
  // Wrapping is used because polygon texture coordinates may pass 1. The filters are left as they
  // stand; EndPolygon sets them itself.
  gl.TextureParams(texture, GL_REPEAT, kFilterAsIs);
  r->current_texture_slot = slot;
}

void DrawSprite(int32_t slot, int32_t x, int32_t y) {
  SpriteSlot* s = DrawableSlot(slot);
  if (!s) return;
  if (OutsideView(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + s->width),
                  static_cast<float>(y + s->height)))
    return;
  QueueIntegerQuad(slot, *s, x, y, s->width, s->height, 0, s->uMax, s->vMax, 0);
}

void StretchSprite(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h) {
  SpriteSlot* s = DrawableSlot(slot);
  if (!s) return;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  if (OutsideView(fx, fy, fx + fw, fy + fh)) return;
  // The corners run from the bottom left, clockwise on screen. A negative w or h swaps the sides
  // and mirrors the picture; OutsideView takes the corners in either order.
  const QuadCorner c[4] = {{fx, fy + fh, 0, 0},
                           {fx + fw, fy + fh, s->uMax, 0},
                           {fx + fw, fy, s->uMax, s->vMax},
                           {fx, fy, 0, s->vMax}};
  QueueSpriteQuad(slot, *s, c, QuadSplit::kFan);
}

void DrawSpriteZoom(int32_t slot, double x, double y, double zoom_x, double zoom_y) {
  SpriteSlot* s = DrawableSlot(slot);
  if (!s) return;
  const float zx = static_cast<float>(zoom_x), zy = static_cast<float>(zoom_y);
  const float w = s->width, h = s->height;
  // Zooms about the picture's centre. With width 40 and zoom_x 2 the drawn width is 80, and x
  // moves left by (80 - 40) / 2 = 20. The casts cut positions and sizes toward zero.
  StretchSprite(slot, static_cast<int32_t>(static_cast<float>(x) - (zx * w - w) * 0.5f),
                static_cast<int32_t>(static_cast<float>(y) - (zy * h - h) * 0.5f),
                static_cast<int32_t>(zx * w), static_cast<int32_t>(zy * h));
}

void DrawSpriteRotated(int32_t slot, double x, double y, double angle) {
  DrawSpriteRotZoom(slot, x, y, angle, 1.0);
}

void DrawSpriteRotZoom(int32_t slot, double x, double y, double angle, double zoom) {
  SpriteSlot* s = DrawableSlot(slot);
  if (!s) return;
  const float z = static_cast<float>(zoom);
  const float hw = z * s->width * 0.5f, hh = z * s->height * 0.5f;
  // Half a texel in from each edge, so the turned picture's border does not
  // sample the padding.
  const float u_lo = 0.5f / s->texWidth, u_hi = (s->width - 0.5f) / s->texWidth;
  const float t_lo = 0.5f / s->texHeight, t_hi = (s->height - 0.5f) / s->texHeight;
  // Turned clockwise in GL's y-up terms (counter-clockwise on screen) about
  // the centre of the unscaled picture, with the sine and cosine taken as a
  // GL rotation matrix takes them.
  const float degrees = static_cast<float>(angle);
  const float rad = static_cast<float>(degrees * M_PI / 180.0);
  const float c = std::cos(rad), sn = std::sin(rad);
  // The centre uses integer halves of the unscaled size (width 41 gives 20), so zooming grows the
  // picture about a fixed point.
  const float cx = static_cast<float>(x) + s->width / 2, cy = static_cast<float>(y) + s->height / 2;
  auto corner = [&](float dx, float dy, float u, float t) {
    // At 90 degrees c = 0 and sn = 1, so an offset (dx, dy) lands at (cx + dy, cy - dx).
    return QuadCorner{cx + (c * dx + sn * dy), cy + (-sn * dx + c * dy), u, t};
  };
  // The first corner, left of and below the centre on screen, takes t_lo. That is next to the
  // picture's bottom row, because textures store the bottom row first.
  const QuadCorner q[4] = {corner(-hw, hh, u_lo, t_lo), corner(hw, hh, u_hi, t_lo),
                           corner(hw, -hh, u_hi, t_hi), corner(-hw, -hh, u_lo, t_hi)};
  if (CornersOutsideView(q)) return;
  QueueSpriteQuad(slot, *s, q, QuadSplit::kFan);
}

void SetAnimFrameSize(int32_t slot, int32_t frame_width, int32_t frame_height) {
  SpriteSlot* s = DrawableSlot(slot);
  if (!s) return;
  s->frameWidth = static_cast<int16_t>(frame_width);
  s->frameHeight = static_cast<int16_t>(frame_height);
}

void LoadAnim(const char* name, int32_t slot, int32_t frame_width, int32_t frame_height) {
  // The picture is loaded first because SetAnimFrameSize refuses a free slot; a size set before
  // the load would be dropped.
  LoadSprite(name, slot);
  SetAnimFrameSize(slot, frame_width, frame_height);
}

void DrawAnim(int32_t slot, int32_t frame, int32_t x, int32_t y) {
  SpriteSlot* s = DrawableSlot(slot);
  FrameRect f;
  if (!s || !FrameTexture(*s, frame, &f)) return;
  // Culling uses the frame's size, not the whole sheet's.
  if (OutsideView(static_cast<float>(x), static_cast<float>(y),
                  static_cast<float>(x + s->frameWidth), static_cast<float>(y + s->frameHeight)))
    return;
  QueueIntegerQuad(slot, *s, x, y, s->frameWidth, s->frameHeight, f.u_left, f.u_right, f.t_top,
                   f.t_bottom);
}

void StretchAnim(int32_t slot, int32_t frame, int32_t x, int32_t y, int32_t w, int32_t h) {
  SpriteSlot* s = DrawableSlot(slot);
  FrameRect f;
  if (!s || !FrameTexture(*s, frame, &f)) return;
  // The right and bottom edges reach a tenth of a pixel further so that
  // stretched frames laid side by side leave no gaps.
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  const float r = fx + w + 0.1f, b = fy + h + 0.1f;
  const QuadCorner c[4] = {{fx, fy, f.u_left, f.t_top},
                           {fx, b, f.u_left, f.t_bottom},
                           {r, b, f.u_right, f.t_bottom},
                           {r, fy, f.u_right, f.t_top}};
  if (CornersOutsideView(c)) return;
  QueueSpriteQuad(slot, *s, c, QuadSplit::kFan);
}

void DrawAnimRotZoom(int32_t slot, int32_t frame, double x, double y, double angle, double zoom) {
  SpriteSlot* s = DrawableSlot(slot);
  FrameRect f;
  if (!s || !FrameTexture(*s, frame, &f)) return;
  // Half a texel in from the frame's own edges, so that a turned frame does not sample the
  // neighbouring frames of the sheet.
  const float ul = f.u_left + 0.5f / s->texWidth, ur = f.u_right - 0.5f / s->texWidth;
  const float tb = f.t_bottom + 0.5f / s->texHeight, tt = f.t_top - 0.5f / s->texHeight;
  const float rad = static_cast<float>(angle) * 0.017453292f;
  const float c = std::cos(rad), sn = std::sin(rad);
  const float z = static_cast<float>(zoom);
  const float hw = s->frameWidth * z * 0.5f, hh = s->frameHeight * z * 0.5f;
  const float cx = static_cast<float>(x) + s->frameWidth / 2;
  const float cy = static_cast<float>(y) + s->frameHeight / 2;
  auto corner = [&](float dx, float dy, float u, float t) {
    return QuadCorner{cx + c * dx + sn * dy, cy - sn * dx + c * dy, u, t};
  };
  // Same rotation and centre rule as DrawSpriteRotZoom. The corner above and left of the centre on
  // screen takes the frame's top, tt.
  const QuadCorner q[4] = {corner(-hw, -hh, ul, tt), corner(-hw, hh, ul, tb),
                           corner(hw, hh, ur, tb), corner(hw, -hh, ur, tt)};
  if (CornersOutsideView(q)) return;
  QueueSpriteQuad(slot, *s, q, QuadSplit::kFan);
}

void BeginPolygon(int32_t slot, int32_t mode) {
  SpriteSlot* s = nullptr;
  // A negative slot, or one that is free or out of range, makes the list untextured.
  if (slot >= 0) s = DrawableSlot(slot);
  g_polygon.count = 0;
  // After any BeginPolygon the buffer has room for at least 512 vertices.
  GrowPolygon(3);
  g_polygon.vertex_colours = false;
  g_polygon.split_pending = false;
  g_polygon.mode = mode;
  g_polygon.slot = s ? slot : -1;
  if (s) {
    g_polygon.inv_tex_width = 1.0f / s->texWidth;
    g_polygon.inv_tex_height = 1.0f / s->texHeight;
  }
}

void PolygonVertex(double x, double y, double tx, double ty, int32_t colour) {
  OpenGLDizevide* r = Renderer();
  PolygonVertexData v{static_cast<float>(x), static_cast<float>(y), 0, 0, 255, 255, 255, 255};
  if (g_polygon.slot >= 0 && r) {
    v.u = static_cast<float>(tx) * g_polygon.inv_tex_width;
    // Picture y runs down from the top, but texture rows are stored bottom first. With height and
    // texHeight both 64, ty 0 gives v = 1 and ty 64 gives v = 0.
    v.v = (r->sprites[g_polygon.slot].height - static_cast<float>(ty)) * g_polygon.inv_tex_height;
  }
  // White (0xFFFFFF) keeps the vertex white and does not switch on the colour array. Red is the
  // low byte and blue is bits 16 to 23.
  if (colour != 0xFFFFFF) {
    g_polygon.vertex_colours = true;
    v.r = colour & 0xFF;
    v.g = (colour >> 8) & 0xFF;
    v.b = (colour >> 16) & 0xFF;
  }
  const float alpha = r ? r->current_alpha : 1.0f;
  // A vertex in the colour key's colour is made fully transparent. Any other vertex takes its
  // alpha from SetAlphaMode, truncated, so 0.5 gives 127.
  if (r && colour == r->colour_key) {
    v.a = 0;
  } else {
    v.a = alpha == 1.0f ? 255 : static_cast<uint8_t>(alpha * 255);
  }
  AppendVertex(v);
  // After PolygonSplit the vertex goes in twice. Strip A B C, then a split, then D E gives A B C C
  // D D E, whose joining triangles have no area.
  if (g_polygon.split_pending) {
    AppendVertex(v);
    g_polygon.split_pending = false;
  }
}

void PolygonSplit() {
  // An empty list has nothing to repeat, and a second split before the next vertex adds no further
  // copy.
  if (g_polygon.count == 0 || g_polygon.split_pending) return;
  const PolygonVertexData last = g_polygon.vertices[g_polygon.count - 1];
  AppendVertex(last);
  g_polygon.split_pending = true;
}

void EndPolygon() {
  OpenGLDizevide* r = Renderer();
  if (!r || g_polygon.count == 0) return;
  static const GLenum kModes[] = {GL_TRIANGLE_FAN, GL_TRIANGLES, GL_TRIANGLE_STRIP};
  // A mode other than 0, 1 or 2 draws nothing, and the list is kept.
  if (g_polygon.mode < 0 || g_polygon.mode > 2) return;
  BeginDirectDraw();
  BindSpriteSlot(g_polygon.slot);
  GLStateCache& gl = r->state_cache;
  const char* base = reinterpret_cast<const char*>(g_polygon.vertices.get());
  // The vertices form one interleaved array of 20 bytes each: x and y at byte 0, u and v at byte
  // 8, and the four colour bytes at byte 16.
  const GLsizei stride = sizeof(PolygonVertexData);
  glVertexPointer(2, GL_FLOAT, stride, base);
  glEnableClientState(GL_VERTEX_ARRAY);
  if (g_polygon.slot >= 0) {
    glTexCoordPointer(2, GL_FLOAT, stride, base + 8);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.TextureParams(r->sprites[g_polygon.slot].texture, GL_REPEAT, Filter());
  }
  // An alpha below 1 travels in the vertex colours, so the colour array is needed even for white
  // vertices. The flag stays set, so drawing the same list again keeps using the array.
  const bool colours = g_polygon.vertex_colours || r->current_alpha != 1.0f;
  if (colours) {
    g_polygon.vertex_colours = true;
    gl.Enable(GL_DITHER);
    glShadeModel(GL_SMOOTH);
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + 16);
    glEnableClientState(GL_COLOR_ARRAY);
  }
  glDrawArrays(kModes[g_polygon.mode], 0, g_polygon.count);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  if (colours) {
    // The colour array leaves the current colour undefined.
    gl.ForgetColour();
    // Puts back white at the current alpha as the colour the cache knows.
    gl.Colour(1, 1, 1, r->current_alpha);
    glDisableClientState(GL_COLOR_ARRAY);
    glShadeModel(GL_FLAT);
    gl.Disable(GL_DITHER);
  }
}

void SetAlphaMode(double value) {
  OpenGLDizevide* r = Renderer();
  if (!r) return;
  const float v = static_cast<float>(value);
  // For example, -0.5 gives translucent blending at alpha 0.5, 2 gives additive blending at alpha
  // 1, and 0 turns blending off with alpha 1.
  r->blending = v != 0;
  r->additive = v > 0;
  r->current_alpha = v == 0 || std::fabs(v) > 1.0f ? 1.0f : std::fabs(v);
  r->ApplyDrawState();
}

void SetAlphaTest(double ref) {
  OpenGLDizevide* r = Renderer();
  if (!r) return;
  r->alpha_reference = static_cast<float>(ref);
  // A ref of 1 or more turns the GL test off, but the value is still stored in alpha_reference.
  r->state_cache.AlphaTest(r->alpha_reference);
}

int32_t PolygonVertexCount() { return g_polygon.count; }
int32_t PolygonCapacity() { return g_polygon.capacity; }
// PolygonVertices is null until the list first grows.
const PolygonVertexData* PolygonVertices() { return g_polygon.vertices.get(); }

}  // namespace qbx
