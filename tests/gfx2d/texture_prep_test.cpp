// The CPU side of texture uploads: padding sizes, the transparent-edge
// fill, the bottom-up copy, the normal map and the mipmap filter, checked
// against values worked out by hand. No display needed.
#include <gtest/gtest.h>

#include <vector>

#include "gfx2d/image/texture_prep.h"

namespace qbx {
namespace {

TEST(TexturePrep, PaddedSizesStartAt16) {
  const int32_t cases[][2] = {{1, 16}, {16, 16}, {17, 32}, {3, 16}, {100, 128}, {1024, 1024}};
  for (const auto& c : cases) EXPECT_EQ(PaddedTextureSize(c[0]), c[1]) << c[0];
}

TEST(TexturePrep, TransparentEdgesTakeTheMeanOfInnerOpaqueNeighbours) {
  ImageBuffer im;
  ASSERT_TRUE(im.Allocate(4, 4));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = im.Row(y) + x * 4;
      p[0] = static_cast<uint8_t>(10 * x + 100 * y);
      p[1] = 50;
      p[2] = static_cast<uint8_t>(x);
      p[3] = 255;
    }
  }
  im.Row(0)[3] = 0;          // (0, 0): its one inner neighbour (1, 1) is transparent too
  im.Row(1)[4 + 3] = 0;      // (1, 1): inner neighbours (2, 1), (1, 2), (2, 2) count
  im.Row(3)[3 * 4 + 3] = 0;  // (3, 3): only (2, 2) lies inside the border
  FillTransparentEdges(&im);
  EXPECT_EQ(im.Row(0)[0], 0);
  EXPECT_EQ(im.Row(0)[1], 0);
  EXPECT_EQ(im.Row(0)[3], 0);
  // Red of (2,1)=120, (1,2)=210, (2,2)=220 -> 550 / 3 = 183; blue 2, 1, 2 -> 1.
  EXPECT_EQ(im.Row(1)[4 + 0], 183);
  EXPECT_EQ(im.Row(1)[4 + 1], 50);
  EXPECT_EQ(im.Row(1)[4 + 2], 1);
  EXPECT_EQ(im.Row(1)[4 + 3], 0);
  EXPECT_EQ(im.Row(3)[3 * 4 + 0], 220);
}

TEST(TexturePrep, CopyIsBottomRowFirstAndClipsToTheImage) {
  ImageBuffer im;
  ASSERT_TRUE(im.Allocate(2, 3));
  for (int i = 0; i < 6; ++i) im.pixels[i * 4] = static_cast<uint8_t>(i + 1);  // rows 1 2 / 3 4 / 5 6
  std::vector<uint8_t> out(16 * 16 * 4, 0);
  // Three columns from x = 1: only column 1 exists.
  CopyRectUpsideDown(im, 1, 0, 3, 3, 16, out.data());
  auto at = [&](int col, int row) { return out[(row * 16 + col) * 4]; };
  EXPECT_EQ(at(0, 2), 2);  // picture row 0 is the top buffer row of the rectangle
  EXPECT_EQ(at(0, 1), 4);
  EXPECT_EQ(at(0, 0), 6);
  EXPECT_EQ(at(1, 0), 0);
}

TEST(TexturePrep, MipLevelsUseTheirOwnWeights) {
  // 4 x 4, channel value x + 10 y.
  std::vector<uint8_t> buf(4 * 4 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 4; ++c) buf[(y * 4 + x) * 4 + c] = static_cast<uint8_t>(x + 10 * y);
  NextMipLevel(buf.data(), 4);
  // (0,0): (4*0 + 2*1 + 2*21 + 20) / 9 = 7; (1,0): (2*2 + 22) / 3 = 8;
  // (0,1): (2*20 + 21) / 3 = 20; (1,1): 22. The second row read is 2y + 2.
  const int expect[4] = {7, 8, 20, 22};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(buf[i * 4], expect[i]) << i;
  NextMipLevel(buf.data(), 2);
  EXPECT_EQ(buf[0], 7);
}

TEST(TexturePrep, SquaringHalvesTheLongerAxis) {
  std::vector<uint8_t> wide(4 * 1 * 4), tall(1 * 4 * 4);
  for (int i = 0; i < 4; ++i) wide[i * 4] = tall[i * 4] = static_cast<uint8_t>(10 * i + 1);
  EXPECT_EQ(SquareForMipmaps(wide.data(), 4, 1), 1);
  EXPECT_EQ(SquareForMipmaps(tall.data(), 1, 4), 1);
  // (1 + 11) / 2 = 6, (21 + 31) / 2 = 26, then (6 + 26) / 2 = 16.
  EXPECT_EQ(wide[0], 16);
  EXPECT_EQ(tall[0], 16);
}

TEST(TexturePrep, NormalMapOfFlatAndSlopedHeights) {
  const int w = 8, h = 8;
  std::vector<uint8_t> in(w * h * 4), out(w * h * 4);
  for (int i = 0; i < w * h; ++i) {
    in[i * 4 + 2] = 100;
    in[i * 4 + 3] = static_cast<uint8_t>(i);
  }
  MakeNormalMap(in.data(), w, h, out.data());
  EXPECT_EQ(out[0], 127);
  EXPECT_EQ(out[1], 127);
  EXPECT_EQ(out[2], 255);
  EXPECT_EQ(out[17 * 4 + 3], 17);
  // Height rising with x: the normal leans towards -x; y is untouched.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) in[(y * w + x) * 4 + 2] = static_cast<uint8_t>(x * 30);
  MakeNormalMap(in.data(), w, h, out.data());
  const uint8_t* p = &out[(3 * w + 3) * 4];
  // nx = -(4 * 60 / 255), n = 1 / sqrt(nx^2 + 1): R = (nx n + 1) / 2 * 255.
  EXPECT_EQ(p[0], 40);
  EXPECT_EQ(p[1], 127);
  EXPECT_EQ(p[2], 220);
}

}  // namespace
}  // namespace qbx
