// Collision tests (see collision.h). Masks are the texture's alpha channel,
// rows bottom-up like the texture itself.
#include "gfx2d/collision.h"

#include <GL/gl.h>

#include <algorithm>
#include <new>

#include "gfx2d/draw_queue.h"
#include "gfx2d/renderer.h"
#include "gfx2d/sprite_draw.h"
#include "gfx2d/sprite_slots.h"

namespace qbx {
namespace {

// What one side of a test needs: the mask and where the tested rectangle
// of the picture lies on screen.
struct Side {
  const uint8_t* mask;
  int64_t mask_size;
  int32_t tex_width;
  int32_t height;      // picture height, for the bottom-up rows
  int32_t origin_x;    // screen position of the picture's top-left pixel
  int32_t origin_y;
  int32_t left, top, right, bottom;  // the tested rectangle on screen

  // Lookups outside the mask (a frame reaching past its sheet) are empty.
  bool Solid(int32_t px, int32_t py) const {
    const int64_t row = int64_t{height} - 1 - (py - origin_y);
    const int64_t column = px - origin_x;
    if (row < 0 || column < 0 || column >= tex_width) return false;
    const int64_t index = row * tex_width + column;
    return index < mask_size && mask[index] != 0;
  }
};

const uint8_t* MaskOf(int32_t slot, int64_t* size) {
  OpenGLDizevide* r = Renderer();
  SpriteSlot& s = r->sprites[slot];
  std::unique_ptr<uint8_t[]>& mask = r->sprites.Mask(slot);
  GLint w = s.texWidth, h = s.texHeight;
  if (!mask) {
    // Quads still queued may be drawing into it (an offscreen screen).
    SendPendingDraws();
    BindSpriteSlot(slot);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    if (w != s.texWidth || h != s.texHeight) return nullptr;
    mask.reset(new (std::nothrow) uint8_t[std::max<int64_t>(int64_t{w} * h, 64)]);
    if (!mask) return nullptr;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, mask.get());
  }
  *size = int64_t{w} * h;
  return mask.get();
}

// Fills a side for the given frame (-1: the whole picture); false when the
// slot cannot take part.
bool MakeSide(int32_t slot, int32_t frame, int32_t x, int32_t y, Side* side) {
  OpenGLDizevide* r = Renderer();
  if (!r || !SpriteTable::Valid(slot)) return false;
  const SpriteSlot& s = r->sprites[slot];
  if (s.width <= 0 || s.height <= 0 || !s.texture) return false;
  int32_t fx = 0, fy = 0, w = s.width, h = s.height;
  if (frame >= 0 && s.frameWidth > 0) {
    const int32_t columns = std::max(1, s.width / s.frameWidth);
    fx = s.frameWidth * (frame % columns);
    fy = s.frameHeight * (frame / columns);
    w = s.frameWidth;
    h = s.frameHeight;
  }
  side->mask = MaskOf(slot, &side->mask_size);
  if (!side->mask) return false;
  side->tex_width = s.texWidth;
  side->height = s.height;
  side->origin_x = x - fx;
  side->origin_y = y - fy;
  side->left = x;
  side->top = y;
  side->right = x + w;
  side->bottom = y + h;
  return true;
}

int32_t Collide(const Side& a, const Side& b) {
  const int32_t left = std::max(a.left, b.left), right = std::min(a.right, b.right);
  const int32_t top = std::max(a.top, b.top), bottom = std::min(a.bottom, b.bottom);
  if (right <= left || bottom <= top) return 0;
  auto hit = [&](int32_t px, int32_t py) { return a.Solid(px, py) && b.Solid(px, py); };
  // Coarse to fine: the centre, then every other pixel of every other row,
  // then the pixels in between, so solid overlaps are found early.
  if (hit(left + (right - left) / 2, top + (bottom - top) / 2)) return 1;
  static const int kPasses[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};  // row, column parity
  for (const auto& pass : kPasses) {
    for (int32_t py = top + pass[0]; py < bottom; py += 2) {
      for (int32_t px = left + pass[1]; px < right; px += 2) {
        if (hit(px, py)) return 1;
      }
    }
  }
  return 0;
}

}  // namespace

int32_t SpriteCollision(int32_t slot_a, int32_t xa, int32_t ya, int32_t slot_b, int32_t xb,
                        int32_t yb) {
  Side a, b;
  if (!MakeSide(slot_a, -1, xa, ya, &a) || !MakeSide(slot_b, -1, xb, yb, &b)) return 0;
  return Collide(a, b);
}

int32_t AnimCollision(int32_t slot_a, int32_t frame_a, int32_t xa, int32_t ya, int32_t slot_b,
                      int32_t frame_b, int32_t xb, int32_t yb) {
  Side a, b;
  if (!MakeSide(slot_a, frame_a < 0 ? 0 : frame_a, xa, ya, &a) ||
      !MakeSide(slot_b, frame_b < 0 ? 0 : frame_b, xb, yb, &b)) {
    return 0;
  }
  return Collide(a, b);
}

}  // namespace qbx
