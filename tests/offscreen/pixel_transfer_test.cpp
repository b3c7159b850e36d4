// Pixel transfer on a real GL context (Mesa under Xvfb): single pixels and
// rectangles read in every orientation, sprites read back into arrays and
// saved as PNG, JPEG and BMP files that are decoded again through libpng
// and libjpeg, and screenshots. Run with and without framebuffer objects,
// which change how sprites are read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode_direct.h"
#include "gfx2d/pixel_transfer.h"
#include "gl_readback.h"

namespace qbx {
namespace {
using namespace qbx::test;

using PixelTransfer = GLFixture;

TEST_F(PixelTransfer, GetPixelReturnsTheColourWithoutAlphaInEveryOrientation) {
  for (int o = 0; o < 4; ++o) {
    SetOrientation(o);
    ClearScreen(0);
    SetAlphaMode(-0.5);  // a translucent draw must not put alpha in the result
    DrawRect(7, 3, 1, 1, kWhite);
    SetAlphaMode(0);
    DrawRect(9, 3, 1, 1, kOdd);
    EXPECT_EQ(GetPixel(9, 3), kOdd) << o;
    const int32_t half = GetPixel(7, 3);
    EXPECT_EQ(half >> 24, 0) << o;
    EXPECT_NEAR(half & 0xFF, 128, 2) << o;
    EXPECT_EQ(half, (half & 0xFF) * 0x010101) << o;
    EXPECT_EQ(GetPixel(8, 3), 0) << o;
    EXPECT_EQ(GetPixel(9, 4), 0) << o;
    EXPECT_EQ(GetPixel(-1, 3), 0);
    EXPECT_EQ(GetPixel(9, 5000), 0);
  }
}

TEST_F(PixelTransfer, GrabSpriteTakesTheLogicalRectangleInEveryOrientation) {
  for (int o = 0; o < 4; ++o) {
    SetOrientation(o);
    ClearScreen(0);
    DrawPattern();
    SetPixel(4, 4, kOdd);  // where the key probe writes and restores
    EXPECT_EQ(GrabSprite(20, 20, 30, 16, 12), 1);
    const SpriteSlot& s = Renderer()->sprites[20];
    EXPECT_EQ(s.texWidth, 16);
    EXPECT_EQ(s.texHeight, 16);
    const Texels t = ReadTexture(20);
    ExpectPattern(t, o);
    EXPECT_EQ(t.Alpha(1, 1), 0) << o;  // the key colour is transparent
    EXPECT_EQ(GetPixel(4, 4), kOdd) << o;
    EXPECT_EQ(GetPixel(21, 31), kKey & 0xFFFFFF) << o;
    // Drawn back where it came from, it covers the pattern exactly.
    ClearScreen(0);
    DrawSprite(20, 20, 30);
    EXPECT_EQ(GetPixel(20, 30), kRed) << o;
    EXPECT_EQ(GetPixel(35, 41), kOdd) << o;
    EXPECT_EQ(GetPixel(36, 41), 0) << o;
  }
}

TEST_F(PixelTransfer, GrabSpriteReusesTexturesAndFreesOnZeroSizes) {
  DrawRect(0, 0, 50, 50, kGreen);
  SetAnimFrameSize(22, 4, 4);
  ASSERT_EQ(GrabSprite(22, 0, 0, 16, 12), 1);
  const GLuint first = Renderer()->sprites[22].texture;
  SetAnimFrameSize(22, 4, 4);
  ASSERT_EQ(GrabSprite(22, 2, 2, 10, 10), 1);
  EXPECT_EQ(Renderer()->sprites[22].texture, first);
  EXPECT_EQ(Renderer()->sprites[22].frameWidth, 0);
  ASSERT_EQ(GrabSprite(22, 0, 0, 40, 10), 1);
  EXPECT_EQ(Renderer()->sprites[22].texWidth, 64);
  EXPECT_EQ(ReadTexture(22).Colour(39, 9), kGreen);
  EXPECT_EQ(GrabSprite(22, 0, 0, 0, 10), 1);
  EXPECT_EQ(Renderer()->sprites[22].width, 0);
  EXPECT_EQ(Renderer()->sprites[22].texture, 0u);
  // Bad requests fail without touching anything else.
  EXPECT_EQ(GrabSprite(22, 0, 0, -4, 10), 0);
  EXPECT_EQ(GrabSprite(22, 0, 0, 1 << 20, 10), 0);
  EXPECT_EQ(GrabSprite(65504, 0, 0, 4, 4), 0);
  EXPECT_EQ(Status().code, 7u);
}

TEST_F(PixelTransfer, GrabSpritePartlyOffScreenIsBlackAndTransparentThere) {
  const int W = Renderer()->width;
  DrawRect(0, 0, 2, 2, kRed);
  DrawRect(W - 2, 0, 2, 2, kGreen);
  ASSERT_EQ(GrabSprite(23, -2, -2, 4, 4), 1);
  Texels t = ReadTexture(23);
  EXPECT_EQ(t.Alpha(0, 0), 0);
  EXPECT_EQ(t.Colour(0, 0), 0);
  EXPECT_EQ(t.Colour(2, 2), kRed);
  EXPECT_EQ(t.Alpha(3, 3), 255);
  ASSERT_EQ(GrabSprite(23, W - 2, 0, 4, 2), 1);
  t = ReadTexture(23);
  EXPECT_EQ(t.Colour(1, 1), kGreen);
  EXPECT_EQ(t.Alpha(2, 0), 0);
}

// ---- sprites into memory and files --------------------------------------------

TEST_F(PixelTransfer, SpriteToArrayGivesEveryPixelWithAlphaTopRowFirst) {
  ValueArray<int32_t> in;
  DimArray(in, 6);
  const int32_t values[6] = {0x11223344, static_cast<int32_t>(0xFF0000FFu), 0x00000000,
                             static_cast<int32_t>(0x80FEDCBAu), 0x7F010203, -1};
  for (int i = 0; i < 6; ++i) in[i] = values[i];
  ASSERT_TRUE(ArrayToSprite(in, 24, 3, 2));
  ValueArray<int32_t> out;
  ASSERT_TRUE(SpriteToArray(24, out));
  ASSERT_EQ(out.Size(0), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], values[i]) << i;

  ValueArray<int32_t> untouched;
  DimArray(untouched, 2);
  FreeSprite(25);
  EXPECT_FALSE(SpriteToArray(25, untouched));
  EXPECT_EQ(untouched.Size(0), 2);
}

// A 5 x 4 sprite: opaque colours with one transparent pixel at (1, 2).
void MakeSavedSprite(int32_t slot) {
  ValueArray<int32_t> px;
  DimArray(px, 20);
  for (int i = 0; i < 20; ++i) {
    px[i] = static_cast<int32_t>(0xFF000000u | (uint32_t(i * 12) << 16) | (uint32_t(200 - i * 9) << 8) |
                                 uint32_t(i * 5));
  }
  px[2 * 5 + 1] = 0x00ABCDEF;
  ASSERT_TRUE(ArrayToSprite(px, slot, 5, 4));
}

TEST_F(PixelTransfer, SaveSpriteWritesPngJpegOrBmpByTheName) {
  MakeSavedSprite(26);
  const Texels want = ReadTexture(26);

  ASSERT_TRUE(SaveSprite(Path("sprite.PNG").c_str(), 26));
  Decoded png = ReadPngDirect(Path("sprite.PNG"));
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 5);
  EXPECT_EQ(png.bytes, want.rgba);

  ASSERT_TRUE(SaveSprite(Path("sprite.jpg").c_str(), 26));
  Decoded jpg = ReadJpegDirect(Path("sprite.jpg"));
  ASSERT_TRUE(jpg.ok);
  ASSERT_EQ(jpg.width, 5);
  ASSERT_EQ(jpg.height, 4);
  ASSERT_EQ(jpg.components, 3);
  // Small and busy, so only the average of each channel is held close.
  for (int c = 0; c < 3; ++c) {
    long got = 0, expect = 0;
    for (int i = 0; i < 20; ++i) {
      got += jpg.bytes[i * 3 + c];
      expect += want.rgba[i * 4 + c];
    }
    EXPECT_NEAR(got / 20.0, expect / 20.0, 8) << c;
  }

  for (const char* name : {"sprite.bmp", "sprite"}) {
    ASSERT_TRUE(SaveSprite(Path(name).c_str(), 26)) << name;
    const std::vector<uint8_t> b = ReadBytes(Path(name));
    ASSERT_EQ(b.size(), 54u + 16 * 4) << name;
    ASSERT_EQ(b[0], 'B');
    EXPECT_EQ(Le32(b, 18), 5u);
    EXPECT_EQ(Le32(b, 22), 4u);
    // File row 1 is picture row 2 (bottom-up); its pixel 1 is the hole.
    const uint8_t* hole = &b[54 + 16 * 1 + 3];
    EXPECT_EQ(hole[0], 128);
    EXPECT_EQ(hole[1], 0);
    EXPECT_EQ(hole[2], 255);
    const uint8_t* first = &b[54 + 16 * 3];  // picture row 0, pixel 0
    EXPECT_EQ(first[0], want.rgba[2]);
    EXPECT_EQ(first[1], want.rgba[1]);
    EXPECT_EQ(first[2], want.rgba[0]);
  }
  EXPECT_EQ(Status().code, 0u);
}

TEST_F(PixelTransfer, FailedSavesSetStatus3) {
  MakeSavedSprite(27);
  EXPECT_FALSE(SaveSprite(Path("no/such/folder/x.png").c_str(), 27));
  EXPECT_EQ(Status().code, 3u);
  ClearStatus();
  EXPECT_FALSE(SaveSprite(Path("free.png").c_str(), 28));
  EXPECT_EQ(Status().code, 3u);
  ClearStatus();
  EXPECT_FALSE(SaveScreenshot(Path("no/such/folder/x.bmp").c_str()));
  EXPECT_EQ(Status().code, 3u);
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(PixelTransfer, SaveScreenshotShowsTheScreenAsThePlayerSeesIt) {
  for (int o : {0, 1}) {
    SetOrientation(o);
    ClearScreen(0);
    DrawPattern();
    SetAlphaMode(-0.5);
    DrawRect(50, 60, 4, 4, kWhite);
    SetAlphaMode(0);
    const std::string name = Path("shot" + std::to_string(o) + ".png");
    const int32_t free_before = FindFreeSprite();
    ASSERT_TRUE(SaveScreenshot(name.c_str())) << o;
    Decoded d = ReadPngDirect(name);
    ASSERT_TRUE(d.ok);
    int lw, lh;
    GetScreenSize(&lw, &lh);
    ASSERT_EQ(d.width, lw) << o;
    ASSERT_EQ(d.height, lh) << o;
    for (int y = 0; y < lh; y += 7) {
      for (int x = 0; x < lw; x += 5) {
        const uint8_t* p = &d.bytes[(static_cast<size_t>(y) * lw + x) * 4];
        ASSERT_EQ(p[0] | (p[1] << 8) | (p[2] << 16), GetPixel(x, y)) << o << " " << x << "," << y;
        ASSERT_EQ(p[3], 255);
      }
    }
    const uint8_t* key = &d.bytes[(static_cast<size_t>(31) * lw + 21) * 4];
    EXPECT_EQ(key[0] | (key[1] << 8) | (key[2] << 16), kKey);
    EXPECT_EQ(key[3], 255);
    // The slot it borrowed is free again.
    EXPECT_EQ(FindFreeSprite(), free_before);
  }
  // JPEG and BMP go the same way.
  SetOrientation(0);
  ClearScreen(kOdd);
  ASSERT_TRUE(SaveScreenshot(Path("shot.jpg").c_str()));
  Decoded j = ReadJpegDirect(Path("shot.jpg"));
  ASSERT_TRUE(j.ok);
  EXPECT_EQ(j.width, Renderer()->width);
  EXPECT_NEAR(j.bytes[0], 0x78, 4);
  EXPECT_NEAR(j.bytes[1], 0x56, 4);
  EXPECT_NEAR(j.bytes[2], 0x34, 4);
}

}  // namespace
}  // namespace qbx
