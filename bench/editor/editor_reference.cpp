// The editor's picture drawn by a plain SDL2 + GL 1.x program, as the
// yardstick of bench_editor_cpu: the demo level with its pictures, the
// objects, the bars with their buttons, status and file texts, the palette
// with the chosen tile framed, and the cell marker, at 60 frames per second,
// every frame drawn. Each frame's quads go
// into one vertex array (indexed triangles), one draw per run of quads with
// one texture or colour, in the editor's order; quads wholly outside the
// window are left out. Pictures are decoded and prepared as the runtime
// does (so the textures are the same); the text uses an 8 x 8 cell font
// texture of the same size as the runtime's built-in one. Only the editor's
// tile tables and view maths are borrowed from it; nothing is drawn through
// the runtime.
//   qbx_editor_reference DATA_FOLDER idle|scroll
// "scroll" moves the view as the editor does while the pointer rests on the
// window's right edge, then on its left edge, 72 frames each.
#include <GL/gl.h>
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <string>
#include <vector>

#include "gfx2d/image/image_buffer.h"
#include "gfx2d/image/image_decode.h"
#include "gfx2d/image/texture_prep.h"
#include "editor.h"
#include "level.h"
#include "level_edit.h"
#include "palette.h"
#include "view.h"

namespace {

using zandrel::kTile;
constexpr int kWidth = 640, kHeight = 480;
constexpr int32_t kKey = 0x8000FF;

// The editor's pictures in its slot order.
const char* const kPictures[] = {
    "level2.jpg",      "overlay.png",    "x.png",        "stoneshadow.png",  "stoneplate.png",
    "dirtblk.jpg",     "sod.png",        "catwalk.png",  "dstone.png",       "lstone.png",
    "pipe.png",        "toil.png",       "term.png",     "crate.jpg",        "metalshadow1.png",
    "stoneshadow.png", "palette_e.png",  "palette_x.png",
};
constexpr int kSlots = static_cast<int>(std::size(kPictures));

struct Picture {
  GLuint texture = 0;
  int w = 0, h = 0;
  float u_max = 1, v_max = 1;
};
Picture g_pictures[kSlots];
GLuint g_font = 0;

struct Corner {
  float x, y, u, v;
};
struct Run {
  GLuint texture;
  uint32_t colour;
  size_t first, count;  // in indices
};
std::vector<Corner> g_corners;
std::vector<GLuint> g_indices;
std::vector<Run> g_runs;

bool LoadPicture(const std::string& path, Picture* p) {
  qbx::ImageBuffer image;
  if (!qbx::LoadImageFile(path.c_str(), kKey, &image)) return false;
  if (!image.hasOwnAlpha) qbx::FillTransparentEdges(&image);
  const int tw = qbx::PaddedTextureSize(image.width), th = qbx::PaddedTextureSize(image.height);
  std::vector<uint8_t> padded(static_cast<size_t>(tw) * th * 4);
  qbx::CopyRectUpsideDown(image, 0, 0, image.width, image.height, tw, padded.data());
  glGenTextures(1, &p->texture);
  glBindTexture(GL_TEXTURE_2D, p->texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, padded.data());
  p->w = image.width;
  p->h = image.height;
  p->u_max = static_cast<float>(image.width) / tw;
  p->v_max = static_cast<float>(image.height) / th;
  return true;
}

// 16 x 8 cells of 8 x 8 pixels with a glyph-like pattern and a clear column.
void MakeFont() {
  std::vector<uint8_t> pixels(128 * 64 * 4);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 128; ++x) {
      const bool on = x % 8 < 6 && y % 8 > 0 && y % 8 < 7 && ((x * 7 + y * 3) % 5) < 2;
      uint8_t* p = &pixels[(static_cast<size_t>(y) * 128 + x) * 4];
      p[0] = p[1] = p[2] = p[3] = on ? 255 : 0;
    }
  }
  glGenTextures(1, &g_font);
  glBindTexture(GL_TEXTURE_2D, g_font);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 128, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

void AddQuad(GLuint texture, uint32_t colour, float x0, float y0, float x1, float y1, float u0,
             float v0, float u1, float v1) {
  if (std::max(x0, x1) <= 0 || std::min(x0, x1) >= kWidth || std::max(y0, y1) <= 0 ||
      std::min(y0, y1) >= kHeight)
    return;
  if (g_runs.empty() || g_runs.back().texture != texture || g_runs.back().colour != colour) {
    g_runs.push_back(Run{texture, colour, g_indices.size(), 0});
  }
  const GLuint base = static_cast<GLuint>(g_corners.size());
  g_corners.insert(g_corners.end(), {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}});
  for (GLuint k : {0u, 1u, 2u, 0u, 2u, 3u}) g_indices.push_back(base + k);
  g_runs.back().count += 6;
}

void Stretch(int slot, int x, int y, int w, int h) {
  const Picture& p = g_pictures[slot];
  if (!p.texture) return;
  AddQuad(p.texture, 0xFFFFFF, static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w),
          static_cast<float>(y + h), 0, p.v_max, p.u_max, 0);
}

void Rect(int x, int y, int w, int h, uint32_t colour) {
  const float o = 0.375f;
  AddQuad(0, colour, x + o, y + o, x + w + o, y + h + o, 0, 0, 0, 0);
}

void Text(const char* text, int x, int y) {
  for (; *text; ++text, x += 8) {
    const int k = static_cast<unsigned char>(*text) % 128;
    const float u = (k % 16) / 16.0f, v = (7 - k / 16) / 8.0f;
    AddQuad(g_font, 0xFFFFFF, static_cast<float>(x), static_cast<float>(y), x + 8.0f, y + 8.0f, u,
            v + 0.125f, u + 0.0625f, v);
  }
}

void Frame(int x, int y, int w, int h, int thickness, uint32_t colour) {
  Rect(x, y, w, thickness, colour);
  Rect(x, y + h - thickness, w, thickness, colour);
  Rect(x, y, thickness, h, colour);
  Rect(x + w - thickness, y, thickness, h, colour);
}

struct Box {
  int x, y, w, h;
};
Box CellBox(const zandrel::Camera& c, double col, double row, int rows_high = 1) {
  using zandrel::ColumnLeft, zandrel::RowTop;
  const int x0 = static_cast<int>(ColumnLeft(col, c, kTile)), x1 = static_cast<int>(ColumnLeft(col + 1, c, kTile));
  const int y0 = static_cast<int>(RowTop(row, c, kTile)), y1 = static_cast<int>(RowTop(row + rows_high, c, kTile));
  return Box{x0, y0, x1 - x0, y1 - y0};
}

void Tile(char code, const Box& b) {
  if (code == 'X') {
    Rect(b.x, b.y, b.w, b.h, 0);
  } else if (const int slot = zandrel::TileSlot(code); slot >= 0) {
    Stretch(slot, b.x, b.y, b.w, b.h);
  }
}

std::string Number(double v) { return qbx::StrValue(v).Text(); }

// The editor's picture at 100 % with the view at camera and the pointer at
// (mx, my), in the editor's order: the level's visible cells (tall tiles row
// by row, then the others a code at a time), the objects, the bars with the
// palette, the status and file lines, and the cell marker.
void BuildFrame(const zandrel::Level& level, const zandrel::Camera& camera, int mx, int my) {
  g_corners.clear();
  g_indices.clear();
  g_runs.clear();
  const int width = static_cast<int>(level.width), height = static_cast<int>(level.height);
  Stretch(zandrel::kBackgroundSlot, static_cast<int>(zandrel::ColumnLeft(0, camera, kTile)),
          static_cast<int>(zandrel::RowTop(0, camera, kTile)), width * kTile, height * kTile);
  const zandrel::CellSpan cols = zandrel::VisibleColumns(camera, kTile, width);
  const zandrel::CellSpan rows = zandrel::VisibleRows(camera, kTile, height);
  const auto tiles = [&](int first, int last, char code, int rows_high) {
    for (int r = first; r <= last; ++r) {
      const qbx::StrValue& text = level.rows[r];
      const int end = std::min(cols.last, static_cast<int>(text.Length()) - 1);
      for (int col = cols.first; col <= end; ++col) {
        if (text.Text()[col] == code) Tile(code, CellBox(camera, col, r, rows_high));
      }
    }
  };
  for (int r = rows.first; r <= rows.last; ++r) {
    for (const char tall : {'c', 't'}) tiles(r, r, tall, 2);
  }
  for (const char code : {'1', '2', '3', '4', '5', '6', '7', 'b', 'C', 'P', 'T', 'X'}) tiles(rows.first, rows.last, code, 1);
  for (int i = 0; i < zandrel::ObjectCount(level); ++i) {
    const Box b = CellBox(camera, level.obj_x[i] - 10, level.obj_y[i] - 10);
    Rect(b.x, b.y, b.w, b.h, 0xc80000);
    Text(std::to_string(i).c_str(), b.x + b.w / 2 - 4, b.y + b.h / 2 - 4);
  }
  Rect(0, 0, 640, 60, 0x4000);
  Rect(0, 430, 640, 50, 0x4000);
  Rect(545, 445, 40, 20, 0);
  Text("NEW", 550, 450);
  Rect(45, 445, 40, 20, 0);
  Text("SAVE", 50, 450);
  Rect(95, 445, 40, 20, 0);
  Text("LOAD", 100, 450);
  Stretch(zandrel::IconSlot('1'), 595, 435, 40, 40);
  for (int k = 0; k < zandrel::kPaletteSize; ++k) {
    Stretch(zandrel::IconSlot(zandrel::kTileSelector[k]), zandrel::kPaletteLeft + k * kTile, zandrel::kPaletteTop,
            kTile, kTile);
  }
  Frame(zandrel::kPaletteLeft - 2, zandrel::kPaletteTop - 2, kTile + 4, kTile + 4, 2, 0xffffff);
  Text("Zoom 100%   Tool: paint", 5, 40);
  Text("F1: help", 640 - 8 * 8 - 5, 40);
  const double cell_x = zandrel::PointerCellX(mx, camera, kTile), cell_y = zandrel::PointerCellY(my, camera, kTile);
  const bool over_level = cell_x >= 0 && cell_x <= level.width && cell_y >= 0 && cell_y <= level.height &&
                          my >= zandrel::kTopBarHeight && my < zandrel::kBottomBarTop;
  if (over_level) Text((Number(cell_x) + "," + Number(cell_y)).c_str(), 5, 434);
  Text("entry.mil", 215, 434);
  if (over_level) {
    const Box b = CellBox(camera, std::floor(cell_x), std::floor(cell_y));
    Stretch(zandrel::kMarkerSlot, b.x, b.y, b.w, b.h);
    Frame(b.x, b.y, b.w, b.h, 1, 0x3ce6ff);
  } else {
    const Picture& marker = g_pictures[zandrel::kMarkerSlot];
    Stretch(zandrel::kMarkerSlot, mx - kTile, my, marker.w, marker.h);
  }
}

void DrawFrame() {
  glVertexPointer(2, GL_FLOAT, sizeof(Corner), &g_corners[0].x);
  glTexCoordPointer(2, GL_FLOAT, sizeof(Corner), &g_corners[0].u);
  for (const Run& run : g_runs) {
    if (run.texture) {
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, run.texture);
      glColor4f(1, 1, 1, 1);
    } else {
      glDisable(GL_TEXTURE_2D);
      glColor4ub(run.colour & 0xFF, (run.colour >> 8) & 0xFF, (run.colour >> 16) & 0xFF, 255);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.count), GL_UNSIGNED_INT,
                   g_indices.data() + run.first);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DATA_FOLDER idle|scroll\n", argv[0]);
    return 2;
  }
  const std::string data = argv[1];
  const bool scroll = std::strcmp(argv[2], "scroll") == 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kWidth, kHeight, SDL_WINDOW_OPENGL);
  if (!window || !SDL_GL_CreateContext(window)) return 1;
  SDL_GL_SetSwapInterval(0);
  SDL_ShowCursor(SDL_DISABLE);

  zandrel::Level level;
  std::string error;
  if (!zandrel::ReadLevelFile((data + "/entry.mil").c_str(), level, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  for (int i = 0; i < kSlots; ++i) {
    if (!LoadPicture(data + "/images/" + kPictures[i], &g_pictures[i])) {
      std::fprintf(stderr, "cannot load %s\n", kPictures[i]);
      return 1;
    }
  }
  MakeFont();

  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth, kHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_BLEND);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.05f);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glClearColor(0, 0, 0, 1);

  const double period = 1000.0 / 60;
  double next = static_cast<double>(SDL_GetTicks());
  const zandrel::ScrollBounds bounds = zandrel::BoundsFor(level.width, level.height, kTile);
  zandrel::Camera camera;
  int frame = 0;
  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) return 0;
    }
    // The mouse is read as the editor reads it every frame; the pointer is
    // drawn where the editor's rests (the middle, or the right edge while
    // scrolling).
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    // Scrolling goes right for 72 frames, then left for 72, as the pointer
    // goes from edge to edge in bench_editor_cpu.
    const int direction = frame++ / 72 % 2 == 0 ? 1 : -1;
    if (scroll) camera = zandrel::Clamped({camera.x + direction * zandrel::ScrollStep(kTile), camera.y}, bounds);
    BuildFrame(level, camera, !scroll ? 320 : direction > 0 ? 640 : 0, 240);
    DrawFrame();
    SDL_GL_SwapWindow(window);
    glClear(GL_COLOR_BUFFER_BIT);
    next += period;
    const double wait = next - SDL_GetTicks();
    if (wait > 0) SDL_Delay(static_cast<Uint32>(wait));
    if (wait < -period) next = SDL_GetTicks();
  }
}
