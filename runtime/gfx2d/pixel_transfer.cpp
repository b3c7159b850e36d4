// Pixel transfer (see pixel_transfer.h). Reads go through one scratch
// buffer kept for the process, so a grab every frame does not allocate.
// The transfer format follows the BGRA flag of the renderer, and the probe
// of the key colour is read in that same format, so the comparison never
// mixes byte orders.
#include "gfx2d/pixel_transfer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/status.h"
#include "gfx2d/draw_queue.h"
#include "gfx2d/framebuffer.h"
#include "gfx2d/image/image_encode.h"
#include "gfx2d/orientation.h"
#include "gfx2d/renderer.h"
#include "gfx2d/sprite_slots.h"

namespace qbx {
namespace {

std::vector<uint8_t> g_scratch;  // ScratchPixels
int g_window_alpha_bits = -1;

// What reads see: the bound screen (upright, its sprite's size) or the
// window (physical size, turned by the orientation).
struct Target {
  bool screen;
  int w, h, o;
};

Target CurrentTarget(OpenGLDizevide& r) {
  if (const OffscreenScreen* s = r.BoundScreen()) {
    const SpriteSlot& slot = r.sprites[s->slot];
    return {true, slot.width, slot.height, 0};
  }
  return {false, r.width, r.height, r.orientation};
}

bool TargetHasAlpha(const Target& t) {
  if (t.screen) return true;  // screens draw into RGBA8 textures
  if (g_window_alpha_bits < 0) {
    GLint bits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &bits);
    g_window_alpha_bits = bits;
  }
  return g_window_alpha_bits > 0;
}

GLenum TransferFormat(const OpenGLDizevide& r) { return r.bgra ? GL_BGRA : GL_RGBA; }

uint8_t* Scratch(size_t bytes) {
  if (g_scratch.size() < bytes) {
    try {
      g_scratch.resize(bytes);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return g_scratch.data();
}

// Reads the physical rectangle (top-down coordinates) into buf, bottom row
// first; the parts outside the target stay zero.
void ReadRect(const Target& t, Rect p, GLenum format, uint8_t* buf) {
  std::memset(buf, 0, static_cast<size_t>(p.w) * p.h * 4);
  const int x0 = std::max(p.x, 0), y0 = std::max(p.y, 0);
  const int x1 = std::min(p.x + p.w, t.w), y1 = std::min(p.y + p.h, t.h);
  if (x1 <= x0 || y1 <= y0) return;
  const size_t row = static_cast<size_t>(p.y + p.h - y1);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, p.w);
  glReadPixels(x0, t.h - y1, x1 - x0, y1 - y0, format, GL_UNSIGNED_BYTE,
               buf + (row * p.w + static_cast<size_t>(x0 - p.x)) * 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

// How the colour key comes out of the target: written into one pixel with
// every test and blend off, read back, and the old pixel put back.
void ProbeKey(const OpenGLDizevide& r, const Target& t, GLenum format, uint8_t out[4]) {
  const int px = std::min(4, t.w - 1), py = t.h - 1 - std::min(4, t.h - 1);
  const int key = r.colour_key;
  uint8_t old[4] = {};
  glReadPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, old);
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_DITHER);
  glViewport(px, py, 1, 1);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  auto plot = [](uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    glColor4ub(red, green, blue, alpha);
    glBegin(GL_POINTS);
    glVertex2f(0, 0);
    glEnd();
  };
  plot(key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF, 0);
  glReadPixels(px, py, 1, 1, format, GL_UNSIGNED_BYTE, out);
  plot(old[0], old[1], old[2], old[3]);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
  glViewport(vp[0], vp[1], vp[2], vp[3]);
}

void NewTexture(OpenGLDizevide& r, GLuint* name) {
  glGenTextures(1, name);
  glBindTexture(GL_TEXTURE_2D, *name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  r.state_cache.NoteTextureParams(*name, GL_REPEAT, GL_LINEAR, GL_LINEAR);
}

int32_t PowerOfTwoFrom16(int32_t n) {
  int32_t size = 16;
  while (size < n) size *= 2;
  return size;
}

}  // namespace

int32_t GrabSprite(int32_t slot, int32_t x, int32_t y, int32_t w, int32_t h) {
  OpenGLDizevide* r = Renderer();
  if (!r) return 0;
  if (slot < 0 || slot > kLastProgramSlot) {
    SetStatus(kStatusOutOfMemory);
    return 0;
  }
  // Reads what is drawn so far into a texture queued quads may use.
  BeginDirectDraw();
  NotePictureChange();
  SpriteSlot& s = r->sprites[slot];
  s.frameWidth = 0;
  s.frameHeight = 0;
  r->sprites.Mask(slot).reset();
  if (w == 0 || h == 0) {
    r->sprites.Free(slot);
    return 1;
  }
  const int32_t max_size = r->max_texture_size > 0 ? r->max_texture_size : 1024;
  if (w < 0 || h < 0 || PowerOfTwoFrom16(w) > max_size || PowerOfTwoFrom16(h) > max_size) {
    r->sprites.Free(slot);
    SetStatus(kStatusOutOfBounds);
    return 0;
  }
  const int32_t tw = PowerOfTwoFrom16(w), th = PowerOfTwoFrom16(h);
  const Target t = CurrentTarget(*r);
  const GLenum format = TransferFormat(*r);
  const Rect p = LogicalRectToPhysical(t.o, t.w, t.h, Rect{x, y, w, h});
  const size_t texture_bytes = static_cast<size_t>(tw) * th * 4;
  const size_t read_bytes = static_cast<size_t>(p.w) * p.h * 4;
  uint8_t* scratch = Scratch(texture_bytes + read_bytes);
  if (!scratch) {
    r->sprites.Free(slot);
    SetStatus(kStatusOutOfMemory);
    return 0;
  }
  uint8_t* packed = scratch;
  uint8_t* read = scratch + texture_bytes;

  // A mipmapped copy would still show the slot's earlier picture.
  r->state_cache.DeleteTexture(&s.mipTexture);
  const bool reuse = s.texture && s.texWidth == tw && s.texHeight == th;
  if (reuse) {
    glBindTexture(GL_TEXTURE_2D, s.texture);
  } else {
    r->state_cache.DeleteTexture(&s.texture);
    NewTexture(*r, &s.texture);
  }
  s.texWidth = static_cast<int16_t>(tw);
  s.texHeight = static_cast<int16_t>(th);
  s.width = static_cast<int16_t>(w);
  s.height = static_cast<int16_t>(h);
  s.uMax = static_cast<float>(w) / tw;
  s.vMax = static_cast<float>(h) / th;

  const bool alpha = TargetHasAlpha(t);
  const bool inside = x >= 0 && y >= 0 && x + w <= t.w && y + h <= t.h;
  if (alpha && t.o == 0 && inside) {
    if (!reuse) {
      std::memset(packed, 0, texture_bytes);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, packed);
    }
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, t.h - y - h, w, h);
  } else {
    ReadRect(t, p, format, read);
    if (!alpha && r->colour_key != -1) {
      uint8_t key[4];
      ProbeKey(*r, t, format, key);
      for (size_t i = 0; i < read_bytes; i += 4) {
        if (read[i] == key[0] && read[i + 1] == key[1] && read[i + 2] == key[2]) read[i + 3] = 0;
      }
    }
    // Texel (i, j) of the sprite, j counted from its bottom row, is the
    // logical pixel (x + i, y + h - 1 - j); its place in the read buffer is
    // an affine function of (i, j), so three points give it.
    auto index = [&](int i, int j) {
      const Point q = LogicalToPhysical(t.o, t.w, t.h, Point{x + i, y + h - 1 - j});
      return static_cast<long>(p.y + p.h - 1 - q.y) * p.w + (q.x - p.x);
    };
    const long base = index(0, 0), di = index(1, 0) - base, dj = index(0, 1) - base;
    std::memset(packed, 0, texture_bytes);
    for (int j = 0; j < h; ++j) {
      uint32_t* out = reinterpret_cast<uint32_t*>(packed) + static_cast<size_t>(j) * tw;
      const uint32_t* in = reinterpret_cast<const uint32_t*>(read);
      long at = base + j * dj;
      if (di == 1) {
        std::memcpy(out, in + at, static_cast<size_t>(w) * 4);
      } else {
        for (int i = 0; i < w; ++i, at += di) out[i] = in[at];
      }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, format, GL_UNSIGNED_BYTE, packed);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  r->current_texture_slot = -1;
  return 1;
}

int32_t GetPixel(int32_t x, int32_t y) {
  OpenGLDizevide* r = Renderer();
  if (!r) return 0;
  BeginDirectDraw();
  const Target t = CurrentTarget(*r);
  const Point p = LogicalToPhysical(t.o, t.w, t.h, Point{x, y});
  if (p.x < 0 || p.y < 0 || p.x >= t.w || p.y >= t.h) return 0;
  uint8_t px[4] = {};
  const GLenum format = TransferFormat(*r);
  glReadPixels(p.x, t.h - p.y - 1, 1, 1, format, GL_UNSIGNED_BYTE, px);
  const int red = format == GL_BGRA ? px[2] : px[0];
  const int blue = format == GL_BGRA ? px[0] : px[2];
  return red + px[1] * 256 + blue * 65536;
}

bool ReadSpritePixels(int32_t slot, ImageBuffer* image) {
  OpenGLDizevide* r = Renderer();
  if (!r || !SpriteTable::Valid(slot)) return false;
  const SpriteSlot& s = r->sprites[slot];
  if (s.width <= 0 || s.height <= 0 || !s.texture) return false;
  if (!image->Allocate(s.width, s.height)) return false;
  // Queued quads may be drawing into it (an offscreen screen).
  BeginDirectDraw();
  const size_t row_bytes = static_cast<size_t>(s.width) * 4;
  bool read = false;
  if (Framebuffers()) {
    OffscreenScreen temp;
    if (CreateFramebuffer(&temp, s.texWidth, s.texHeight, s.texture, false)) {
      BindScreenFramebuffer(&temp);
      glPixelStorei(GL_PACK_ALIGNMENT, 4);
      glPixelStorei(GL_PACK_ROW_LENGTH, 0);
      glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, image->pixels);
      EndScreenFramebuffer(&temp);
      ReleaseFramebuffer(&temp);
      read = true;
    }
  }
  if (!read) {
    // Without framebuffers the texture itself is read, whole.
    uint8_t* all = Scratch(static_cast<size_t>(s.texWidth) * s.texHeight * 4);
    if (!all) return false;
    glBindTexture(GL_TEXTURE_2D, s.texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, all);
    glBindTexture(GL_TEXTURE_2D, 0);
    r->current_texture_slot = -1;
    for (int y = 0; y < s.height; ++y) {
      std::memcpy(image->pixels + y * row_bytes, all + static_cast<size_t>(y) * s.texWidth * 4,
                  row_bytes);
    }
  }
  // Textures hold the bottom row first.
  std::vector<uint8_t> swap(row_bytes);
  for (int y = 0; y < s.height / 2; ++y) {
    uint8_t* a = image->Row(y);
    uint8_t* b = image->Row(s.height - 1 - y);
    std::memcpy(swap.data(), a, row_bytes);
    std::memcpy(a, b, row_bytes);
    std::memcpy(b, swap.data(), row_bytes);
  }
  return true;
}

bool SpriteToArray(int32_t slot, ValueArray<int32_t>& pixels) {
  if (!SpriteTable::Valid(slot)) {
    SetStatus(kStatusOutOfMemory);
    return false;
  }
  ImageBuffer image;
  if (!ReadSpritePixels(slot, &image)) return false;
  const int32_t count = image.width * image.height;
  DimArray(pixels, count);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* p = image.pixels + static_cast<size_t>(i) * 4;
    pixels[i] = static_cast<int32_t>(uint32_t{p[0]} | (uint32_t{p[1]} << 8) |
                                     (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24));
  }
  return true;
}

bool SaveSprite(const char* name, int32_t slot) {
  ClearStatus();
  ImageBuffer image;
  if (!ReadSpritePixels(slot, &image) || !SaveImage(name, image)) {
    SetStatus(kStatusNoSuchFile);
    return false;
  }
  return true;
}

bool SaveScreenshot(const char* name) {
  ClearStatus();
  OpenGLDizevide* r = Renderer();
  const int32_t slot = FindFreeSprite();
  if (!r || slot < 0) {
    SetStatus(kStatusNoSuchFile);
    return false;
  }
  const Target t = CurrentTarget(*r);
  const bool turned = !t.screen && (t.o & 1);
  ImageBuffer image;
  bool ok = GrabSprite(slot, 0, 0, turned ? t.h : t.w, turned ? t.w : t.h) == 1 &&
            ReadSpritePixels(slot, &image);
  r->sprites.Free(slot);
  if (ok) {
    // The window's alpha is not part of what the player sees.
    for (size_t i = 3; i < static_cast<size_t>(image.width) * image.height * 4; i += 4) {
      image.pixels[i] = 255;
    }
    ok = SaveImage(name, image);
  }
  if (!ok) SetStatus(kStatusNoSuchFile);
  return ok;
}

}  // namespace qbx
