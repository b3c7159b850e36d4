// The renderer's picture slots: a fixed table of 65,537 SpriteSlot entries
// (0 to 65503 for the program, 65504 to 65535 for the 32 fonts), the loading
// commands that fill them from picture files or integer arrays, and the
// upload that turns an ImageBuffer into a slot's textures. Drawing from the
// slots is in sprite_draw.h, collision tests in collision.h. Needs the GL
// context; decoding itself is in image/.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/value_array.h"
#include "gfx2d/image/image_buffer.h"

namespace qbx {

inline constexpr int32_t kSpriteSlotCount = 65537;
inline constexpr int32_t kFontSlotBase = 65504;     // font n is slot 65504 + n
inline constexpr int32_t kLastProgramSlot = 65503;
inline constexpr int32_t kDefaultColourKey = 0x8000FF;  // R 255, G 0, B 128

struct SpriteSlot {
  uint32_t texture;     // GL name of the 2D texture; 0 = none
  uint32_t mipTexture;  // GL name of the mipmapped copy; 0 = none
  float uMax;           // width / texWidth
  float vMax;           // height / texHeight
  int16_t texWidth;
  int16_t texHeight;
  int16_t width;        // 0: the slot is unused
  int16_t height;
  int16_t frameWidth;   // animation frame size; 0 = not set
  int16_t frameHeight;
};

// The table and, per slot, the alpha mask the collision test reads back
// once. Destroying it deletes every texture it still holds.
class SpriteTable {
 public:
  SpriteTable();
  ~SpriteTable();
  SpriteTable(const SpriteTable&) = delete;
  SpriteTable& operator=(const SpriteTable&) = delete;

  static bool Valid(int32_t slot) { return slot >= 0 && slot < kSpriteSlotCount; }
  SpriteSlot& operator[](int32_t slot) { return slots_[slot]; }
  std::unique_ptr<uint8_t[]>& Mask(int32_t slot) { return masks_[slot]; }

  // Deletes the slot's textures and mask and writes the free-slot values.
  void Free(int32_t slot);

 private:
  std::vector<SpriteSlot> slots_;
  std::vector<std::unique_ptr<uint8_t[]>> masks_;
};

// ---- uploads (used by fonts, backgrounds, offscreen screens and 3D) ----------

// Uploads the w x h rectangle at (x, y) of the image (0 means "to the
// image's edge") into *texture, padded to a power of two of at least 16 and
// stored bottom row first; re-uses the name in *texture when it is not 0.
// With mip_texture, also a mipmapped copy under a new name there. False
// (names released) when the rectangle is empty or GL refuses the texture.
bool CreateTexture(const ImageBuffer& image, int32_t x, int32_t y, int32_t w, int32_t h,
                   GLuint* texture, GLuint* mip_texture, bool normal_map, bool nearest);

// Frees the slot and uploads the whole image into it. Pictures larger than
// the largest texture the GL implementation offers are refused.
bool FillSlot(int32_t slot, const ImageBuffer& image, bool normal_map);

// ---- program commands --------------------------------------------------------

void LoadSprite(const char* name, int32_t slot);
void LoadBumpTexture(const char* name, int32_t slot);
void FreeSprite(int32_t slot);
void GetSpriteSize(int32_t slot, int32_t* width, int32_t* height);
void GetSpriteSize(int32_t slot, double* width, double* height);
int32_t FindFreeSprite();
void SetColourKey(int32_t colour);
void SetFiltering(int32_t flag);
bool LoadImageArray(const char* name, int32_t* width, int32_t* height, ValueArray<int32_t>& pixels);
bool ArrayToSprite(const ValueArray<int32_t>& pixels, int32_t slot, int32_t width, int32_t height);

}  // namespace qbx
