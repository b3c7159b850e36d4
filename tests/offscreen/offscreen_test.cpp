// Offscreen screens on a real GL context (Mesa under Xvfb): made, drawn
// into, ended by hand and by the frame, in every orientation. Run twice: on
// framebuffer objects, and with QBX_NO_FRAMEBUFFERS=1 on the copy fallback
// that paints screens on the back buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/frame_loop.h"
#include "gfx2d/framebuffer.h"
#include "gfx2d/orientation.h"
#include "gfx2d/offscreen.h"
#include "gfx2d/pixel_transfer.h"
#include "gl_readback.h"

namespace qbx {
namespace {
using namespace qbx::test;

// Every test starts and ends on the window.
class Offscreen : public GLFixture {
 protected:
  void SetUp() override {
    UseScreen(-1);
    GLFixture::SetUp();
  }
  void TearDown() override {
    UseScreen(-1);
    GLFixture::TearDown();
  }
};

// ---- making screens -----------------------------------------------------------

TEST_F(Offscreen, CreateScreenSizesTheSlotAndStartsTransparent) {
  CreateScreen(0, 10, 100, 50);
  const SpriteSlot& s = Renderer()->sprites[10];
  EXPECT_EQ(s.width, 100);
  EXPECT_EQ(s.height, 50);
  EXPECT_EQ(s.texWidth, 128);
  EXPECT_EQ(s.texHeight, 64);
  EXPECT_FLOAT_EQ(s.uMax, 100.0f / 128);
  EXPECT_FLOAT_EQ(s.vMax, 50.0f / 64);
  EXPECT_EQ(Renderer()->screens[0].slot, 10);
  EXPECT_EQ(Renderer()->screens[0].framebuffer != 0, !CopyPath());
  const Texels t = ReadTexture(10);
  ASSERT_EQ(t.rgba.size(), 100u * 50 * 4);
  for (uint8_t b : t.rgba) ASSERT_EQ(b, 0);

  // Small sizes still get the smallest sprite texture.
  CreateScreen(1, 11, 5, 3);
  EXPECT_EQ(Renderer()->sprites[11].texWidth, 16);
  EXPECT_EQ(Renderer()->sprites[11].texHeight, 16);
}

TEST_F(Offscreen, ScreensThatCannotBeMade) {
  LoadSprite("", 12);
  CreateScreen(2, 12, 0, 10);
  EXPECT_EQ(Renderer()->sprites[12].width, 0);
  EXPECT_NE(ErrorLogText().find("can't create FBO for neg dims 0x10\n"), std::string::npos);
  CreateScreen(2, 12, 20, -4);
  EXPECT_EQ(Renderer()->sprites[12].width, 0);
  // Screen numbers outside 0..31 are ignored, slots outside the program's
  // range refused.
  CreateScreen(32, 13, 8, 8);
  CreateScreen(-1, 13, 8, 8);
  EXPECT_EQ(Renderer()->sprites[13].width, 0);
  CreateScreen(3, 65504, 8, 8);
  EXPECT_EQ(Status().code, 7u);
  CreateScreen(3, -1, 8, 8);
  EXPECT_EQ(Status().code, 7u);
  // A screen that was never made can be used: drawing stays on the window.
  UseScreen(2);
  EXPECT_EQ(CurrentScreen(), 2);
  DrawRect(0, 0, 2, 2, kRed);
  UseScreen(-1);
  EXPECT_EQ(WindowPixel(1, 1), kRed);
  UseScreen(40);
  EXPECT_EQ(CurrentScreen(), 40);
  DrawRect(3, 3, 1, 1, kGreen);
  UseScreen(-1);
  EXPECT_EQ(CurrentScreen(), -1);
  EXPECT_EQ(WindowPixel(3, 3), kGreen);
}

// ---- drawing into screens -----------------------------------------------------

TEST_F(Offscreen, DrawingLandsInTheSpriteAndTheWindowKeepsItsPicture) {
  DrawRect(0, 0, 300, 200, kBlue);
  CreateScreen(1, 11, 100, 50);
  UseScreen(1);
  int vx, vy, vw, vh;
  GetViewport(&vx, &vy, &vw, &vh);
  EXPECT_EQ(vw, CopyPath() ? 100 : 100);
  EXPECT_EQ(vh, 50);
  DrawRect(0, 0, 3, 2, kRed);
  SetPixel(99, 49, kGreen);
  DrawRect(40, 20, 10, 10, kOdd);
  UseScreen(-1);
  EXPECT_EQ(CurrentScreen(), -1);

  const Texels t = ReadTexture(11);
  ASSERT_EQ(t.w, 100);
  EXPECT_EQ(t.Colour(0, 0), kRed);
  EXPECT_EQ(t.Alpha(0, 0), 255);
  EXPECT_EQ(t.Colour(2, 1), kRed);
  EXPECT_EQ(t.Alpha(3, 0), 0);  // never drawn: still transparent
  EXPECT_EQ(t.Alpha(0, 2), 0);
  EXPECT_EQ(t.Colour(99, 49), kGreen);
  EXPECT_EQ(t.Colour(45, 25), kOdd);
  EXPECT_EQ(t.Alpha(45, 25), 255);

  // The window shows what it showed before, also under the screen's area.
  for (auto [x, y] : {std::pair{0, 0}, {99, 49}, {45, 25}, {150, 100}}) {
    EXPECT_EQ(WindowPixel(x, y), kBlue) << x << "," << y;
  }
  EXPECT_EQ(WindowPixel(300, 100), 0);
  // And the sprite draws like any other, transparent parts included.
  DrawSprite(11, 200, 300);
  EXPECT_EQ(WindowPixel(200, 300), kRed);
  EXPECT_EQ(WindowPixel(210, 300), 0);
  EXPECT_EQ(WindowPixel(245, 325), kOdd);
}

TEST_F(Offscreen, KeyColourRectanglesPunchTransparentHoles) {
  CreateScreen(0, 10, 64, 32);
  UseScreen(0);
  int sw = 0, sh = 0;
  GetScreenSize(&sw, &sh);  // the screen's sprite while it is the target
  EXPECT_EQ(sw, 64);
  EXPECT_EQ(sh, 32);
  DrawRect(0, 0, 64, 32, kWhite);
  DrawRect(10, 10, 20, 5, kKey);
  UseScreen(-1);
  GetScreenSize(&sw, &sh);
  EXPECT_EQ(sw, 640);
  const Texels t = ReadTexture(10);
  EXPECT_EQ(t.Alpha(5, 5), 255);
  EXPECT_EQ(t.Alpha(10, 10), 0);
  EXPECT_EQ(t.Alpha(29, 14), 0);
  EXPECT_EQ(t.Alpha(30, 14), 255);
  EXPECT_EQ(t.Alpha(29, 15), 255);
  DrawRect(0, 0, 100, 100, kBlue);
  DrawSprite(10, 0, 0);
  EXPECT_EQ(WindowPixel(15, 12), kBlue);
  EXPECT_EQ(WindowPixel(5, 5), kWhite);
}

TEST_F(Offscreen, AScreenKeepsItsPictureFromOneUseToTheNext) {
  CreateScreen(4, 14, 40, 40);
  UseScreen(4);
  DrawRect(0, 0, 10, 10, kRed);
  UseScreen(4);  // ends the first use, starts a second
  DrawRect(20, 20, 10, 10, kGreen);
  UseScreen(-1);
  const Texels t = ReadTexture(14);
  EXPECT_EQ(t.Colour(5, 5), kRed);
  EXPECT_EQ(t.Colour(25, 25), kGreen);
  EXPECT_EQ(t.Alpha(15, 15), 0);
}

TEST_F(Offscreen, AScreenFollowsAPictureLoadedIntoItsSlot) {
  CreateScreen(9, 19, 32, 32);
  ValueArray<int32_t> px;
  DimArray(px, 20 * 10);
  for (int i = 0; i < 200; ++i) px[i] = static_cast<int32_t>(0xFF000000u | kBlue);
  ASSERT_TRUE(ArrayToSprite(px, 19, 20, 10));
  UseScreen(9);
  DrawRect(0, 0, 2, 2, kRed);
  UseScreen(-1);
  const Texels t = ReadTexture(19);
  ASSERT_EQ(t.w, 20);
  EXPECT_EQ(t.Colour(1, 1), kRed);
  EXPECT_EQ(t.Colour(2, 2), kBlue);
  EXPECT_EQ(t.Colour(19, 9), kBlue);

  // Remaking the screen being drawn ends it first.
  UseScreen(9);
  CreateScreen(9, 19, 8, 8);
  EXPECT_EQ(CurrentScreen(), -1);
  EXPECT_EQ(Renderer()->sprites[19].width, 8);
}

TEST_F(Offscreen, ScreensAreUprightInEveryOrientationAndTheFrameEndsThem) {
  for (int o = 1; o < 4; ++o) {
    SetOrientation(o);
    CreateScreen(5, 15, 30, 20);
    UseScreen(5);
    DrawRect(0, 0, 3, 2, kRed);
    EXPECT_EQ(GetPixel(1, 1), kRed) << o;
    // Showing the frame ends the screen before the buffers swap.
    ShowScreen();
    EXPECT_EQ(CurrentScreen(), -1);
    EXPECT_EQ(GetOrientation(), o);
    const Texels t = ReadTexture(15);
    EXPECT_EQ(t.Colour(0, 0), kRed) << o;
    EXPECT_EQ(t.Colour(2, 1), kRed) << o;
    EXPECT_EQ(t.Alpha(3, 0), 0) << o;
    EXPECT_EQ(t.Alpha(0, 2), 0) << o;
  }
}

TEST_F(Offscreen, GetPixelInsideAScreenReadsTheScreen) {
  CreateScreen(6, 16, 20, 10);
  UseScreen(6);
  DrawRect(4, 5, 1, 1, kOdd);
  EXPECT_EQ(GetPixel(4, 5), kOdd);
  // Undrawn parts of a screen: transparent black in a framebuffer; on the
  // copy path they are painted in the key colour until the screen ends.
  EXPECT_EQ(GetPixel(5, 5), CopyPath() ? kKey : 0);
  EXPECT_EQ(GetPixel(20, 5), 0);
}

TEST_F(Offscreen, GrabSpriteInsideAScreenReadsTheScreen) {
  CreateScreen(7, 17, 64, 64);
  UseScreen(7);
  DrawPattern();
  EXPECT_EQ(GrabSprite(21, 20, 30, 16, 12), 1);
  UseScreen(-1);
  ExpectPattern(ReadTexture(21), 0);
}

// ---- framebuffer rules --------------------------------------------------------

TEST_F(Offscreen, FramebufferSupportAndBindingRules) {
  if (CopyPath()) {
    EXPECT_EQ(Framebuffers(), nullptr);
    EXPECT_NE(ErrorLogText().find("can't use framebuffer object\n"), std::string::npos);
    return;
  }
  ASSERT_NE(Framebuffers(), nullptr);
  CreateScreen(8, 18, 32, 32);
  OffscreenScreen& s = Renderer()->screens[8];
  EXPECT_NE(s.depth_buffer, 0u);
  EXPECT_EQ(s.tex_width, 32);
  ASSERT_TRUE(BindScreenFramebuffer(&s));
  EXPECT_FALSE(BindScreenFramebuffer(&s));
  EXPECT_NE(ErrorLogText().find("Trying to rebind the same FBO again. Need to end first\n"),
            std::string::npos);
  EndScreenFramebuffer(&s);
  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(s.saved_binding, -1);
}

}  // namespace
}  // namespace qbx
