// Primitives, viewport and orientation, background images and bitmap fonts
// on a real GL context (Mesa under Xvfb); pixels are read back from the back
// buffer. The runtime is started once by this executable's own main.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "core/status.h"
#include "frame/frame_loop.h"
#include "frame/startup.h"
#include "frame/window.h"
#include "gfx2d/background.h"
#include "gfx2d/draw_queue.h"
#include "gfx2d/font.h"
#include "gfx2d/image/image_buffer.h"
#include "gfx2d/orientation.h"
#include "gfx2d/primitives.h"
#include "gfx2d/renderer.h"
#include "gfx2d/sprite_draw.h"
#include "gfx2d/sprite_slots.h"
#include "test_pictures.h"

namespace qbx {
namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
constexpr Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};
constexpr int32_t kRedC = 0x0000FF, kBlueC = 0xFF0000, kWhiteC = 0xFFFFFF;

// The back buffer's pixel at physical (x, y), y down from the window's top.
Rgb Pixel(int x, int y) {
  uint8_t p[4] = {};
  SendPendingDraws();
  glReadPixels(x, Renderer()->height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

class Draw2D : public testing::Test {
 protected:
  void SetUp() override {
    Renderer()->Reset2DState();
    ClearScreen(0);
    ClearStatus();
    SetFont(0);
  }
  std::string TempFile(const std::string& name) { return testing::TempDir() + name; }
};

// ---- primitives ---------------------------------------------------------------

TEST_F(Draw2D, RectanglesWithNegativeSizesIncludeTheCornerPixel) {
  DrawRect(10, 10, -3, 2, kRedC);
  for (int y = 9; y <= 12; ++y) {
    for (int x = 7; x <= 11; ++x) {
      bool inside = x >= 8 && x <= 10 && y >= 10 && y <= 11;
      EXPECT_EQ(Pixel(x, y), inside ? kRed : kBlack) << x << "," << y;
    }
  }
  DrawRect(100, 100, 4, -2, kBlueC);  // rows 99 and 100
  EXPECT_EQ(Pixel(100, 98), kBlack);
  EXPECT_EQ(Pixel(100, 99), kBlue);
  EXPECT_EQ(Pixel(103, 100), kBlue);
  EXPECT_EQ(Pixel(104, 100), kBlack);
  EXPECT_EQ(Pixel(100, 101), kBlack);
}

TEST_F(Draw2D, LinesSetTheirEndPixelAndPointsOnePixel) {
  DrawLine(5, 5, 5, 5, kWhiteC);
  EXPECT_EQ(Pixel(5, 5), kWhite);
  EXPECT_EQ(Pixel(4, 5), kBlack);
  EXPECT_EQ(Pixel(6, 5), kBlack);
  EXPECT_EQ(Pixel(5, 6), kBlack);
  DrawLine(20, 30, 25, 30, kRedC);
  for (int x = 20; x <= 25; ++x) EXPECT_EQ(Pixel(x, 30), kRed) << x;
  EXPECT_EQ(Pixel(26, 30), kBlack);
  SetPixel(300, 200, kBlueC);
  EXPECT_EQ(Pixel(300, 200), kBlue);
  EXPECT_EQ(Pixel(301, 200), kBlack);
}

TEST_F(Draw2D, ClearingOffKeepsTheLastFrame) {
  DrawRect(50, 50, 10, 10, kRedC);
  ClearScreen(-1);
  ShowScreen();
  EXPECT_EQ(Pixel(55, 55), kRed);
  ClearScreen(0);  // clearing back on: cleared at once and every frame
  EXPECT_EQ(Pixel(55, 55), kBlack);
}

TEST_F(Draw2D, QuarterTurnedViewportAndPointMap) {
  SetScreen(800, 600, 0);
  ASSERT_EQ(Renderer()->width, 800);
  SetOrientation(7);
  EXPECT_EQ(GetOrientation(), 3);
  SetOrientation(-1);
  EXPECT_EQ(GetOrientation(), 0);
  SetOrientation(1);
  int w = 0, h = 0;
  GetScreenSize(&w, &h);
  EXPECT_EQ(w, 600);
  EXPECT_EQ(h, 800);
  SetViewport(0, 0, 100, 50);
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[0], 750);
  EXPECT_EQ(vp[1], 500);
  EXPECT_EQ(vp[2], 50);
  EXPECT_EQ(vp[3], 100);
  SetViewport(0, 0, 0, 0);
  ClearScreen(0);
  SetPixel(0, 0, kWhiteC);
  Point p = LogicalToPhysical(1, 800, 600, Point{0, 0});
  EXPECT_EQ(p.x, 799);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(Pixel(799, 0), kWhite);
  EXPECT_EQ(Pixel(0, 0), kBlack);
  SetOrientation(0);
  SetScreen(640, 480, 0);
  ASSERT_EQ(Renderer()->width, 640);
}

TEST_F(Draw2D, SpritesPartlyOutsideTheViewDrawTheirVisiblePart) {
  const std::string path = TempFile("square.bmp");
  ASSERT_TRUE(test::WriteFile(
      path, test::MakeBmp24(std::vector<std::vector<int32_t>>(20, std::vector<int32_t>(20, kRedC)))));
  LoadSprite(path.c_str(), 40);
  ASSERT_EQ(Status().code, 0u);
  StretchSprite(40, -10, 100, 20, 20);    // half off the left edge
  StretchSprite(40, 630, 200, 20, 20);    // half off the right edge
  StretchSprite(40, 100, -19, 20, 20);    // one row showing at the top
  StretchSprite(40, 300, 300, -20, -20);  // mirrored, wholly inside
  DrawSprite(40, 640, 0);                 // wholly outside
  EXPECT_EQ(Pixel(0, 105), kRed);
  EXPECT_EQ(Pixel(9, 105), kRed);
  EXPECT_EQ(Pixel(10, 105), kBlack);
  EXPECT_EQ(Pixel(639, 205), kRed);
  EXPECT_EQ(Pixel(105, 0), kRed);
  EXPECT_EQ(Pixel(105, 1), kBlack);
  EXPECT_EQ(Pixel(290, 290), kRed);
  FreeSprite(40);
}

// ---- background images --------------------------------------------------------

TEST_F(Draw2D, BackgroundIsTiledAndDrawnInsteadOfClearing) {
  // 600 x 300: red left half, blue right half.
  std::vector<std::vector<int32_t>> rows(300, std::vector<int32_t>(600, kRedC));
  for (auto& row : rows)
    for (int x = 300; x < 600; ++x) row[x] = kBlueC;
  const std::string path = TempFile("background.bmp");
  ASSERT_TRUE(test::WriteFile(path, test::MakeBmp24(rows)));
  LoadBackground(path.c_str());
  ASSERT_EQ(Status().code, 0u);
  const BackgroundImage& b = Renderer()->backgrounds[0];
  EXPECT_EQ(b.columns, 2);
  EXPECT_EQ(b.rows, 1);
  EXPECT_EQ(b.tile_size, 512);
  ShowScreen();  // the next frame starts from the background
  EXPECT_EQ(Pixel(10, 10), kRed);
  EXPECT_EQ(Pixel(590, 10), kBlue);
  EXPECT_EQ(Pixel(10, 299), kRed);
  EXPECT_EQ(Pixel(10, 300), kBlack);  // beyond the picture
  LoadBackground("no-such-background.png");
  EXPECT_EQ(Status().code, 3u);
  EXPECT_TRUE(Renderer()->backgrounds[0].Empty());
  EXPECT_EQ(Pixel(10, 10), kBlack);
}

// ---- fonts ----------------------------------------------------------------------

// Expected pixels of a built-in glyph: white mask pixels, the dark outline
// around them, nothing elsewhere.
TEST_F(Draw2D, BuiltInGlyphShowsItsMaskAndOutline) {
  PrintText(StrValue("A"), 100, 100, 0);
  const uint32_t mask = 0x00A5394E;  // 'A'
  auto on = [&](int c, int r) {
    return c >= 1 && c <= 5 && r >= 1 && r <= 6 && ((mask >> ((r - 1) * 5 + (c - 1))) & 1);
  };
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      Rgb expected = kBlack;
      if (on(c, r)) {
        expected = kWhite;
      } else if (c < 7 && (on(c - 1, r) || on(c + 1, r) || on(c, r - 1) || on(c, r + 1))) {
        expected = Rgb{8, 8, 8};
      }
      EXPECT_EQ(Pixel(100 + c, 100 + r), expected) << "column " << c << " row " << r;
    }
  }
}

std::vector<Rgb> Cell(int x, int y) {
  std::vector<Rgb> out;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) out.push_back(Pixel(x + c, y + r));
  return out;
}

TEST_F(Draw2D, UpperBytesMirrorAndByte128EndsTheText) {
  PrintText(StrValue("H"), 10, 10, 0);
  PrintText(StrValue("\xC8"), 30, 10, 0);  // 200 mod 128 = 72, 'H'
  EXPECT_EQ(Cell(10, 10), Cell(30, 10));
  PrintText(StrValue("A\x80" "B"), 50, 10, 0);
  PrintText(StrValue("A"), 70, 10, 0);
  EXPECT_EQ(Cell(50, 10), Cell(70, 10));
  EXPECT_EQ(Cell(58, 10), std::vector<Rgb>(64, kBlack));  // no 'B'
}

TEST_F(Draw2D, TextStartsAtTheNextWholePixel) {
  PrintText(StrValue("X"), 10.2, 40, 0);
  PrintText(StrValue("X"), 11, 60, 0);
  PrintText(StrValue("X"), 10, 80, 0);
  EXPECT_EQ(Cell(11, 40), Cell(11, 60));
  EXPECT_NE(Cell(11, 40), Cell(11, 80));
}

TEST_F(Draw2D, WidthsSizesAndFontSelection) {
  EXPECT_EQ(TextWidth(StrValue("ab"), 0), 16);  // 128-pixel font: 8 per character
  EXPECT_EQ(TextWidth(StrValue("ab"), 1), 16);  // the built-in metrics are all 8
  int32_t w = 0, h = 0;
  GetFontSize(&w, &h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  EXPECT_EQ(FindFreeFont(), 31);
  SetFont(32);
  EXPECT_EQ(Status().code, 7u);
  EXPECT_EQ(CurrentFont(), 0);
  ClearStatus();
  LoadFont("no-such-font.png", 5);
  EXPECT_EQ(Status().code, 3u);
  EXPECT_EQ(CurrentFont(), 5);
  GetFontSize(&w, &h);  // the built-in font stands in
  EXPECT_EQ(w, 8);
  EXPECT_EQ(FindFreeFont(), 31);
  LoadFont("", 5);  // releases it
  EXPECT_EQ(FindFreeFont(), 31);
  SetFont(0);
  PrintText(StrValue(std::string(200, 'x').c_str()), 0, 200, 0);
  EXPECT_EQ(TextBufferCapacity(), 896);  // 800 vertices: 128 * (800 / 128 + 1)
}

TEST_F(Draw2D, FontLayoutsFollowThePictureShape) {
  struct Case {
    int w, h, cell_w, cell_h;
  } cases[] = {{256, 128, 16, 16}, {256, 256, 16, 32}, {128, 256, 8, 16}};
  for (const Case& c : cases) {
    std::vector<std::vector<int32_t>> rows(c.h, std::vector<int32_t>(c.w, 0));
    rows[c.h - 1][c.w - 1] = kWhiteC;
    const std::string path = TempFile("font.bmp");
    ASSERT_TRUE(test::WriteFile(path, test::MakeBmp24(rows)));
    LoadFont(path.c_str(), 3);
    ASSERT_EQ(Status().code, 0u);
    int32_t w = 0, h = 0;
    GetFontSize(&w, &h);
    EXPECT_EQ(w, c.cell_w) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.cell_h) << c.w << "x" << c.h;
  }
  LoadFont("", 3);
}

// The metric scan on a picture made in memory (no GL needed for this part).
TEST(FontMetrics, ScanFindsGlyphEdgesAndSpacing) {
  ImageBuffer picture;
  ASSERT_TRUE(picture.Allocate(256, 128));  // 128 characters of 16 x 16
  auto mark = [&](int k, int col0, int col1) {
    for (int col = col0; col <= col1; ++col)
      picture.Row((k / 16) * 16 + 5)[((k % 16) * 16 + col) * 4 + 3] = 255;
  };
  mark('A', 3, 9);
  mark('B', 3, 15);
  mark('j', 2, 5);
  GlyphMetrics m[256];
  MeasureFont(picture, 256, m);
  EXPECT_EQ(m['A'].left, 3);
  EXPECT_EQ(m['A'].width, 8);  // columns 3..9 and one spacing column
  EXPECT_EQ(m['B'].width, 13);  // no room for spacing
  EXPECT_FLOAT_EQ(m['A'].u0, (1 * 16 + 3) / 256.0f);
  EXPECT_FLOAT_EQ(m['A'].u1, (1 * 16 + 3 + 8) / 256.0f);
  EXPECT_EQ(m['C'].width, 16);  // an empty cell advances a whole cell
  EXPECT_EQ(m[' '].width, m['j'].width);
  EXPECT_FLOAT_EQ(m[' '].u0, 0.0f);
  EXPECT_EQ(m['A' + 128].width, m['A'].width);
  EXPECT_EQ(m[' ' + 128].width, 16);  // copied before the space took j's width
}

TEST(StartupFont, SmallFontBesideTheProgramIsLoaded) {
  test::TempDir dir;
  const std::string probe = dir.File("probe");
  std::filesystem::copy_file(std::string(QBX_BIN_DIR) + "/qbx_font_probe", probe);
  std::vector<std::vector<int32_t>> rows(128, std::vector<int32_t>(256, 0));
  rows[0][0] = kWhiteC;
  ASSERT_TRUE(test::WriteFile(dir.File("smalfont.bmp"), test::MakeBmp24(rows)));
  test::Child child({probe}, dir.path(), "/");
  ASSERT_EQ(child.Wait(30), 0) << child.Stderr();
  EXPECT_NE(child.Stdout().find("font 16 x 16\n"), std::string::npos) << child.Stdout();
}

}  // namespace
}  // namespace qbx
