// Keyboard, typed characters, mouse and joysticks of a real program, driven
// by real X events under Xvfb (and SDL's virtual joystick).
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"

namespace qbx::test {
namespace {

const std::string kProbe = std::string(QBX_BIN_DIR) + "/qbx_input_probe";

struct Probe {
  TempDir tmp;
  Child child;
  unsigned long window = 0;
  Probe(const std::string& scenario, const std::vector<std::string>& env = {})
      : child({kProbe, scenario}, tmp.path(), "/", env) {}
  void Focus(double settle = 0.2) {
    window = FindWindow(child.pid(), 20);
    ASSERT_NE(window, 0u) << child.Stderr();
    Shell("xdotool windowfocus --sync " + std::to_string(window));
    ASSERT_TRUE(Saw("focused", 10)) << child.Stdout();
    SleepSeconds(settle);
  }
  bool Saw(const std::string& line, double seconds = 5) {
    return child.WaitForOutput(line + "\n", seconds);
  }
  void Xdo(const std::string& args) { Shell("xdotool " + args); }
};

TEST(Keyboard, HeldKeysReadAsDikCodesAndTypedCharactersQueue) {
  Probe p("keys");
  p.Focus();
  p.Xdo("keydown a");
  EXPECT_TRUE(p.Saw("key 30 1")) << p.child.Stdout();
  p.Xdo("keyup a");
  EXPECT_TRUE(p.Saw("key 30 0"));
  p.Xdo("keydown Control_L");
  EXPECT_TRUE(p.Saw("key 29 1"));
  EXPECT_TRUE(p.Saw("k285 1"));  // codes are taken mod 256
  p.Xdo("keyup Control_L");
  EXPECT_TRUE(p.Saw("key 29 0"));
  p.Xdo("keydown Right");
  EXPECT_TRUE(p.Saw("key 205 1"));  // an extended key
  p.Xdo("keyup Right");

  p.Xdo("type abc");
  p.Xdo("key Return");
  p.Xdo("key BackSpace");
  EXPECT_TRUE(p.Saw("char 8"));
  // The typed bytes in order, leaving out the key lines between them; the
  // first 'a' came from holding the key above.
  std::string chars, out = p.child.Stdout();
  for (size_t at = out.find("char "); at != std::string::npos; at = out.find("char ", at + 1))
    chars += out.substr(at + 5, out.find('\n', at) - at - 5) + " ";
  EXPECT_EQ(chars, "97 97 98 99 10 8 ") << out;
}

TEST(Keyboard, AtMostSixteenCharactersWait) {
  Probe p("queue");
  ASSERT_TRUE(p.Saw("ready", 20));
  p.Focus();  // within the two seconds the probe leaves characters waiting
  p.Xdo("type --delay 5 abcdefghijklmnopqrst");  // 20 characters
  EXPECT_TRUE(p.Saw("waiting 16", 10)) << p.child.Stdout();
}

// Lines of out that are exactly line.
int CountLines(const std::string& out, const std::string& line) {
  int n = 0;
  for (size_t at = out.find(line + "\n"); at != std::string::npos;
       at = out.find(line + "\n", at + 1))
    n += at == 0 || out[at - 1] == '\n';
  return n;
}

TEST(Taps, KeyOrButtonTappedBetweenFramesReadsDownInExactlyOneFrame) {
  Probe p("taps");
  p.Focus();
  // Without a delay xdotool sends each press and its release together: both
  // land between two frames.
  for (int i = 0; i < 3; ++i) {
    p.Xdo("key --delay 0 a");
    SleepSeconds(0.1);
  }
  for (int i = 0; i < 3; ++i) {
    p.Xdo("click --delay 0 1");
    SleepSeconds(0.1);
  }
  std::string out;
  WaitUntil([&] {
    out = p.child.Stdout();
    return CountLines(out, "down 1 0 0 0") + CountLines(out, "down 0 1 1 1") >= 6;
  }, 5);
  SleepSeconds(0.3);  // and no more come
  out = p.child.Stdout();
  EXPECT_EQ(CountLines(out, "down 1 0 0 0"), 3) << out;
  EXPECT_EQ(CountLines(out, "down 0 1 1 1"), 3) << out;
  size_t lines = 0;
  for (size_t at = out.find("down "); at != std::string::npos; at = out.find("down ", at + 1))
    ++lines;
  EXPECT_EQ(lines, 6u) << out;
}

TEST(Taps, AKeyPressedJustBeforeAClickIsDownInTheClicksFrame) {
  Probe p("taps");
  p.Focus();
  // Shift + click and the like: the key goes down a moment before the
  // button, so a program that reads the mouse and then the keys must never
  // see the button down without the key.
  for (int i = 0; i < 40; ++i) {
    p.Xdo("keydown a mousedown 1");
    SleepSeconds(0.03);
    p.Xdo("mouseup 1 keyup a");
    SleepSeconds(0.011 + 0.003 * (i % 5));  // the chords fall at every point of a frame
  }
  SleepSeconds(0.3);
  const std::string out = p.child.Stdout();
  EXPECT_GE(CountLines(out, "down 1 1 1 1"), 40) << out;
  EXPECT_EQ(CountLines(out, "down 0 1 1 1"), 0) << out;
}

TEST(Taps, AnInstantEscapeEndsTheProgramEveryTime) {
  for (int i = 0; i < 20; ++i) {
    Probe p("taps");
    p.Focus(0);  // the key goes to the window once it reports the focus
    p.Xdo("key --delay 0 Escape");
    ASSERT_EQ(p.child.Wait(5), 0) << "try " << i + 1;
  }
}

// The share of one core that process pid uses over the next seconds.
double CpuShareOver(int pid, double seconds) {
  const double before = CpuSeconds(pid);
  SleepSeconds(seconds);
  return (CpuSeconds(pid) - before) / seconds;
}

// The mouse is read as a device with the pointer hidden, and as the system
// pointer with it shown.
class Wait : public ::testing::TestWithParam<bool> {};

TEST_P(Wait, WaitKeyAndWaitMouseEndOnAHeldPressAndOnAnInstantTap) {
  Probe p("wait", GetParam() ? std::vector<std::string>{"QBX_PROBE_SHOW_MOUSE=1"}
                             : std::vector<std::string>{});
  p.Focus();
  struct Round {
    std::string wait;   // the probe's name for the wait
    const char* other;  // input of the other device, which must not end it
    const char* held;   // a 100 ms press
    const char* tap;    // an instant press and release
  } rounds[] = {
      {"waitkey", "click 1", "keydown a sleep 0.1 keyup a", "key --delay 0 a"},
      {"waitmouse", "key b", "mousedown 1 sleep 0.1 mouseup 1", "click --delay 0 1"},
  };
  for (const Round& r : rounds) {
    ASSERT_TRUE(p.Saw(r.wait + " 1"));
    if (r.wait == "waitmouse") {
      // A key held meanwhile does not make the wait spin.
      p.Xdo("keydown b");
      const double busy = CpuShareOver(p.child.pid(), 1.0);
      p.Xdo("keyup b");
      EXPECT_LT(busy, 0.3) << "share of a core used while waiting with a key held";
    }
    p.Xdo(r.other);
    SleepSeconds(0.3);
    EXPECT_EQ(p.child.Stdout().find(r.wait + " 1 done"), std::string::npos) << r.other;
    p.Xdo(r.held);
    EXPECT_TRUE(p.Saw(r.wait + " 1 done")) << p.child.Stdout();
    ASSERT_TRUE(p.Saw(r.wait + " 2"));
    p.Xdo(r.tap);
    EXPECT_TRUE(p.Saw(r.wait + " 2 done")) << p.child.Stdout();
  }
  EXPECT_EQ(p.child.Wait(10), 0);
}

INSTANTIATE_TEST_SUITE_P(Pointer, Wait, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Shown" : "Hidden"; });

TEST(Mouse, RelativeMovesAndButtonsAreClampedToTheWindow) {
  Probe p("mouse");
  p.Focus();
  // The pointer starts where the system pointer is: the middle of the
  // window on the test screen. Each move waits for its frame, as the moves
  // of one frame add up.
  EXPECT_TRUE(p.Saw("mouse 320 240 0 0")) << p.child.Stdout();
  p.Xdo("mousemove_relative -- -2000 -2000");
  EXPECT_TRUE(p.Saw("mouse 0 0 0 0")) << p.child.Stdout();
  p.Xdo("mousemove_relative 25 40");
  EXPECT_TRUE(p.Saw("mouse 25 40 0 0")) << p.child.Stdout();
  p.Xdo("mousemove_relative 5000 5000");
  EXPECT_TRUE(p.Saw("mouse 640 480 0 0")) << p.child.Stdout();
  // Pinned at the edge, a move back counts from the edge at once.
  p.Xdo("mousemove_relative -- -10 -20");
  EXPECT_TRUE(p.Saw("mouse 630 460 0 0")) << p.child.Stdout();
  p.Xdo("mousedown 1");
  EXPECT_TRUE(p.Saw("mouse 630 460 1 0"));
  p.Xdo("mousedown 3");
  EXPECT_TRUE(p.Saw("mouse 630 460 1 1"));
  p.Xdo("mouseup 1");
  p.Xdo("mouseup 3");
  EXPECT_TRUE(p.Saw("mouse 630 460 0 0"));
  p.Xdo("click 4");
  EXPECT_TRUE(p.Saw("axis2 1")) << p.child.Stdout();
  std::string out = p.child.Stdout();
  EXPECT_EQ(out.find(" 641 "), std::string::npos);
  EXPECT_EQ(out.find(" 481 "), std::string::npos);
}

TEST(Mouse, ShownPointerGivesPositionsAndNoWheel) {
  Probe p("mouse", {"QBX_PROBE_SHOW_MOUSE=1"});
  p.Focus();
  std::string geometry = Shell("xdotool getwindowgeometry " + std::to_string(p.window));
  // The window sits at (192, 144) on the 1024 x 768 test screen.
  p.Xdo("mousemove 292 244");
  EXPECT_TRUE(p.Saw("mouse 100 100 0 0")) << p.child.Stdout() << geometry;
  p.Xdo("click 4");
  p.Xdo("click 5");
  p.Xdo("mousemove 293 244");
  EXPECT_TRUE(p.Saw("mouse 101 100 0 0"));
  EXPECT_EQ(p.child.Stdout().find("axis2"), std::string::npos);
}

TEST(Joystick, VirtualDeviceReadsAxesButtonsAndHat) {
  Probe p("joystick");
  ASSERT_EQ(p.child.Wait(30), 0) << p.child.Stderr();
  std::string out = p.child.Stdout();
  EXPECT_NE(out.find("count 1 name "), std::string::npos) << out;
  EXPECT_NE(out.find("Test Pad\n"), std::string::npos) << out;
  // Full right, full up (-32768 reads as -1), half of Z; button 3 pressed.
  EXPECT_NE(out.find("x 1.000 y -1.000 z 0.500 b3 128 b4 0 b32 0 povx 1 povy 1\n"),
            std::string::npos) << out;
  EXPECT_NE(out.find("state 1 -1 0 0\n"), std::string::npos) << out;
  // A quarter turn: (x, y) becomes (-y, x).
  EXPECT_NE(out.find("turned x 1.000 y 1.000 povx -1 povy 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("centred povx 0 povy 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("rumble 32767 32767\n"), std::string::npos) << out;
  EXPECT_NE(out.find("absent x 0.000 b0 0\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace qbx::test
