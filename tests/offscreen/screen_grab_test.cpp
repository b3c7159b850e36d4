// Screen grabs into background images, read back from the window: a grabbed
// picture comes back exactly where it was in every orientation (and whatever
// viewport is set), while a loaded background turns with the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx2d/background.h"
#include "gfx2d/draw_queue.h"
#include "gfx2d/screen_grab.h"
#include "gl_readback.h"
#include "test_pictures.h"

namespace qbx::test {
namespace {

// The whole window, rows bottom first as GL reads them.
std::vector<uint8_t> ReadWindow() {
  const int w = Renderer()->width, h = Renderer()->height;
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  SendPendingDraws();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

// Pixels whose red, green or blue differ (alpha apart); *first names the
// first of them as physical "x, y".
int CountDifferences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                     std::string* first) {
  const int w = Renderer()->width, h = Renderer()->height;
  int n = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2]) continue;
    if (!n++) {
      const int p = static_cast<int>(i / 4);
      *first = std::to_string(p % w) + ", " + std::to_string(h - 1 - p / w);
    }
  }
  return n;
}

using ScreenGrab = GLFixture;

TEST_F(ScreenGrab, GrabbedPictureComesBackPixelForPixelInEveryOrientation) {
  struct Case {
    int orientation;
    Rect viewport;  // w 0: the whole screen
  } cases[] = {{0, {}}, {1, {}}, {2, {}}, {3, {}}, {1, {10, 20, 100, 50}}, {3, {5, 5, 40, 300}}};
  for (const Case& c : cases) {
    SetOrientation(c.orientation);
    ClearScreen(0x102030);
    DrawPattern();
    DrawRect(100, 200, 30, 30, kRed);
    DrawLine(0, 300, 200, 400, kWhite);
    const std::vector<uint8_t> before = ReadWindow();

    GrabBackground(3);
    SetViewport(c.viewport.x, c.viewport.y, c.viewport.w, c.viewport.h);
    ClearScreen(0);
    DrawBackground(3);
    std::string first;
    EXPECT_EQ(CountDifferences(before, ReadWindow(), &first), 0)
        << "orientation " << c.orientation << ", first at physical (" << first << ")";

    // Drawing afterwards is back in the logical frame and viewport.
    SetViewport(0, 0, 0, 0);
    DrawRect(3, 4, 1, 1, kGreen);
    const Point p = LogicalToPhysical(c.orientation, 640, 480, Point{3, 4});
    EXPECT_EQ(WindowPixel(p.x, p.y), kGreen) << "orientation " << c.orientation;
    ReleaseBackground(3);
  }
}

TEST_F(ScreenGrab, GrabbedImageZeroIsTheNextFramesStart) {
  SetOrientation(1);
  ClearScreen(0x102030);
  DrawRect(100, 200, 30, 30, kRed);
  const std::vector<uint8_t> before = ReadWindow();
  GrabBackground(0);
  glClear(GL_COLOR_BUFFER_BIT);
  Renderer()->PrepareNextFrame();
  std::string first;
  EXPECT_EQ(CountDifferences(before, ReadWindow(), &first), 0) << "first at (" << first << ")";
  EXPECT_EQ(WindowPixel(439, 100), kRed);  // logical (100, 200) turned once
  ReleaseBackground(0);
}

TEST_F(ScreenGrab, LoadedBackgroundTurnsWithTheScreen) {
  // 4 x 2: a red top-left pixel on blue.
  std::vector<std::vector<int32_t>> rows(2, std::vector<int32_t>(4, kBlue));
  rows[0][0] = kRed;
  const std::string path = Path("turned.bmp");
  ASSERT_TRUE(WriteFile(path, MakeBmp24(rows)));
  SetOrientation(1);
  LoadBackground(path.c_str());
  ASSERT_EQ(Status().code, 0u);
  // The logical origin sits at the physical top-right corner.
  EXPECT_EQ(WindowPixel(639, 0), kRed);
  EXPECT_EQ(WindowPixel(639, 1), kBlue);
  EXPECT_EQ(WindowPixel(638, 0), kBlue);
  ClearScreen(0);
}

}  // namespace
}  // namespace qbx::test
