// Picture slots and the commands that load them (see sprite_slots.h).
#include "gfx2d/sprite_slots.h"

#include "core/status.h"
#include "frame/error_log.h"
#include "gfx2d/gl_extensions.h"
#include "gfx2d/image/image_decode.h"
#include "gfx2d/image/texture_prep.h"
#include "gfx2d/renderer.h"

namespace qbx {
namespace {

// Slot numbers from the program: anything outside the table is refused with
// status 7 before it can index it.
bool CheckSlot(int32_t slot) {
  if (SpriteTable::Valid(slot)) return true;
  SetStatus(kStatusOutOfMemory);
  return false;
}

void LoadIntoSlot(const char* name, int32_t slot, bool normal_map) {
  // Status is cleared first, so a successful load leaves none. The slot is freed before the name
  // is looked at, so an empty name just empties the slot, and every failure leaves the slot free.
  ClearStatus();
  OpenGLDizevide* r = Renderer();
  if (!r || !CheckSlot(slot)) return;
  r->sprites.Free(slot);
  if (!name || !*name) return;
  std::string resolved;
  ImageBuffer image;
  if (!ResolvePictureName(name, &resolved) ||
      !LoadImageFile(resolved.c_str(), r->colour_key, &image)) {
    SetStatus(kStatusNoSuchFile);
    return;
  }
  // Edge filling is done only for pictures that carry no alpha of their own.
  if (!image.hasOwnAlpha) FillTransparentEdges(&image);
  if (!FillSlot(slot, image, normal_map)) SetStatus(kStatusNoSuchFile);
}

}  // namespace

// Every slot starts value-initialised with width 0, so all slots are free; every mask starts
// empty.
SpriteTable::SpriteTable() : slots_(kSpriteSlotCount, SpriteSlot{}), masks_(kSpriteSlotCount) {
  // Decoder notes belong in the error log once there is a renderer.
  SetImageLogSink([](const char* text) { LogLine(text); });
}

SpriteTable::~SpriteTable() {
  for (int32_t i = 0; i < kSpriteSlotCount; ++i) {
    SpriteSlot& s = slots_[i];
    // These deletes go straight to GL; the state cache is not told.
    if (s.texture) glDeleteTextures(1, &s.texture);
    if (s.mipTexture) glDeleteTextures(1, &s.mipTexture);
  }
}

void SpriteTable::Free(int32_t slot) {
  // There is no range check here; callers go through CheckSlot or Valid first.
  masks_[slot].reset();
  SpriteSlot& s = slots_[slot];
  if (s.texture || s.mipTexture) {
    // Quads still queued may draw from it.
    NotePictureChange();
    // Unbind on both units so no unit keeps a deleted texture current.
    const GLExtensions& ext = GLExt();
    if (ext.ActiveTextureARB) {
      ext.ActiveTextureARB(GL_TEXTURE1_ARB);
      glBindTexture(GL_TEXTURE_2D, 0);
      ext.ActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    if (OpenGLDizevide* r = Renderer()) {
      // The cache's DeleteTexture sets the names to 0, so the two deletes below run only when
      // there is no renderer.
      r->state_cache.DeleteTexture(&s.texture);
      r->state_cache.DeleteTexture(&s.mipTexture);
    }
    if (s.texture) glDeleteTextures(1, &s.texture);
    if (s.mipTexture) glDeleteTextures(1, &s.mipTexture);
  }
  s.texture = 0;
  s.mipTexture = 0;
  s.uMax = 1.0f;
  s.vMax = 1.0f;
  s.texWidth = -1;
  s.texHeight = -1;
  // DrawableSlot and FindFreeSprite read width 0 as a free slot.
  s.width = 0;
  s.height = 0;
}

void LoadSprite(const char* name, int32_t slot) { LoadIntoSlot(name, slot, false); }
void LoadBumpTexture(const char* name, int32_t slot) { LoadIntoSlot(name, slot, true); }

void FreeSprite(int32_t slot) {
  OpenGLDizevide* r = Renderer();
  if (r && CheckSlot(slot)) r->sprites.Free(slot);
}

void GetSpriteSize(int32_t slot, int32_t* width, int32_t* height) {
  *width = 0;
  *height = 0;
  OpenGLDizevide* r = Renderer();
  if (!r || !CheckSlot(slot)) return;
  *width = r->sprites[slot].width;
  *height = r->sprites[slot].height;
}

void GetSpriteSize(int32_t slot, double* width, double* height) {
  int32_t w, h;
  GetSpriteSize(slot, &w, &h);
  *width = w;
  *height = h;
}

int32_t FindFreeSprite() {
  OpenGLDizevide* r = Renderer();
  if (!r) return -1;
  // Searches downward from the last program slot, so it returns the highest free one and never a
  // font slot. It returns -1 when all are taken.
  for (int32_t slot = kLastProgramSlot; slot >= 0; --slot) {
    if (r->sprites[slot].width == 0) return slot;
  }
  return -1;
}

void SetColourKey(int32_t colour) {
  if (OpenGLDizevide* r = Renderer()) {
    // Later loads and polygon vertices read the key; nothing already loaded is touched.
    r->colour_key = colour;
    r->font_colour_key = colour;
  }
}

void SetFiltering(int32_t flag) {
  if (OpenGLDizevide* r = Renderer()) r->smooth_filter = flag != 0;
}

bool LoadImageArray(const char* name, int32_t* width, int32_t* height,
                    ValueArray<int32_t>& pixels) {
  *width = 0;
  *height = 0;
  OpenGLDizevide* r = Renderer();
  std::string resolved;
  if (!ResolvePictureName(name, &resolved)) {
    SetStatus(kStatusNoSuchFile);
    return false;
  }
  ImageBuffer image;
  // Works without a renderer by falling back to the default key.
  if (!LoadImageFile(resolved.c_str(), r ? r->colour_key : kDefaultColourKey, &image)) {
    return false;
  }
  if (!image.hasOwnAlpha) FillTransparentEdges(&image);
  const int32_t count = image.width * image.height;
  if (count <= 0) return false;
  DimArray(pixels, count);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* p = image.pixels + static_cast<size_t>(i) * 4;
    // Bytes 0 to 3 of the RGBA pixel become bits 0 to 31: R 255, G 0, B 128, A 255 gives
    // 0xFF8000FF.
    pixels[i] = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (uint32_t{p[1]} << 8) |
                                     (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24));
  }
  *width = image.width;
  *height = image.height;
  return true;
}

bool ArrayToSprite(const ValueArray<int32_t>& pixels, int32_t slot, int32_t width,
                   int32_t height) {
  if (!CheckSlot(slot)) return false;
  // The element count is the product of all dimensions, taken in 64 bits. An array with no
  // dimensions counts 0 and is refused.
  int64_t count = pixels.Dimensions() > 0 ? 1 : 0;
  for (int32_t d = 0; d < pixels.Dimensions(); ++d) count *= pixels.Size(d);
  // width * height is widened as well, so a 10 x 20 picture needs exactly 200 elements and large
  // sizes cannot overflow into a false match.
  if (width <= 0 || height <= 0 || int64_t{width} * height != count) return false;
  ImageBuffer image;
  if (!image.Allocate(width, height)) return false;
  const int32_t* values = pixels.Elements();
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t v = static_cast<uint32_t>(values[i]);
    uint8_t* p = image.pixels + i * 4;
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = v >> 24;
  }
  // Alpha comes from each value's top byte, so no edge filling is done.
  image.hasOwnAlpha = true;
  return FillSlot(slot, image, false);
}

}  // namespace qbx
