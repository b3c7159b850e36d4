// The enlarged frame of a real program under Xvfb (a 1920 x 1080 screen):
// what the X server shows of the window, what the program reads back of its
// frame, the pointer and the mouse device through real X events, resizing,
// full screen and where the scale comes from.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "png_pixels.h"
#include "screenshot.h"

namespace qbx::test {
namespace {

const std::string kProbe = std::string(QBX_BIN_DIR) + "/qbx_scale_probe";
// Draws only queued pictures and text, so its unchanged frames are skipped.
const std::string kSkipProbe = std::string(QBX_BIN_DIR) + "/qbx_skip_probe";
constexpr unsigned kMark = 0x20C0F0;  // as the probe draws it, R + G * 256 + B * 65536

struct Geometry {
  int x = -1, y = -1, w = 0, h = 0;
};

Geometry WindowGeometry(unsigned long window) {
  Geometry g;
  const std::string out = Shell("xdotool getwindowgeometry --shell " + std::to_string(window));
  auto field = [&](const char* name) {
    const size_t at = out.find(std::string(name) + "=");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + std::string(name).size() + 1);
  };
  g.x = field("X");
  g.y = field("Y");
  g.w = field("WIDTH");
  g.h = field("HEIGHT");
  return g;
}

struct Probe {
  TempDir tmp;
  Child child;
  unsigned long window = 0;
  Probe(const std::vector<std::string>& args, const std::vector<std::string>& env = {})
      : child(Argv(args), tmp.path(), "/", env) {}
  static std::vector<std::string> Argv(const std::vector<std::string>& args) {
    std::vector<std::string> argv{kProbe};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
  void Start() {
    ASSERT_TRUE(child.WaitForOutput("frame 3\n", 20)) << child.Stderr();
    window = FindWindow(child.pid(), 10);
    ASSERT_NE(window, 0u);
  }
  std::string Log() const { return ReadFile(tmp.File("ErrorLog.txt")); }
  // The last position the probe printed.
  bool LastMouse(int* x, int* y) const {
    const std::string out = child.Stdout();
    const size_t at = out.rfind("mouse ");
    return at != std::string::npos && std::sscanf(out.c_str() + at, "mouse %d %d", x, y) == 2;
  }
  bool MouseReads(int x, int y) {
    return WaitUntil([&] {
      int mx = 0, my = 0;
      return LastMouse(&mx, &my) && mx == x && my == y;
    }, 5);
  }
};

// The 2 x 2 block of frame pixel (fx, fy) at factor 2, and its surroundings.
void ExpectBlock(const Screenshot& shot, int left, int top, int fx, int fy) {
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx)
      EXPECT_EQ(shot.ScreenPixel(left + 2 * fx + dx, top + 2 * fy + dy), kMark) << dx << "," << dy;
}

TEST(Scaling, TwiceShowsFramePixelsAsBlocksAndTheProgramSeesItsFrame) {
  Probe p({"--scale", "2", "keep", "this"});
  p.Start();
  // The flag is the runtime's; the program sees the rest.
  EXPECT_NE(p.child.Stdout().find("args keep this\n"), std::string::npos) << p.child.Stdout();
  const Geometry g = WindowGeometry(p.window);
  EXPECT_EQ(g.w, 1280);
  EXPECT_EQ(g.h, 960);
  EXPECT_EQ(g.x, 320);  // centred on the screen
  EXPECT_EQ(g.y, 60);

  const Screenshot shot = GrabScreen(p.tmp.path());
  ASSERT_EQ(shot.w, 1920);
  // Logical (10, 20) covers window (20..21, 40..41); its neighbours stay black.
  ExpectBlock(shot, g.x, g.y, 10, 20);
  ExpectBlock(shot, g.x, g.y, 639, 479);
  for (auto [x, y] : {std::pair{19, 40}, {22, 40}, {20, 39}, {21, 42}, {1277, 958}}) {
    EXPECT_EQ(shot.ScreenPixel(g.x + x, g.y + y), 0u) << x << "," << y;
  }

  // Reads see the 640 x 480 frame exactly as drawn.
  const std::string out = p.child.Stdout();
  EXPECT_NE(out.find("getpixel " + std::to_string(kMark) + " 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("screenshot OK\n"), std::string::npos) << out;
  int w = 0, h = 0;
  const std::vector<uint8_t> png = ReadPng(p.tmp.File("frame.png"), &w, &h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  auto rgb = [&](int x, int y) {
    const uint8_t* px = &png[(static_cast<size_t>(y) * w + x) * 4];
    return unsigned{px[0]} | unsigned{px[1]} << 8 | unsigned{px[2]} << 16;
  };
  EXPECT_EQ(rgb(10, 20), kMark);
  EXPECT_EQ(rgb(639, 479), kMark);
  EXPECT_EQ(rgb(11, 20), 0u);
  EXPECT_EQ(rgb(10, 21), 0u);

  // The system pointer at window (300, 200) is frame pixel (150, 100).
  const std::string w_id = std::to_string(p.window);
  Shell("xdotool mousemove --window " + w_id + " 300 200");
  EXPECT_TRUE(p.MouseReads(150, 100)) << p.child.Stdout().substr(out.size());
  Shell("xdotool mousemove --window " + w_id + " 1279 959");
  EXPECT_TRUE(p.MouseReads(639, 479));
}

TEST(Scaling, ResizedWindowTakesTheLargestFactorThatFitsWithBars) {
  Probe p({"--scale", "2"});
  p.Start();
  const std::string w_id = std::to_string(p.window);
  Shell("xdotool windowsize --sync " + w_id + " 1000 700");
  const Geometry g = WindowGeometry(p.window);
  ASSERT_EQ(g.w, 1000);
  ASSERT_EQ(g.h, 700);
  // Factor 1, centred: the frame starts at window (180, 110), black around it.
  Screenshot shot;
  EXPECT_TRUE(WaitUntil([&] {
    shot = GrabScreen(p.tmp.path());
    return shot.w > 0 && shot.ScreenPixel(g.x + 190, g.y + 130) == kMark;
  }, 10));
  EXPECT_EQ(shot.ScreenPixel(g.x + 180 + 639, g.y + 110 + 479), kMark);
  EXPECT_EQ(shot.ScreenPixel(g.x + 191, g.y + 130), 0u);
  EXPECT_EQ(shot.ScreenPixel(g.x + 20, g.y + 40), 0u);  // where factor 2 put it
  EXPECT_EQ(shot.ScreenPixel(g.x + 999, g.y + 699), 0u);

  Shell("xdotool mousemove --window " + w_id + " 190 130");
  EXPECT_TRUE(p.MouseReads(10, 20));
  Shell("xdotool mousemove --window " + w_id + " 5 5");  // on a bar: the frame's edge
  EXPECT_TRUE(p.MouseReads(0, 0));
}

TEST(Scaling, MouseDeviceMovesInFramePixels) {
  Shell("xdotool mousemove 960 540");  // away from the frame's edges
  Probe p({"--scale", "2", "device"});
  p.Start();
  Shell("xdotool windowfocus --sync " + std::to_string(p.window));
  SleepSeconds(0.5);
  int x0 = 0, y0 = 0;
  ASSERT_TRUE(p.LastMouse(&x0, &y0));
  Shell("xdotool mousemove_relative -- 40 -20");
  EXPECT_TRUE(p.MouseReads(x0 + 20, y0 - 10)) << p.child.Stdout();
  Shell("xdotool mousemove_relative -- 1 0");
  Shell("xdotool mousemove_relative -- 1 0");
  EXPECT_TRUE(p.MouseReads(x0 + 21, y0 - 10)) << "two half pixels make one";
}

TEST(Scaling, FullScreenEnlargesTheFrameOnTheDesktopsMode) {
  Probe p({"--scale", "1", "fullscreen"});
  p.Start();
  EXPECT_NE(p.child.Stdout().find("fullscreen 1\n"), std::string::npos) << p.Log();
  EXPECT_NE(p.Log().find("full screen on the desktop's mode 1920x1080, frame scale 2\n"),
            std::string::npos)
      << p.Log();
  Screenshot shot;
  EXPECT_TRUE(WaitUntil([&] {
    shot = GrabScreen(p.tmp.path());
    return shot.w > 0 && shot.ScreenPixel(320 + 20, 60 + 40) == kMark;
  }, 10));
  ExpectBlock(shot, 320, 60, 10, 20);
  ExpectBlock(shot, 320, 60, 639, 479);
}

long LastSkipped(const std::string& out) {
  const size_t at = out.rfind("skipped ");
  return at == std::string::npos ? -1 : std::atol(out.c_str() + at + 8);
}

TEST(Scaling, UnchangedFramesAreStillSkippedAndTheWindowKeepsThem) {
  TempDir tmp;
  Child child({kSkipProbe}, tmp.path(), "/", {"QBX_SCALE=2"});
  ASSERT_TRUE(child.WaitForOutput("skipped ", 20)) << child.Stderr();
  const long before = LastSkipped(child.Stdout());
  SleepSeconds(1.5);
  EXPECT_GT(LastSkipped(child.Stdout()), before + 45);  // of about 90 frames
  // The last presented frame stays on the window: its red top-left cell
  // (32 x 32, at twice the size) and green neighbour.
  const Screenshot shot = GrabScreen(tmp.path());
  ASSERT_EQ(shot.w, 1920);
  EXPECT_EQ(shot.ScreenPixel(320 + 40, 60 + 60), 0x0000FFu);
  EXPECT_EQ(shot.ScreenPixel(320 + 64 + 40, 60 + 60), 0x00FF00u);
}

TEST(Scaling, WhereTheScaleComesFrom) {
  const struct {
    std::vector<std::string> args, env;
    int w, h;
    const char* log;  // part of the error log, "" for nothing to check
  } cases[] = {
      {{"--scale", "fit"}, {}, 1280, 960, "window 1280x960, frame scale 2\n"},
      {{"--scale=2"}, {}, 1280, 960, ""},
      {{}, {"QBX_SCALE=2"}, 1280, 960, ""},
      {{}, {}, 640, 480, ""},
      {{"--scale", "1"}, {"QBX_SCALE=2"}, 640, 480, ""},
      {{}, {"QBX_SCALE=3"}, 1280, 960, "scale 3 does not fit the work area, using 2\n"},
      {{"--scale", "banana"}, {}, 640, 480, "bad --scale value 'banana' (1 to 16 or fit)"},
      {{"--scale", "2"}, {"QBX_NO_FRAMEBUFFERS=1"}, 640, 480,
       "no framebuffer objects: frame scaling off, the window keeps the frame's size\n"},
  };
  for (const auto& c : cases) {
    const std::string name = (c.args.empty() ? "" : c.args[0]) + (c.env.empty() ? "" : " " + c.env[0]);
    Probe p(c.args, c.env);
    p.Start();
    const Geometry g = WindowGeometry(p.window);
    EXPECT_EQ(g.w, c.w) << name;
    EXPECT_EQ(g.h, c.h) << name;
    EXPECT_NE(p.Log().find(c.log), std::string::npos) << name << "\n" << p.Log();
    EXPECT_NE(p.child.Stdout().find("getpixel " + std::to_string(kMark) + " 0\n"),
              std::string::npos) << name;
  }
}

}  // namespace
}  // namespace qbx::test
