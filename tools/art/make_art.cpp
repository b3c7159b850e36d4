// Draws the editor's pictures: the tiles, the level background, the overlay,
// the mouse marker and the palette icons of the codes without a tile,
// procedurally and reproducibly (a fixed random seed), and writes them as
// PNG (libpng) and JPEG (libjpeg) files.
//
//   zandrel-make-art OUTPUT_FOLDER
//
// The pictures in app/data/images were made with it; change a drawing here
// and run `make art` to remake them.
#include <png.h>
#include <stdio.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Channels are plain ints, so Shade may push them below 0 or above 255. They are clamped only when
// Bytes turns the picture into file bytes. Alpha starts opaque, but Picture's own default fill is
// all-zero, which is fully transparent.
struct Rgba {
  int r = 0, g = 0, b = 0, a = 255;
};

// Holds w times h pixels row by row, with pixel (x, y) at index y * w + x.
class Picture {
 public:
  Picture(int w, int h, Rgba fill = {0, 0, 0, 0}) : w_(w), h_(h), px_(w * h, fill) {}
  int w() const { return w_; }
  int h() const { return h_; }
  // Does not check bounds. Bevel, Pipe, Sod and the other drawers that call it directly must keep
  // inside the picture.
  Rgba& at(int x, int y) { return px_[y * w_ + x]; }
  void Set(int x, int y, Rgba c) {
    // A point outside the picture is dropped. Crate, Dirt and the palette icons rely on this when
    // an offset such as x + 1 reaches 25.
    if (x >= 0 && y >= 0 && x < w_ && y < h_) at(x, y) = c;
  }
  // Both corners are inclusive and the rectangle is clipped to the picture. For example, Fill(3,
  // 21, 24, 24) paints 22 by 4 pixels, and x0 > x1 paints nothing.
  void Fill(int x0, int y0, int x1, int y1, Rgba c) {
    for (int y = std::max(0, y0); y <= std::min(h_ - 1, y1); ++y)
      for (int x = std::max(0, x0); x <= std::min(w_ - 1, x1); ++x) at(x, y) = c;
  }
  // Visits the pixels in row order, so a callback that calls Noise draws its values in that fixed
  // order.
  void Each(const std::function<void(int, int, Rgba&)>& fn) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) fn(x, y, at(x, y));
  }
  // Clamps each channel, so a channel at 250 shaded by +40 is written as 255. With 3 channels
  // alpha is left out, as WriteJpeg needs.
  std::vector<uint8_t> Bytes(int channels) const {
    std::vector<uint8_t> out;
    out.reserve(px_.size() * channels);
    for (const Rgba& p : px_) {
      out.push_back(static_cast<uint8_t>(std::clamp(p.r, 0, 255)));
      out.push_back(static_cast<uint8_t>(std::clamp(p.g, 0, 255)));
      out.push_back(static_cast<uint8_t>(std::clamp(p.b, 0, 255)));
      if (channels == 4) out.push_back(static_cast<uint8_t>(std::clamp(p.a, 0, 255)));
    }
    return out;
  }

 private:
  int w_, h_;
  std::vector<Rgba> px_;
};

// A small fixed-seed generator so every run draws the same pictures.
uint32_t g_seed = 12345;
// One linear congruential step, then the bits above the low 8 are reduced to a value from -span to
// span. For example, span 12 gives 0..24 minus 12. Every drawn value depends on the number of
// earlier calls, which is why main resets g_seed before each picture.
int Noise(int span) {
  g_seed = g_seed * 1664525u + 1013904223u;
  return static_cast<int>((g_seed >> 8) % static_cast<uint32_t>(2 * span + 1)) - span;
}

// Adds the same d to red, green and blue, and keeps alpha.
Rgba Shade(Rgba c, int d) { return {c.r + d, c.g + d, c.b + d, c.a}; }

bool WritePng(const Picture& p, const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(p.w());
  image.height = static_cast<png_uint_32>(p.h());
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> bytes = p.Bytes(4);
  // A row stride of 0 tells libpng that the rows are packed at width * 4 bytes.
  return png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

bool WriteJpeg(const Picture& p, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = static_cast<JDIMENSION>(p.w());
  cinfo.image_height = static_cast<JDIMENSION>(p.h());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // Quality 92 out of 100. Any alpha is lost, because Bytes(3) supplies only RGB.
  jpeg_set_quality(&cinfo, 92, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> bytes = p.Bytes(3);
  while (cinfo.next_scanline < cinfo.image_height) {
    // next_scanline counts the rows written so far, so each row starts w * 3 bytes after the one
    // before.
    JSAMPROW row = bytes.data() + cinfo.next_scanline * p.w() * 3;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(f) == 0;
}

// A block with a light upper-left edge and a dark lower-right shadow.
void Bevel(Picture& p, int x0, int y0, int x1, int y1, int light, int dark) {
  // The corners are shaded twice; for example, (x0, y0) gets light from both loops. The whole
  // rectangle must lie inside the picture, because at is unchecked.
  for (int x = x0; x <= x1; ++x) {
    p.at(x, y0) = Shade(p.at(x, y0), light);
    p.at(x, y1) = Shade(p.at(x, y1), -dark);
  }
  for (int y = y0; y <= y1; ++y) {
    p.at(x0, y) = Shade(p.at(x0, y), light);
    p.at(x1, y) = Shade(p.at(x1, y), -dark);
  }
}

Picture Speckled(int w, int h, Rgba base, int span) {
  Picture p(w, h, base);
  // One noise value is added to all three channels of a pixel, so the speckle changes brightness,
  // not hue.
  p.Each([&](int, int, Rgba& c) { c = Shade(c, Noise(span)); });
  return p;
}

Picture StoneShadow() {
  Picture p = Speckled(25, 25, {128, 128, 124}, 10);
  Bevel(p, 0, 0, 24, 24, 40, 50);
  Bevel(p, 1, 1, 23, 23, 20, 35);
  // These two fills overwrite the bottom four rows from x = 3 and the right four columns from y =
  // 3, leaving the bevel only on the top and left.
  p.Fill(3, 21, 24, 24, {50, 50, 52});  // drop shadow along the bottom
  p.Fill(21, 3, 24, 24, {50, 50, 52});
  return p;
}

Picture StonePlate() {
  Picture p = Speckled(25, 25, {150, 146, 136}, 5);
  Bevel(p, 0, 0, 24, 24, 35, 45);
  // Four rivets at (4,4), (4,20), (20,4) and (20,20). Each is a 3 by 3 dark square with a light
  // top-left pixel.
  for (int cx : {4, 20})
    for (int cy : {4, 20}) {
      p.Fill(cx - 1, cy - 1, cx + 1, cy + 1, {90, 88, 84});
      p.Set(cx - 1, cy - 1, {210, 206, 196});
    }
  return p;
}

Picture Dirt() {
  Picture p = Speckled(25, 25, {112, 76, 44}, 14);
  for (int i = 0; i < 14; ++i) {
    // Noise(12) + 12 ranges from 0 to 24, so x + 1 can be 25, which Set drops.
    int x = (Noise(12) + 12), y = (Noise(12) + 12);
    p.Set(x, y, {70, 48, 30});
    p.Set(x + 1, y, {150, 116, 80});
  }
  return p;
}

Picture Sod() {
  Picture p = Dirt();
  for (int x = 0; x < 25; ++x) {
    // Each column gets 4 to 8 rows of grass, each row 3 darker than the one above.
    int depth = 6 + (Noise(2));
    for (int y = 0; y < depth; ++y) p.at(x, y) = Shade({60, 150, 50}, Noise(20) - y * 3);
    if (x % 3 == 0) p.at(x, 0) = {120, 210, 90};
  }
  return p;
}

Picture Catwalk() {
  Picture p(25, 25);
  Rgba metal{150, 156, 164};
  p.Fill(0, 0, 24, 3, metal);  // top rail
  Bevel(p, 0, 0, 24, 3, 50, 60);
  // Hangers at x = 0, 6, 12, 18 and 24. The last one is clipped to one column by Fill. The rest of
  // the tile stays transparent.
  for (int x = 0; x < 25; x += 6) p.Fill(x, 4, x + 1, 12, Shade(metal, -30));  // hangers
  p.Fill(0, 12, 24, 15, metal);  // walking surface
  Bevel(p, 0, 12, 24, 15, 50, 60);
  return p;
}

Picture Bricks(Rgba base, int span) {
  Picture p = Speckled(25, 25, base, span);
  Rgba mortar = Shade(base, -45);
  for (int y : {0, 8, 16, 24}) p.Fill(0, y, 24, y, mortar);
  for (int row = 0; row < 3; ++row) {
    int offset = row % 2 ? 6 : 0;
    // Vertical joints every 12 pixels, shifted by 6 on the middle row. Each reaches row * 8 + 8 so
    // that it meets the next mortar line.
    for (int x = offset; x < 25; x += 12) p.Fill(x, row * 8, x, row * 8 + 8, mortar);
  }
  return p;
}

Picture Pipe() {
  Picture p(25, 50);
  for (int x = 4; x <= 20; ++x) {
    double t = (x - 4) / 16.0;
    // The light peaks left of centre. At x = 8, t = 0.25 gives 120 * 0.707 * 0.95 ≈ 80; at x = 16,
    // t = 0.75 gives about 38.
    int light = static_cast<int>(120 * std::sin(t * 3.14159) * (1.2 - t));
    for (int y = 0; y < 50; ++y) p.at(x, y) = Shade({60, 100, 70}, light + Noise(3));
  }
  // Bands start at rows 0, 24 and 46 and are 4 rows tall, the last ending at row 49, the bottom of
  // the picture.
  for (int y : {0, 24, 46})
    for (int x = 2; x <= 22; ++x)
      for (int dy = 0; dy < 4; ++dy) p.at(x, y + dy) = Shade({80, 120, 90}, dy == 0 ? 60 : -10);
  return p;
}

Picture Toilet() {
  Picture p(25, 25);
  Rgba white{230, 232, 236};
  p.Fill(4, 1, 11, 12, white);  // tank
  Bevel(p, 4, 1, 11, 12, 20, 60);
  p.Fill(6, 13, 22, 17, white);  // bowl rim
  p.Fill(9, 18, 19, 21, Shade(white, -25));
  p.Fill(11, 22, 17, 24, Shade(white, -45));  // foot
  p.Fill(8, 14, 20, 15, {150, 170, 190});  // water
  return p;
}

Picture Terminal() {
  Picture p(25, 50);
  Rgba body{70, 74, 84};
  p.Fill(1, 2, 23, 49, body);
  Bevel(p, 1, 2, 23, 49, 50, 40);
  p.Fill(4, 6, 20, 20, {10, 30, 14});  // screen
  for (int y = 8; y < 19; y += 3)
    for (int x = 6; x < 6 + 4 + (y * 7) % 10; ++x) p.at(x, y) = {80, 230, 110};
  for (int y = 25; y < 44; y += 4)
    for (int x = 4; x < 21; x += 4) p.Fill(x, y, x + 2, y + 2, {150, 154, 164});  // keys
  p.Fill(17, 45, 20, 46, {230, 60, 40});  // power light
  return p;
}

Picture Crate() {
  Picture p = Speckled(25, 25, {170, 120, 60}, 10);
  Rgba dark{110, 70, 30};
  // Both diagonals are two pixels thick. At i = 24 the extra pixels fall at x = 25 and x = -1,
  // which Set drops.
  for (int i = 0; i < 25; ++i) {
    p.Set(i, i, dark);
    p.Set(i + 1, i, dark);
    p.Set(24 - i, i, dark);
    p.Set(23 - i, i, dark);
  }
  p.Fill(0, 0, 24, 2, dark);
  p.Fill(0, 22, 24, 24, dark);
  p.Fill(0, 0, 2, 24, dark);
  p.Fill(22, 0, 24, 24, dark);
  for (int y = 6; y < 20; y += 6) p.Fill(3, y, 21, y, Shade(dark, 20));
  return p;
}

Picture MetalShadow() {
  Picture p(25, 25, {118, 126, 140});
  // Pixels on every sixth diagonal brighten by 12 and call no Noise, so only the other pixels draw
  // from the generator.
  p.Each([&](int x, int y, Rgba& c) { c = Shade(c, (x + y) % 6 == 0 ? 12 : Noise(3)); });
  Bevel(p, 0, 0, 24, 24, 60, 50);
  p.Fill(3, 21, 24, 24, {40, 42, 50});
  p.Fill(21, 3, 24, 24, {40, 42, 50});
  return p;
}

Picture LevelBackground() {
  Picture p(800, 400);
  p.Each([&](int, int y, Rgba& c) {
    // The gradient runs from (20, 24, 60) at the top row to about (59, 53, 109) at the bottom.
    double t = y / 400.0;
    c = {static_cast<int>(20 + 40 * t), static_cast<int>(24 + 30 * t),
         static_cast<int>(60 + 50 * t) + Noise(2), 255};
  });
  // Stars fall at x 1..799 and y 0..160.
  for (int i = 0; i < 120; ++i) p.Set(Noise(399) + 400, Noise(80) + 80, {200, 200, 220});
  // Two ranges of hills, the nearer one darker.
  for (int layer = 0; layer < 2; ++layer) {
    Rgba hill = layer ? Rgba{26, 40, 34} : Rgba{40, 56, 60};
    for (int x = 0; x < 800; ++x) {
      // The far ridge lies between about 202 and 318, the near one between 252 and 368. Both stay
      // inside the 400 rows, and the near layer is drawn second, over the far one.
      double ridge = 260 + layer * 50 + 40 * std::sin(x / (70.0 + layer * 30)) +
                     18 * std::sin(x / 23.0 + layer);
      for (int y = static_cast<int>(ridge); y < 400; ++y) p.at(x, y) = Shade(hill, Noise(3));
    }
  }
  return p;
}

Picture Overlay() {
  Picture p(64, 64);
  p.Each([](int x, int y, Rgba& c) {
    // Alpha is (distance / 45) squared times 180. That gives 0 at the centre, about 88 at the
    // middle of an edge and about 176 in the corners.
    double d = std::hypot(x - 31.5, y - 31.5) / 45.0;
    c = {0, 0, 0, static_cast<int>(std::clamp(d * d, 0.0, 1.0) * 180)};
  });
  return p;
}

Picture Marker() {
  Picture p(25, 25);
  Rgba edge{255, 230, 60};
  // An L-shaped bracket at each corner, two pixels thick and six long.
  for (int i = 0; i < 6; ++i) {
    for (int o : {0, 1}) {
      p.Set(i, o, edge); p.Set(o, i, edge);
      p.Set(24 - i, o, edge); p.Set(24 - o, i, edge);
      p.Set(i, 24 - o, edge); p.Set(o, 24 - i, edge);
      p.Set(24 - i, 24 - o, edge); p.Set(24 - o, 24 - i, edge);
    }
  }
  for (int i = 8; i <= 16; ++i) {
    p.Set(i, i, {255, 255, 255});
    p.Set(24 - i, i, {255, 255, 255});
  }
  return p;
}

// Palette icon of "e", the empty cell: a dashed outline around nothing.
Picture PaletteEmpty() {
  Picture p(25, 25);
  Rgba dash{210, 214, 220};
  for (int i = 1; i < 24; ++i) {
    // Three dashed pixels, then a gap of three: i = 1..2 are drawn, 3..5 skipped, 6..8 drawn, and
    // so on.
    if ((i / 3) % 2) continue;
    p.Set(i, 1, dash);
    p.Set(i, 23, dash);
    p.Set(1, i, dash);
    p.Set(23, i, dash);
  }
  for (int i = 8; i <= 16; ++i) p.Set(i, 24 - i, dash);  // a thin slash: nothing here
  return p;
}

// Palette icon of "X", the black block: black with a grey rim, so it shows
// on the dark bar.
Picture PaletteBlock() {
  Picture p(25, 25, {0, 0, 0});
  // With dark set to 0 the lower and right edges stay black. The outer rim is lightened by 110 and
  // the inner rim by 50.
  Bevel(p, 0, 0, 24, 24, 110, 0);
  Bevel(p, 1, 1, 23, 23, 50, 0);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  struct Item {
    const char* name;
    std::function<Picture()> draw;
  } items[] = {
      {"level2.jpg", LevelBackground},
      {"overlay.png", Overlay},
      {"x.png", Marker},
      {"stoneshadow.png", StoneShadow},
      {"stoneplate.png", StonePlate},
      {"dirtblk.jpg", Dirt},
      {"sod.png", Sod},
      {"catwalk.png", Catwalk},
      {"dstone.png", [] { return Bricks({72, 70, 80}, 8); }},
      {"lstone.png", [] { return Bricks({188, 180, 160}, 8); }},
      {"pipe.png", Pipe},
      {"toil.png", Toilet},
      {"term.png", Terminal},
      {"crate.jpg", Crate},
      {"metalshadow1.png", MetalShadow},
      {"palette_e.png", PaletteEmpty},
      {"palette_x.png", PaletteBlock},
  };
  int failures = 0;
  for (const Item& item : items) {
    // Resetting the seed makes each picture the same whatever its place in items and whatever the
    // other drawers draw.
    g_seed = 12345;
    Picture p = item.draw();
    std::string path = dir + item.name;
    // The file ending picks the format: ".jpg" writes JPEG without alpha, and anything else writes
    // RGBA PNG.
    bool ok = path.ends_with(".jpg") ? WriteJpeg(p, path) : WritePng(p, path);
    if (!ok) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      ++failures;
    }
  }
  // A failed write does not stop the loop: every item is still tried, and the exit code is 1 if
  // any failed.
  return failures ? 1 : 0;
}
