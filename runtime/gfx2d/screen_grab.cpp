// Screen grabs into background images (see screen_grab.h). The tiles hold
// the window's pixels as they are, whatever the orientation; drawing them
// back unturned (background.cpp) puts every pixel where it was.
#include "gfx2d/screen_grab.h"

#include <GL/gl.h>

#include <algorithm>
#include <memory>
#include <new>

#include "gfx2d/background.h"
#include "gfx2d/draw_queue.h"
#include "gfx2d/renderer.h"

namespace qbx {

void GrabBackground(int n) {
  OpenGLDizevide* r = Renderer();
  if (!r || n < 0 || n >= kBackgroundImages) return;
  // Reads what is drawn so far, into textures that queued quads do not use.
  BeginDirectDraw();
  NotePictureChange();
  const int W = r->width, H = r->height;
  const int max_size = r->max_texture_size > 0 ? r->max_texture_size : 1024;
  int t = 128;
  while (t < std::max(W, H) && t < max_size) t *= 2;
  BackgroundImage& b = r->backgrounds[n];
  if (b.tile_size != t) b.Release();
  b.tile_size = static_cast<int16_t>(t);
  b.grabbed = true;
  // Tiles are drawn as whole T x T squares; the parts a grab does not cover
  // start out black and transparent instead of whatever memory held.
  std::unique_ptr<uint8_t[]> zeros;
  int columns = 0, rows = 0;
  for (int y = 0, row = 0; y < H && row < kMaxBackgroundTiles; y += t, ++row) {
    for (int x = 0, col = 0; x < W && col < kMaxBackgroundTiles; x += t, ++col) {
      GLuint& texture = b.tiles[col][row];
      if (!texture) {
        if (!zeros) zeros.reset(new (std::nothrow) uint8_t[static_cast<size_t>(t) * t * 4]());
        if (!zeros) return;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        r->state_cache.NoteTextureParams(texture, GL_REPEAT, GL_LINEAR, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t, t, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros.get());
      } else {
        glBindTexture(GL_TEXTURE_2D, texture);
      }
      const int tw = std::min(t, W - x), th = std::min(t, H - y);
      // The texture's top row is drawn at the tile's top, so the grabbed
      // rows go to the top of the texture.
      glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, t - th, x, H - y - th, tw, th);
      columns = std::max(columns, col + 1);
      rows = std::max(rows, row + 1);
    }
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  r->current_texture_slot = -1;
  b.columns = static_cast<uint8_t>(columns);
  b.rows = static_cast<uint8_t>(rows);
}

}  // namespace qbx
