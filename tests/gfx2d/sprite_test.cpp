// Sprite slots, texture uploads, drawing and collisions on a real GL
// context (Mesa under Xvfb): the runtime is started once by this
// executable's own main, every test draws into the back buffer and reads
// the pixels back.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/status.h"
#include "frame/startup.h"
#include "gfx2d/collision.h"
#include "gfx2d/draw_queue.h"
#include "gfx2d/renderer.h"
#include "gfx2d/sprite_draw.h"
#include "gfx2d/sprite_slots.h"
#include "test_pictures.h"

namespace qbx {
namespace {
using namespace qbx::test;

constexpr int32_t kKey = 0x8000FF;
constexpr int32_t R = 0x0000FF, G = 0x00FF00, B = 0xFF0000, W = 0xFFFFFF, K = kKey;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}
Rgb Colour(int32_t c) { return {c & 255, (c >> 8) & 255, (c >> 16) & 255}; }

// The back buffer's pixel at logical (x, y), y down.
Rgb ScreenPixel(int x, int y) {
  uint8_t p[4] = {};
  SendPendingDraws();
  glReadPixels(x, Renderer()->height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return {p[0], p[1], p[2]};
}

class Sprites : public testing::Test {
 protected:
  void SetUp() override {
    Renderer()->Reset2DState();
    ClearScreen(0);
    SetColourKey(kKey);
    ClearStatus();
  }
  void TearDown() override {
    for (int32_t slot : used_) FreeSprite(slot);
  }
  // Writes the picture as a BMP file and loads it into the slot.
  void Load(int32_t slot, const std::vector<std::vector<int32_t>>& top_first) {
    const std::string path = testing::TempDir() + "sprite" + std::to_string(slot) + ".bmp";
    ASSERT_TRUE(WriteFile(path, MakeBmp24(top_first)));
    LoadSprite(path.c_str(), slot);
    ASSERT_EQ(Status().code, 0u);
    used_.push_back(slot);
  }
  // A w x h picture of one colour.
  void LoadSolid(int32_t slot, int w, int h, int32_t colour) {
    Load(slot, std::vector<std::vector<int32_t>>(h, std::vector<int32_t>(w, colour)));
  }
  std::vector<int32_t> used_;
};

// ---- slots and uploads ------------------------------------------------------

TEST_F(Sprites, TextureSizesAndFreeSlotValues) {
  LoadSolid(1, 1, 1, R);
  const SpriteSlot& s = Renderer()->sprites[1];
  EXPECT_EQ(s.texWidth, 16);
  EXPECT_EQ(s.texHeight, 16);
  EXPECT_FLOAT_EQ(s.uMax, 1.0f / 16);
  EXPECT_FLOAT_EQ(s.vMax, 1.0f / 16);
  EXPECT_NE(s.mipTexture, 0u);

  LoadSolid(2, 17, 3, G);
  const SpriteSlot& t = Renderer()->sprites[2];
  EXPECT_EQ(t.texWidth, 32);
  EXPECT_EQ(t.texHeight, 16);
  int32_t w = 0, h = 0;
  GetSpriteSize(2, &w, &h);
  EXPECT_EQ(w, 17);
  EXPECT_EQ(h, 3);
  double dw = 0, dh = 0;
  GetSpriteSize(2, &dw, &dh);
  EXPECT_EQ(dw, 17.0);

  FreeSprite(2);
  EXPECT_EQ(t.texture, 0u);
  EXPECT_EQ(t.mipTexture, 0u);
  EXPECT_EQ(t.texWidth, -1);
  EXPECT_EQ(t.width, 0);
  EXPECT_FLOAT_EQ(t.uMax, 1.0f);
  GetSpriteSize(2, &w, &h);
  EXPECT_EQ(w + h, 0);
}

TEST_F(Sprites, TextureHoldsThePictureBottomRowFirst) {
  Load(3, {{R, G}, {B, W}});
  glBindTexture(GL_TEXTURE_2D, Renderer()->sprites[3].texture);
  std::vector<uint8_t> tex(16 * 16 * 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex.data());
  auto at = [&](int x, int y) { return Rgb{tex[(y * 16 + x) * 4], tex[(y * 16 + x) * 4 + 1], tex[(y * 16 + x) * 4 + 2]}; };
  EXPECT_EQ(at(0, 0), Colour(B));
  EXPECT_EQ(at(1, 0), Colour(W));
  EXPECT_EQ(at(0, 1), Colour(R));
  EXPECT_EQ(tex[(5 * 16 + 5) * 4 + 3], 0);  // padding is transparent
}

TEST_F(Sprites, BumpTexturesHoldNormalsAndMipmappedCopiesReachOneTexel) {
  const std::string path = testing::TempDir() + "bump.bmp";
  // Heights (blue) flat inside the picture: interior normals point straight up.
  ASSERT_TRUE(WriteFile(path, MakeBmp24(std::vector<std::vector<int32_t>>(4, std::vector<int32_t>(4, 0x800000)))));
  LoadBumpTexture(path.c_str(), 8);
  used_.push_back(8);
  ASSERT_EQ(Status().code, 0u);
  const SpriteSlot& s = Renderer()->sprites[8];
  glBindTexture(GL_TEXTURE_2D, s.texture);
  std::vector<uint8_t> tex(16 * 16 * 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex.data());
  const uint8_t* centre = &tex[(1 * 16 + 1) * 4];
  EXPECT_EQ(centre[0], 127);
  EXPECT_EQ(centre[1], 127);
  EXPECT_EQ(centre[2], 255);
  EXPECT_EQ(centre[3], 255);
  EXPECT_NE(tex[(3 * 16 + 3) * 4 + 0], 127);  // the picture's edge slopes down to the padding
  glBindTexture(GL_TEXTURE_2D, s.mipTexture);
  GLint w = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 4, GL_TEXTURE_WIDTH, &w);
  EXPECT_EQ(w, 1);  // 16, 8, 4, 2, 1
}

TEST_F(Sprites, FontSlotsGetNearestFilteringAndNoMipmappedCopy) {
  LoadSolid(kFontSlotBase + 1, 4, 4, W);
  const SpriteSlot& s = Renderer()->sprites[kFontSlotBase + 1];
  EXPECT_NE(s.texture, 0u);
  EXPECT_EQ(s.mipTexture, 0u);
  glBindTexture(GL_TEXTURE_2D, s.texture);
  GLint filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
  EXPECT_EQ(filter, GL_NEAREST);
}

TEST_F(Sprites, FailedLoadsLeaveTheSlotFree) {
  LoadSolid(4, 2, 2, R);
  LoadSprite("", 4);  // empty name: freed, no error
  EXPECT_EQ(Status().code, 0u);
  EXPECT_EQ(Renderer()->sprites[4].width, 0);

  LoadSolid(4, 2, 2, R);
  LoadSprite((testing::TempDir() + "no-such-picture.png").c_str(), 4);
  EXPECT_EQ(Status().code, 3u);
  EXPECT_EQ(Renderer()->sprites[4].width, 0);

  const std::string junk = testing::TempDir() + "junk.bmp";
  ASSERT_TRUE(WriteFile(junk, {'B', 'M', 1, 2, 3}));
  LoadSolid(4, 2, 2, R);
  LoadSprite(junk.c_str(), 4);
  EXPECT_EQ(Status().code, 3u);
  EXPECT_EQ(Renderer()->sprites[4].texture, 0u);

  LoadSprite(junk.c_str(), kSpriteSlotCount);
  EXPECT_EQ(Status().code, 7u);
  FreeSprite(-1);
  EXPECT_EQ(Status().code, 7u);
}

TEST_F(Sprites, FindFreeSpriteReturnsTheHighestFreeProgramSlot) {
  EXPECT_EQ(FindFreeSprite(), kLastProgramSlot);
  LoadSolid(kLastProgramSlot, 1, 1, R);
  EXPECT_EQ(FindFreeSprite(), kLastProgramSlot - 1);
}

TEST_F(Sprites, ColourKeyOffKeepsTheKeyPixel) {
  Load(5, {{K, R}});
  DrawSprite(5, 10, 10);
  EXPECT_EQ(ScreenPixel(10, 10), Colour(0));
  SetColourKey(-1);
  Load(5, {{K, R}});
  DrawSprite(5, 20, 20);
  EXPECT_EQ(ScreenPixel(20, 20), Colour(K));
}

TEST_F(Sprites, ImageArraysRoundTripWithAlpha) {
  Load(6, {{K, R}, {G, B}});
  ValueArray<int32_t> pixels;
  int32_t w = 0, h = 0;
  const std::string path = testing::TempDir() + "sprite6.bmp";
  ASSERT_TRUE(LoadImageArray(path.c_str(), &w, &h, pixels));
  ASSERT_EQ(w * h, 4);
  // The key pixel is all zeros after the edge fill (no inner neighbours).
  EXPECT_EQ(pixels[0], 0);
  EXPECT_EQ(pixels[1], static_cast<int32_t>(0xFF0000FF));
  EXPECT_EQ(pixels[3], static_cast<int32_t>(0xFFFF0000));

  EXPECT_FALSE(LoadImageArray((testing::TempDir() + "missing.bmp").c_str(), &w, &h, pixels));
  EXPECT_EQ(Status().code, 3u);

  // Ten values for a 4 x 3 picture: refused, the slot keeps its picture.
  ValueArray<int32_t> ten;
  DimArray(ten, 10);
  EXPECT_FALSE(ArrayToSprite(ten, 6, 4, 3));
  EXPECT_EQ(Renderer()->sprites[6].width, 2);

  // Half-transparent blue over red, translucent blending.
  ValueArray<int32_t> one;
  DimArray(one, 1);
  one[0] = static_cast<int32_t>(0x80FF0000u);
  ASSERT_TRUE(ArrayToSprite(one, 7, 1, 1));
  used_.push_back(7);
  ClearScreen(R);
  SetAlphaMode(-1);
  DrawSprite(7, 30, 30);
  const Rgb p = ScreenPixel(30, 30);
  EXPECT_NEAR(p.r, 127, 2);
  EXPECT_NEAR(p.b, 128, 2);
}

// ---- drawing ----------------------------------------------------------------

TEST_F(Sprites, DrawSpritePutsTheTopRowOnTopAndHidesKeyPixels) {
  Load(10, {{R, G, K}, {B, W, R}});
  ClearScreen(0x404040);
  DrawSprite(10, 50, 40);
  EXPECT_EQ(ScreenPixel(50, 40), Colour(R));
  EXPECT_EQ(ScreenPixel(51, 40), Colour(G));
  EXPECT_EQ(ScreenPixel(52, 40), Colour(0x404040));  // keyed: not drawn
  EXPECT_EQ(ScreenPixel(50, 41), Colour(B));
  EXPECT_EQ(ScreenPixel(52, 41), Colour(R));
  EXPECT_EQ(ScreenPixel(49, 40), Colour(0x404040));
  EXPECT_EQ(ScreenPixel(50, 42), Colour(0x404040));
}

TEST_F(Sprites, NegativeSizesMirrorAndZoomScalesAboutTheCentre) {
  Load(11, {{R, G}, {B, W}});
  SetFiltering(0);
  StretchSprite(11, 100, 100, 4, 4);
  EXPECT_EQ(ScreenPixel(100, 100), Colour(R));
  EXPECT_EQ(ScreenPixel(103, 103), Colour(W));
  StretchSprite(11, 204, 100, -4, 4);  // mirrored left to right
  EXPECT_EQ(ScreenPixel(200, 100), Colour(G));
  EXPECT_EQ(ScreenPixel(203, 100), Colour(R));
  StretchSprite(11, 300, 104, 4, -4);  // upside down
  EXPECT_EQ(ScreenPixel(300, 100), Colour(B));
  EXPECT_EQ(ScreenPixel(300, 103), Colour(R));
  // Zoom 2 of a 2 x 2 at (400, 100) covers 399..402.
  DrawSpriteZoom(11, 400, 100, 2, 2);
  EXPECT_EQ(ScreenPixel(399, 99), Colour(R));
  EXPECT_EQ(ScreenPixel(402, 102), Colour(W));
  EXPECT_EQ(ScreenPixel(403, 102), Colour(0));
}

TEST_F(Sprites, PositiveAngleTurnsCounterClockwise) {
  // A 4 x 4 picture, red top row, blue below.
  std::vector<std::vector<int32_t>> pic(4, std::vector<int32_t>(4, B));
  pic[0].assign(4, R);
  Load(12, pic);
  SetFiltering(0);
  DrawSpriteRotated(12, 100, 100, 90);
  // Turned a quarter counter-clockwise, the top row becomes the left column.
  EXPECT_EQ(ScreenPixel(100, 101), Colour(R));
  EXPECT_EQ(ScreenPixel(100, 102), Colour(R));
  EXPECT_EQ(ScreenPixel(103, 101), Colour(B));
  DrawSpriteRotZoom(12, 200, 100, 0, 2);  // 8 x 8 about (202, 102)
  EXPECT_EQ(ScreenPixel(198, 98), Colour(R));
  EXPECT_EQ(ScreenPixel(198, 100), Colour(B));
}

TEST_F(Sprites, AnimationFramesFromASheet) {
  // 64 x 32 sheet of 16 x 16 frames, each frame one colour: frame n has red n * 10.
  std::vector<std::vector<int32_t>> sheet(32, std::vector<int32_t>(64));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) sheet[y][x] = ((y / 16) * 4 + x / 16) * 10 + 5;
  Load(13, sheet);
  SetAnimFrameSize(13, 16, 16);
  SetFiltering(0);
  DrawAnim(13, 5, 100, 100);  // row 1, column 1
  EXPECT_EQ(ScreenPixel(100, 100).r, 55);
  EXPECT_EQ(ScreenPixel(115, 115).r, 55);
  EXPECT_EQ(ScreenPixel(116, 100).r, 0);
  StretchAnim(13, 2, 200, 100, 32, 8);
  EXPECT_EQ(ScreenPixel(200, 100).r, 25);
  EXPECT_EQ(ScreenPixel(231, 107).r, 25);
  DrawAnimRotZoom(13, 7, 300, 100, 45, 1);
  EXPECT_EQ(ScreenPixel(308, 108).r, 75);

  // Without a frame size nothing is drawn; a free slot keeps none.
  SetAnimFrameSize(13, 0, 0);
  DrawAnim(13, 0, 400, 100);
  EXPECT_EQ(ScreenPixel(400, 100).r, 0);
  SetAnimFrameSize(14, 16, 16);
  EXPECT_EQ(Renderer()->sprites[14].frameWidth, 0);
}

TEST_F(Sprites, AdditiveAgainstTranslucentBlending) {
  LoadSolid(15, 4, 4, 200 << 16);  // blue 200
  ClearScreen(100);                // red 100
  SetAlphaMode(0.5);
  DrawSprite(15, 10, 10);
  Rgb p = ScreenPixel(10, 10);
  EXPECT_EQ(p.r, 100);
  EXPECT_NEAR(p.b, 100, 1);
  SetAlphaMode(-0.5);
  DrawSprite(15, 20, 10);
  p = ScreenPixel(20, 10);
  EXPECT_NEAR(p.r, 50, 1);
  EXPECT_NEAR(p.b, 100, 1);
  SetAlphaMode(2);  // additive, alpha clamped to 1
  DrawSprite(15, 30, 10);
  EXPECT_EQ(ScreenPixel(30, 10), (Rgb{100, 0, 200}));
  SetAlphaMode(0);
  DrawSprite(15, 40, 10);
  EXPECT_EQ(ScreenPixel(40, 10), (Rgb{0, 0, 200}));
  // Alpha test off: even keyed (alpha 0) pixels are written.
  Load(16, {{K}});
  SetAlphaTest(1.0);
  DrawSprite(16, 50, 10);
  EXPECT_EQ(ScreenPixel(50, 10), Colour(0));
  SetAlphaTest(0.05);
  ClearScreen(100);
  DrawSprite(16, 50, 10);
  EXPECT_EQ(ScreenPixel(50, 10), Colour(100));
}

TEST_F(Sprites, PolygonFanTrianglesAndStripWithSplits) {
  // Fan: a textured 8 x 8 square from a 2 x 2 picture (texture pixels).
  Load(17, {{R, G}, {B, W}});
  SetFiltering(0);
  BeginPolygon(17, 0);
  PolygonVertex(10, 10, 0, 0, W);
  PolygonVertex(18, 10, 2, 0, W);
  PolygonVertex(18, 18, 2, 2, W);
  PolygonVertex(10, 18, 0, 2, W);
  EndPolygon();
  EXPECT_EQ(ScreenPixel(11, 11), Colour(R));
  EXPECT_EQ(ScreenPixel(16, 16), Colour(W));

  // Separate triangles, untextured, coloured per vertex.
  BeginPolygon(-1, 1);
  PolygonVertex(30, 10, 0, 0, G);
  PolygonVertex(40, 10, 0, 0, G);
  PolygonVertex(30, 20, 0, 0, G);
  PolygonVertex(50, 10, 0, 0, B);
  PolygonVertex(60, 10, 0, 0, B);
  PolygonVertex(50, 20, 0, 0, B);
  EndPolygon();
  EXPECT_EQ(ScreenPixel(31, 11), Colour(G));
  EXPECT_EQ(ScreenPixel(51, 11), Colour(B));
  EXPECT_EQ(ScreenPixel(45, 11), Colour(0));

  // Two strips in one list; the join adds degenerate triangles only.
  BeginPolygon(-1, 2);
  PolygonVertex(100, 10, 0, 0, R);
  PolygonVertex(100, 20, 0, 0, R);
  PolygonVertex(110, 10, 0, 0, R);
  PolygonVertex(110, 20, 0, 0, R);
  PolygonSplit();
  PolygonSplit();  // a second split in a row adds nothing
  EXPECT_EQ(PolygonVertexCount(), 5);
  PolygonVertex(130, 10, 0, 0, R);
  EXPECT_EQ(PolygonVertexCount(), 7);  // the vertex after a split goes in twice
  PolygonVertex(130, 20, 0, 0, R);
  PolygonVertex(140, 10, 0, 0, R);
  PolygonVertex(140, 20, 0, 0, R);
  EndPolygon();
  EXPECT_EQ(ScreenPixel(105, 15), Colour(R));
  EXPECT_EQ(ScreenPixel(135, 15), Colour(R));
  EXPECT_EQ(ScreenPixel(120, 15), Colour(0));  // nothing between the strips

  // The list stays: drawn again after a clear.
  ClearScreen(0);
  EndPolygon();
  EXPECT_EQ(ScreenPixel(135, 15), Colour(R));
}

TEST_F(Sprites, PolygonVertexColoursAndGrowth) {
  BeginPolygon(-1, 0);
  PolygonVertex(0, 0, 0, 0, W);
  EXPECT_EQ(PolygonVertices()[0].a, 255);
  PolygonVertex(0, 0, 0, 0, K);
  EXPECT_EQ(PolygonVertices()[1].a, 0);  // the key colour is transparent
  SetAlphaMode(-0.5);
  PolygonVertex(0, 0, 0, 0, 0x030201);
  const PolygonVertexData& v = PolygonVertices()[2];
  EXPECT_EQ(v.r + v.g * 10 + v.b * 100, 1 + 20 + 300);
  EXPECT_EQ(v.a, 127);
  EXPECT_EQ(PolygonCapacity(), 512);
  for (int i = 0; i < 600; ++i) PolygonVertex(i, 0, 0, 0, W);
  EXPECT_EQ(PolygonVertexCount(), 603);
  EXPECT_EQ(PolygonCapacity(), 128 * (512 / 128 + 1));
  EXPECT_EQ(PolygonVertices()[602].x, 599.0f);
}

// ---- collisions ---------------------------------------------------------------

TEST_F(Sprites, CollisionsNeedSolidPixelsOnBothSides) {
  LoadSolid(20, 8, 8, R);
  LoadSolid(21, 8, 8, G);
  EXPECT_EQ(SpriteCollision(20, 0, 0, 21, 7, 7), 1);
  EXPECT_EQ(SpriteCollision(20, 0, 0, 21, 8, 0), 0);  // boxes only touch
  EXPECT_EQ(SpriteCollision(20, 0, 0, 21, 0, 8), 0);
  EXPECT_EQ(SpriteCollision(20, 0, 0, 21, 20, 0), 0);

  // Solid only in the left half; the right half is keyed away.
  std::vector<std::vector<int32_t>> half(8, std::vector<int32_t>(8, K));
  for (auto& row : half) row.assign(4, B), row.resize(8, K);
  Load(22, half);
  EXPECT_EQ(SpriteCollision(22, 0, 0, 21, 4, 0), 0);  // overlap only in transparent pixels
  EXPECT_EQ(SpriteCollision(22, 0, 0, 21, 3, 6), 1);  // one column of solid overlap
  EXPECT_EQ(SpriteCollision(21, 3, 6, 22, 0, 0), 1);
  EXPECT_EQ(SpriteCollision(22, 0, 0, 30, 0, 0), 0);  // a free slot collides with nothing
}

TEST_F(Sprites, AnimCollisionUsesTheFrameRectangles) {
  // 32 x 16 sheet: frame 0 solid, frame 1 keyed except its bottom-right pixel.
  std::vector<std::vector<int32_t>> sheet(16, std::vector<int32_t>(32, R));
  for (int y = 0; y < 16; ++y)
    for (int x = 16; x < 32; ++x) sheet[y][x] = (x == 31 && y == 15) ? G : K;
  Load(23, sheet);
  SetAnimFrameSize(23, 16, 16);
  LoadSolid(24, 4, 4, B);
  EXPECT_EQ(AnimCollision(23, 0, 0, 0, 24, 0, 2, 2), 1);
  EXPECT_EQ(AnimCollision(23, 1, 0, 0, 24, 0, 2, 2), 0);
  EXPECT_EQ(AnimCollision(23, 1, 0, 0, 24, 0, 15, 15), 1);
  EXPECT_EQ(AnimCollision(23, 1, 0, 0, 24, 0, 16, 15), 0);  // right of the frame
  // A frame number past the sheet finds no pixels rather than stray memory.
  EXPECT_EQ(AnimCollision(23, 9, 0, 0, 24, 0, 2, 2), 0);
}

}  // namespace
}  // namespace qbx
