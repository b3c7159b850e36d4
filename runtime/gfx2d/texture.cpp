// Texture upload: an ImageBuffer rectangle into a GL texture, padded to a
// power of two and stored bottom row first, with the optional normal map
// and mipmapped copy (see sprite_slots.h). The pixel work is in
// image/texture_prep; this file owns the GL names and calls.
#include <new>

#include "gfx2d/image/texture_prep.h"
#include "gfx2d/renderer.h"
#include "gfx2d/sprite_slots.h"

namespace qbx {
namespace {

GLint MaxTextureSize() {
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  return size > 0 ? size : 1024;
}

// On the texture bound now, which is `name`.
void SetWrapAndFilter(GLuint name, GLint min_filter, GLint mag_filter) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter);
  if (OpenGLDizevide* r = Renderer()) {
    r->state_cache.NoteTextureParams(name, GL_REPEAT, min_filter, mag_filter);
  }
}

void DeleteName(GLuint* name) {
  if (OpenGLDizevide* r = Renderer()) r->state_cache.ForgetTexture(*name);
  if (*name) glDeleteTextures(1, name);
  *name = 0;
}

}  // namespace

bool CreateTexture(const ImageBuffer& image, int32_t x, int32_t y, int32_t w, int32_t h,
                   GLuint* texture, GLuint* mip_texture, bool normal_map, bool nearest) {
  const GLint max_size = MaxTextureSize();
  if (w == 0) w = image.width - x;
  if (h == 0) h = image.height - y;
  if (w < 1 || h < 1) return false;
  if (w > max_size) w = max_size;
  if (h > max_size) h = max_size;
  const int32_t pw = PaddedTextureSize(w), ph = PaddedTextureSize(h);
  const size_t bytes = static_cast<size_t>(pw) * ph * 4;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bytes]());
  if (!buffer) return false;
  CopyRectUpsideDown(image, x, y, w, h, pw, buffer.get());
  // Queued quads may still draw from the name about to be re-created.
  NotePictureChange();

  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);

  // Re-creating under the same name keeps every holder of the name valid.
  if (*texture) {
    glDeleteTextures(1, texture);
  } else {
    glGenTextures(1, texture);
  }
  glBindTexture(GL_TEXTURE_2D, *texture);
  const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
  SetWrapAndFilter(*texture, filter, filter);

  if (normal_map) {
    std::unique_ptr<uint8_t[]> normals(new (std::nothrow) uint8_t[bytes]);
    if (!normals) {
      DeleteName(texture);
      return false;
    }
    MakeNormalMap(buffer.get(), pw, ph, normals.get());
    buffer = std::move(normals);
  }
  while (glGetError() != GL_NO_ERROR) {
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer.get());
  if (glGetError() != GL_NO_ERROR) {
    DeleteName(texture);
    return false;
  }

  if (mip_texture) {
    glGenTextures(1, mip_texture);
    glBindTexture(GL_TEXTURE_2D, *mip_texture);
    SetWrapAndFilter(*mip_texture, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
    int32_t size = SquareForMipmaps(buffer.get(), pw, ph);
    for (GLint level = 0;; ++level) {
      glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   buffer.get());
      if (size == 1) break;
      NextMipLevel(buffer.get(), size);
      size /= 2;
    }
    if (glGetError() != GL_NO_ERROR) {
      DeleteName(mip_texture);
      DeleteName(texture);
      return false;
    }
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  if (Renderer()) Renderer()->current_texture_slot = -1;
  return true;
}

bool FillSlot(int32_t slot, const ImageBuffer& image, bool normal_map) {
  OpenGLDizevide* r = Renderer();
  if (!r || !SpriteTable::Valid(slot)) return false;
  r->sprites.Free(slot);
  if (image.width <= 0 || image.height <= 0) return false;
  // A picture beyond the largest texture would be cut; refuse it whole.
  const GLint max_size = MaxTextureSize();
  if (image.width > max_size || image.height > max_size) return false;
  SpriteSlot& s = r->sprites[slot];
  const int32_t tw = PaddedTextureSize(image.width), th = PaddedTextureSize(image.height);
  GLuint texture = 0, mip = 0;
  const bool font = slot >= kFontSlotBase;
  if (!CreateTexture(image, 0, 0, image.width, image.height, &texture, font ? nullptr : &mip,
                     normal_map && !font, font)) {
    r->sprites.Free(slot);
    return false;
  }
  s.texture = texture;
  s.mipTexture = mip;
  s.texWidth = static_cast<int16_t>(tw);
  s.texHeight = static_cast<int16_t>(th);
  s.width = static_cast<int16_t>(image.width);
  s.height = static_cast<int16_t>(image.height);
  s.uMax = static_cast<float>(image.width) / tw;
  s.vMax = static_cast<float>(image.height) / th;
  return true;
}

}  // namespace qbx
