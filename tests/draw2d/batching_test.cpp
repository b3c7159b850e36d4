// Queued drawing on a real GL context: a mixed frame gives the same pixels
// whether every quad is sent at once or batched, and reads in the middle of
// a frame see everything drawn before them.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/str_value.h"
#include "core/value_array.h"
#include "gfx2d/draw_queue.h"
#include "gfx2d/font.h"
#include "gfx2d/offscreen.h"
#include "gfx2d/orientation.h"
#include "gfx2d/pixel_transfer.h"
#include "gfx2d/primitives.h"
#include "gfx2d/renderer.h"
#include "gfx2d/screen.h"
#include "gfx2d/sprite_draw.h"
#include "gfx2d/sprite_slots.h"

namespace qbx {
namespace {

// A w x h picture with colour ramps (so filtering shows), a transparent
// disc edge and half-transparent diagonals.
void MakeRampSprite(int32_t slot, int w, int h, int seed) {
  ValueArray<int32_t> px;
  DimArray(px, w * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t r = (x * 255 / (w - 1) + seed * 40) & 0xFF;
      const uint32_t g = (y * 255 / (h - 1) + seed * 90) & 0xFF;
      const uint32_t b = ((x ^ y) * 16 + seed * 7) & 0xFF;
      const int dx = x - w / 2, dy = y - h / 2;
      uint32_t a = dx * dx + dy * dy > w * w / 5 ? 0 : 255;
      if ((x + y) % 7 == 0) a = 128;
      px[y * w + x] = static_cast<int32_t>(r | g << 8 | b << 16 | a << 24);
    }
  }
  ASSERT_TRUE(ArrayToSprite(px, slot, w, h));
}

// Two textures interleaved, every kind of queued quad, blending and alpha
// test changes, and the calls that must send the queue on their way: a
// polygon, a line, an offscreen screen and a viewport change.
void DrawMixedFrame(int orientation) {
  SetOrientation(orientation);
  ClearScreen(0x203040);
  // A tile map as an editor draws it: textures alternating cell by cell,
  // some tiles two cells high over the row below, which must stay on top.
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 12; ++col) {
      const int slot = 1 + (row + col) % 3;
      StretchSprite(slot, 200 + col * 25, 250 + row * 25, 25, (row * 7 + col) % 5 == 0 ? 50 : 25);
    }
  }
  // Neighbours sharing a single column or row of pixels, and ones that
  // only touch: a quad may join an earlier run only in the last case.
  for (int i = 0; i < 6; ++i) {
    StretchSprite(1 + i % 2, 520 + i * 19, 20, 20, 20);
    StretchSprite(1 + i % 2, 480, 60 + i * 19, 20, 20);
    StretchSprite(1 + i % 2, 560 + i * 20, 100, 20, 20);
  }
  for (int i = 0; i < 24; ++i) {
    DrawSprite(1 + i % 2, (i * 37) % 600 - 10, (i * 53) % 440 - 10);
    if (i % 5 == 0) DrawRect(i * 11, i * 7, 9, 13, 0x00FF80 + i);
  }
  SetAlphaMode(-0.5);
  for (int i = 0; i < 8; ++i) StretchSprite(1, 20 + i * 30, 300, 40 - i * 9, 25 + i);
  DrawRect(310, 310, 40, 20, 0xFFFFFF);
  SetAlphaMode(0.7);
  for (int i = 0; i < 8; ++i) DrawSpriteZoom(2, 300 + i * 20, 60 + i * 5, 0.5 + i * 0.3, 1.7 - i * 0.1);
  PrintText(StrValue("Hello, World! 0123"), 10.2, 5.7, 1);
  SetAlphaMode(0);
  for (int i = 0; i < 8; ++i) DrawSpriteRotZoom(3, 50 + i * 45, 200 + (i % 3) * 20, i * 33.3, 0.6 + i * 0.15);
  SetFiltering(0);
  for (int i = 0; i < 4; ++i) DrawSpriteRotated(2, 100 + i * 50, 420, i * 21.0);
  StretchSprite(1, 600, 10, -30, 40);  // mirrored
  SetFiltering(1);
  SetAnimFrameSize(4, 16, 16);
  for (int f = 0; f < 6; ++f) {
    DrawAnim(4, f, 10 + f * 20, 150);
    StretchAnim(4, f, 10 + f * 25, 170, 22, 19);
    DrawAnimRotZoom(4, f, 10 + f * 28, 200, f * 45.0 + 3, 1.0 + f * 0.2);
  }
  // Changes of one setting only, between quads that are otherwise alike.
  for (int i = 0; i < 4; ++i) DrawRect(400 + i * 6, 20, 5, 5, 0x102030 * (i + 1));
  DrawSprite(1, 500, 250);
  SetAlphaTest(0.6);
  DrawSprite(1, 510, 260);
  SetAlphaTest(0.05);
  SetAlphaMode(-0.3);
  DrawSprite(1, 520, 250);
  SetAlphaMode(-0.9);
  DrawSprite(1, 530, 260);
  SetAlphaMode(0);
  StretchSprite(3, 540, 300, 90, 70);
  SetFiltering(0);
  StretchSprite(3, 550, 320, 90, 70);
  SetFiltering(1);
  DrawRect(300, 300, -20, -10, kDefaultColourKey);
  PrintText(StrValue("fixed WIDTH"), 200, 20, 0);
  BeginPolygon(1, 0);
  PolygonVertex(100, 100, 0, 0, 0xFFFFFF);
  PolygonVertex(160, 110, 31, 0, 0xFF00FF);
  PolygonVertex(140, 170, 31, 31, 0xFFFFFF);
  EndPolygon();
  DrawSprite(2, 120, 120);
  DrawLine(0, 0, 639, 479, 0x00FFFF);
  CreateScreen(0, 20, 100, 60);
  UseScreen(0);
  DrawRect(0, 0, 100, 60, 0x404040);
  DrawSprite(1, 10, 10);
  DrawSpriteRotZoom(2, 50, 20, 30, 1.0);
  PrintText(StrValue("screen"), 2, 40, 0);
  UseScreen(-1);
  DrawSprite(20, 500, 400);
  SetViewport(100, 100, 200, 150);
  DrawSprite(1, 0, 0);
  DrawRect(190, 140, 20, 20, 0x0000FF);
  SetViewport(0, 0, 0, 0);
  DrawSprite(1, 600, 440);
}

std::vector<uint8_t> WindowPixels() {
  const OpenGLDizevide* r = Renderer();
  std::vector<uint8_t> rgba(static_cast<size_t>(r->width) * r->height * 4);
  SendPendingDraws();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, r->width, r->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

class Batching : public testing::Test {
 protected:
  void SetUp() override {
    Renderer()->Reset2DState();
    MakeRampSprite(1, 32, 32, 1);
    MakeRampSprite(2, 24, 40, 2);
    MakeRampSprite(3, 50, 30, 3);
    MakeRampSprite(4, 64, 32, 4);
  }
  void TearDown() override {
    SetDrawBatching(true);
    SetOrientation(0);
    Renderer()->Reset2DState();
    for (int32_t slot : {1, 2, 3, 4, 20}) FreeSprite(slot);
  }
};

TEST_F(Batching, MixedFrameGivesTheSamePixelsSentAtOnceOrBatched) {
  for (int o = 0; o < 4; ++o) {
    SetDrawBatching(false);
    DrawMixedFrame(o);
    const std::vector<uint8_t> at_once = WindowPixels();
    Renderer()->Reset2DState();
    SetDrawBatching(true);
    DrawMixedFrame(o);
    const std::vector<uint8_t> batched = WindowPixels();
    Renderer()->Reset2DState();
    ASSERT_EQ(at_once.size(), batched.size());
    int differing = 0, drawn = 0;
    for (size_t i = 0; i < batched.size(); i += 4) {
      differing += at_once[i] != batched[i] || at_once[i + 1] != batched[i + 1] ||
                   at_once[i + 2] != batched[i + 2];
      drawn += batched[i] != 0x40 || batched[i + 1] != 0x30 || batched[i + 2] != 0x20;
    }
    EXPECT_EQ(differing, 0) << "orientation " << o;
    EXPECT_GT(drawn, 20000) << "orientation " << o;  // the frame is not just the clear
  }
}

TEST_F(Batching, ReadsInTheMiddleOfAFrameSeeEveryDrawBeforeThem) {
  ValueArray<int32_t> red;
  DimArray(red, 8 * 8);
  for (int i = 0; i < 64; ++i) red[i] = static_cast<int32_t>(0xFF0000FFu);
  ASSERT_TRUE(ArrayToSprite(red, 5, 8, 8));
  ClearScreen(0);
  SetFiltering(0);
  struct Step {
    void (*draw)();
    int x, y;
    int32_t colour;
  } steps[] = {
      {[] { DrawSprite(5, 10, 10); }, 12, 12, 0x0000FF},
      {[] { DrawRect(11, 11, 4, 4, 0xFF0000); }, 12, 12, 0xFF0000},
      {[] { StretchSprite(5, 10, 10, 2, 2); }, 10, 10, 0x0000FF},
      {[] { SetAlphaMode(1); DrawRect(12, 12, 2, 2, 0x00FF00); SetAlphaMode(0); }, 12, 12, 0xFFFF00},
      {[] { DrawSpriteRotZoom(5, 100, 100, 45, 2); }, 104, 104, 0x0000FF},
  };
  for (const Step& s : steps) {
    s.draw();
    EXPECT_EQ(GetPixel(s.x, s.y), s.colour) << s.x << "," << s.y;
  }
  // A grab sees them too.
  DrawRect(30, 30, 4, 4, 0x00FF00);
  GrabSprite(6, 30, 30, 4, 4);
  ValueArray<int32_t> grabbed;
  ASSERT_TRUE(SpriteToArray(6, grabbed));
  EXPECT_EQ(grabbed[0] & 0xFFFFFF, 0x00FF00);
  FreeSprite(5);
  FreeSprite(6);
}

}  // namespace
}  // namespace qbx
