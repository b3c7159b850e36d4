// Frames that are not drawn again: a small tile editor under Xvfb, looked at
// through the X server's own pixels (screenshots), never through GL. While
// nothing changes the runtime skips frames and the window keeps the last
// drawn one; a moved pointer, a painted cell, a reloaded picture and an
// exposed window each bring the picture up to date.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "screenshot.h"

namespace qbx::test {
namespace {

const std::string kProbe = std::string(QBX_BIN_DIR) + "/qbx_skip_probe";
const std::string kCover = std::string(QBX_BIN_DIR) + "/qbx_cover_window";
constexpr int kWindowX = 192, kWindowY = 144;  // the window, centred on 1024 x 768

constexpr unsigned kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kYellow = 0x00FFFF;
constexpr unsigned kWhite = 0xFFFFFF;

struct Probe {
  TempDir tmp;
  Child child;
  // The pointer, in window pixels. The probe hides the system pointer and
  // reads the mouse as a device, from the middle of the window on, so the
  // test moves it by steps.
  int x = 320, y = 240;

  explicit Probe(const std::vector<std::string>& env = {})
      : child({kProbe}, tmp.path(), "/", env) {}

  void Start() {
    const unsigned long window = FindWindow(child.pid(), 20);
    ASSERT_NE(window, 0u) << child.Stderr();
    Shell("xdotool windowfocus --sync " + std::to_string(window));
    SleepSeconds(0.5);
    MovePointer(300, 200);
  }
  void MovePointer(int wx, int wy) {
    Shell("xdotool mousemove_relative -- " + std::to_string(wx - x) + " " + std::to_string(wy - y));
    x = wx;
    y = wy;
    SleepSeconds(0.3);
  }
  // The last count the probe printed, or -1.
  long Skipped() const {
    const std::string out = child.Stdout();
    const size_t at = out.rfind("skipped ");
    return at == std::string::npos ? -1 : std::atol(out.c_str() + at + 8);
  }
  bool SkipsMore(long than, double seconds) {
    return WaitUntil([&] { return Skipped() > than; }, seconds);
  }
  Screenshot Shot() { return GrabScreen(tmp.path()); }
};

// Checkerboard colour of the cell holding window pixel (x, y).
unsigned Checker(int x, int y) { return (x / 32 + y / 32) % 2 == 0 ? kRed : kGreen; }

struct Look {
  int x, y;
  unsigned colour;
};

// Takes screenshots until the window shows every expected colour (a change
// takes a frame or two to reach the screen); empty when it does, else what
// the last screenshot showed instead.
std::string Mismatch(Probe& p, const std::vector<Look>& looks, double seconds = 3) {
  std::string last = "no screenshot";
  WaitUntil(
      [&] {
        const Screenshot shot = p.Shot();
        if (shot.w != 1024) return false;
        last.clear();
        for (const Look& l : looks) {
          if (shot.Pixel(l.x, l.y) != l.colour) {
            last += "(" + std::to_string(l.x) + "," + std::to_string(l.y) + ") shows " +
                    std::to_string(shot.Pixel(l.x, l.y)) + " ";
          }
        }
        return last.empty();
      },
      seconds);
  return last;
}

TEST(FrameSkip, UnchangedFramesAreSkippedAndEveryChangeShows) {
  Probe p;
  p.Start();
  ASSERT_TRUE(p.SkipsMore(20, 10)) << p.child.Stdout() << p.child.Stderr();

  // The window shows the last drawn frame: tiles and the cursor.
  EXPECT_EQ(Mismatch(p, {{16, 48, Checker(16, 48)},
                         {48, 48, Checker(48, 48)},
                         {400, 300, Checker(400, 300)},
                         {624, 464, Checker(624, 464)},
                         {p.x + 3, p.y + 3, kWhite}}),
            "");

  // The pointer moves: the cursor follows and the tile under its old place shows.
  const int old_x = p.x, old_y = p.y;
  p.MovePointer(100, 100);
  EXPECT_EQ(Mismatch(p, {{103, 103, kWhite}, {old_x + 3, old_y + 3, Checker(old_x, old_y)}}), "");

  // A click paints the cell under the pointer (cell 3, 3).
  Shell("xdotool click 1");
  EXPECT_EQ(Mismatch(p, {{120, 120, kBlue}, {150, 120, Checker(150, 120)}}), "");

  // Another picture under the same slot: the red cells turn yellow although
  // the frame draws exactly the same calls as before.
  Shell("xdotool type t");
  EXPECT_EQ(Mismatch(p, {{16, 16, kYellow}, {48, 16, kGreen}}), "");

  // Another window passes over part of ours: what it covered is drawn again.
  const long before_cover = p.Skipped();
  ASSERT_TRUE(p.SkipsMore(before_cover, 5));
  Shell(kCover + " " + std::to_string(kWindowX + 400) + " " + std::to_string(kWindowY + 300) +
        " 150 100 300");
  std::vector<Look> uncovered;
  for (auto [x, y] : {std::pair{410, 310}, {470, 350}, {540, 390}}) {
    uncovered.push_back({x, y, Checker(x, y) == kRed ? kYellow : kGreen});
  }
  EXPECT_EQ(Mismatch(p, uncovered), "");

  // And skipping goes on once nothing changes any more.
  EXPECT_TRUE(p.SkipsMore(p.Skipped(), 5));
}

TEST(FrameSkip, SwitchedOffEveryFrameIsDrawn) {
  Probe p({"QBX_NO_FRAME_SKIP=1"});
  p.Start();
  ASSERT_TRUE(p.child.WaitForOutput("skipped", 10)) << p.child.Stderr();
  SleepSeconds(1.0);
  EXPECT_EQ(p.Skipped(), 0);
}

}  // namespace
}  // namespace qbx::test
