// Background images: a picture cut into square tiles (at most 8 x 8, each
// T = min(largest texture, 512) pixels) that is drawn instead of clearing
// the screen. The renderer keeps 8 of them: image 0 is drawn behind every
// frame, the others hold grabbed screens (the text prompt keeps its frozen
// picture in image 3). A loaded picture is drawn on the logical screen and
// turns with it; a grabbed one holds the window's pixels as they were and
// goes back exactly where it came from.
#pragma once

#include <GL/gl.h>

#include <cstdint>

namespace qbx {

struct ImageBuffer;
class OpenGLDizevide;

inline constexpr int kBackgroundImages = 8;
inline constexpr int kMaxBackgroundTiles = 8;  // per row and per column

struct BackgroundImage {
  GLuint tiles[kMaxBackgroundTiles][kMaxBackgroundTiles] = {};  // [column][row]
  int16_t tile_size = 0;
  uint8_t columns = 0;
  uint8_t rows = 0;
  bool grabbed = false;  // tiles of the physical window, not of a picture

  bool Empty() const { return columns == 0 || rows == 0; }
  // Deletes the tiles' textures and empties the grid.
  void Release();
  // Cuts image into tiles of the given size; false when a tile cannot be
  // made (the tiles made before it stay).
  bool TileFrom(const ImageBuffer& image, int tile_size);
  // Draws the tiles from the top-left corner of the screen (the window's
  // own corner for a grab), opaque.
  void Draw() const;
  // True when a Draw now would paint every pixel of the window.
  bool Covers(const OpenGLDizevide& r) const;
};

// Tile size for this GL implementation.
int BackgroundTileSize();

// Program commands.
void LoadBackground(const char* name);
// Draws background image n (0..7) as the per-frame draw does.
void DrawBackground(int n = 0);
void ReleaseBackground(int n);

}  // namespace qbx
