// Background images (see background.h).
#include "gfx2d/background.h"

#include <algorithm>

#include "core/status.h"
#include "gfx2d/image/image_decode.h"
#include "gfx2d/renderer.h"
#include "gfx2d/sprite_draw.h"
#include "gfx2d/sprite_slots.h"

namespace qbx {

// Keeps each background as a grid of square GL textures cut from a decoded picture and draws the
// grid as opaque quads. TileFrom first empties the grid through Release, then fills it row by row.
// Draw binds each tile and hands the GL state back to the renderer afterwards, and Covers tells
// whether such a Draw would paint the whole window. LoadBackground resolves, decodes and tiles a
// file into image 0 and draws it at once; on any failure it sets a status and clears the screen
// instead. Release marks the draw queue stale whenever it empties a non-empty grid, since the
// picture behind a recorded frame changes.
void BackgroundImage::Release() {
  OpenGLDizevide* r = Renderer();
  if (r && !Empty()) r->draws.MarkStale();
  for (auto& column : tiles) {
    for (GLuint& t : column) {
      if (r) {
        // With a renderer, the texture is deleted through its state cache; with none, it is
        // deleted straight through GL, and zero names are skipped.
        r->state_cache.DeleteTexture(&t);
      } else if (t) {
        glDeleteTextures(1, &t);
      }
      t = 0;
    }
  }
  columns = rows = 0;
  tile_size = 0;
  grabbed = false;
}

bool BackgroundImage::TileFrom(const ImageBuffer& image, int size) {
  Release();
  tile_size = static_cast<int16_t>(size);
  int made_columns = 0, made_rows = 0;
  // Both loops stop at 8 tiles or at the picture's edge: a 1000 x 600 picture with T = 512 gives 2
  // columns (0 and 512 < 1000) and 2 rows (0 and 512 < 600).
  for (int r = 0; r < kMaxBackgroundTiles && r * size < image.height; ++r) {
    for (int c = 0; c < kMaxBackgroundTiles && c * size < image.width; ++c) {
      GLuint texture = 0;
      // A tile that runs past the picture's edge gets zeros there (black,
      // alpha 0), so every tile maps one texture onto T x T pixels.
      if (!CreateTexture(image, c * size, r * size, size, size, &texture, nullptr, false, false)) {
        // The counts hold what was reached so far; rows counts only the rows that were finished.
        columns = static_cast<uint8_t>(made_columns);
        rows = static_cast<uint8_t>(made_rows);
        return false;
      }
      tiles[c][r] = texture;
      made_columns = std::max(made_columns, c + 1);
    }
    made_rows = r + 1;
  }
  columns = static_cast<uint8_t>(made_columns);
  rows = static_cast<uint8_t>(made_rows);
  return true;
}

void BackgroundImage::Draw() const {
  OpenGLDizevide* r = Renderer();
  if (!r || Empty()) return;
  GLStateCache& gl = r->state_cache;
  // Tiles are opaque: blending and the alpha test are off, and the colour is white so each texture
  // shows unchanged.
  r->blending = false;
  r->current_alpha = 1.0f;
  gl.Blend(BlendMode::kOff);
  gl.Colour(1, 1, 1, 1);
  gl.Disable(GL_ALPHA_TEST);
  gl.SecondUnitOff();
  gl.Enable(GL_TEXTURE_2D);
  // A grab goes back over the whole window, unturned, whatever viewport and
  // orientation are set. An offscreen screen is upright already.
  const bool unturned = grabbed && !r->BoundScreen();
  // For a grab, the viewport and both matrices are saved, then the projection is set to window
  // pixels with y pointing down; all of it is restored after the loop.
  if (unturned) {
    glPushAttrib(GL_VIEWPORT_BIT);
    glViewport(0, 0, r->width, r->height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, r->width, r->height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
  }
  const float t = tile_size;
  for (int c = 0; c < columns; ++c) {
    for (int row = 0; row < rows; ++row) {
      if (!tiles[c][row]) continue;
      glBindTexture(GL_TEXTURE_2D, tiles[c][row]);
      // GL_NEAREST keeps the window's pixels one to one.
      gl.TextureParams(tiles[c][row], GL_REPEAT, GL_NEAREST);
      const float x = c * t, y = row * t;
      // Textures hold their rows bottom first: v = 1 is the tile's top.
      glBegin(GL_TRIANGLE_FAN);
      glTexCoord2f(0, 0);
      glVertex2f(x, y + t);
      glTexCoord2f(1, 0);
      glVertex2f(x + t, y + t);
      glTexCoord2f(1, 1);
      glVertex2f(x + t, y);
      glTexCoord2f(0, 1);
      glVertex2f(x, y);
      glEnd();
    }
  }
  if (unturned) {
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
  }
  // current_texture_slot = -1 makes the next sprite draw bind its texture again.
  glBindTexture(GL_TEXTURE_2D, 0);
  r->current_texture_slot = -1;
  gl.Disable(GL_TEXTURE_2D);
  r->ApplyDrawState();
}

bool BackgroundImage::Covers(const OpenGLDizevide& r) const {
  if (Empty()) return false;
  for (int c = 0; c < columns; ++c) {
    for (int row = 0; row < rows; ++row) {
      // A missing tile leaves a hole, so the grid cannot cover.
      if (!tiles[c][row]) return false;
    }
  }
  const int w = columns * tile_size, h = rows * tile_size;
  if (r.BoundScreen()) return false;
  // A grab is compared with the window. A picture also needs the viewport to be exactly the
  // logical screen: 2 x 2 tiles of 512 (1024 x 1024) cover an 800 x 600 screen only with viewport
  // {0, 0, 800, 600}.
  if (grabbed) return w >= r.width && h >= r.height;
  const int lw = r.LogicalWidth(), lh = r.LogicalHeight();
  return r.viewport[0] == 0 && r.viewport[1] == 0 && r.viewport[2] == lw && r.viewport[3] == lh &&
         w >= lw && h >= lh;
}

int BackgroundTileSize() {
  OpenGLDizevide* r = Renderer();
  // Falls back to 512 when there is no renderer or the size is unknown, and never goes above 512,
  // so 8 tiles span at most 4096 pixels.
  int max = r && r->max_texture_size > 0 ? r->max_texture_size : 512;
  return std::min(max, 512);
}

void LoadBackground(const char* name) {
  OpenGLDizevide* r = Renderer();
  if (!r) return;
  ClearStatus();
  std::string resolved;
  ImageBuffer image;
  // A failure at any step, tiling included, ends in kStatusNoSuchFile.
  if (ResolvePictureName(name, &resolved) &&
      LoadImageFile(resolved.c_str(), kNoColourKey, &image) &&
      r->backgrounds[0].TileFrom(image, BackgroundTileSize())) {
    // Sends the queued quads first and marks the frame as drawn outside the queue.
    BeginDirectDraw();
    r->backgrounds[0].Draw();
    return;
  }
  SetStatus(kStatusNoSuchFile);
  r->ClearScreen(0);
}

void DrawBackground(int n) {
  OpenGLDizevide* r = Renderer();
  // Indices outside 0..7 are ignored.
  if (!r || n < 0 || n >= kBackgroundImages) return;
  BeginDirectDraw();
  r->backgrounds[n].Draw();
}

void ReleaseBackground(int n) {
  OpenGLDizevide* r = Renderer();
  if (r && n >= 0 && n < kBackgroundImages) r->backgrounds[n].Release();
}

}  // namespace qbx
