// Start-up, window and frame loop of a real program under Xvfb, driven with
// real X events.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"

namespace qbx::test {
namespace {

// The probe is started with its argument text as separate arguments; the X11 client is run through
// the shell with "close WINDOW_ID" or "focus-root".
const std::string kProbe = std::string(QBX_BIN_DIR) + "/qbx_probe";
const std::string kX11Client = std::string(QBX_BIN_DIR) + "/qbx_x11_client";

// The start-up lines, in order, as the error log must hold them.
const char* const kStartupLog =
    "Start new log...\n"
    "timer\n"
    "rozi\n"
    "rozi init\n"
    "WIN32 init video\n"
    "*** OpenGL Software Emulation - update driver!\n"
    "get accurate timer - 1st call\n"
    "flip - 1st call\n"
    "BGRA ext supported\n";

// One probe run in its own temporary folder, where the error log read by Log() is written; window
// stays 0 until StartFocused finds it.
struct Program {
  TempDir tmp;
  Child child;
  unsigned long window = 0;
  explicit Program(const std::string& args, const std::string& cwd = "/")
      : child(Argv(args), tmp.path(), cwd) {}
  // Splits the argument text at single blanks, so "frames 0" becomes {kProbe, "frames", "0"}, two
  // blanks in a row give an empty argument and an empty text gives the probe path alone.
  static std::vector<std::string> Argv(const std::string& args) {
    std::vector<std::string> argv{kProbe};
    size_t start = 0;
    while (start < args.size()) {
      size_t blank = args.find(' ', start);
      if (blank == std::string::npos) blank = args.size();
      argv.push_back(args.substr(start, blank - start));
      start = blank + 1;
    }
    return argv;
  }
  std::string Log() const { return ReadFile(tmp.File("ErrorLog.txt")); }
  // Starts the frame loop, finds the window and gives it the focus.
  void StartFocused() {
    // Waiting for the third frame means the frame loop is running before the window is looked up
    // by process id.
    ASSERT_TRUE(child.WaitForOutput("frame 3\n", 20)) << child.Stderr();
    window = FindWindow(child.pid(), 10);
    ASSERT_NE(window, 0u);
    Focus();
  }
  void Focus() {
    // The --sync option makes xdotool wait until the window has the focus; the pause after it
    // gives the program a moment before the test reads its output.
    Shell("xdotool windowfocus --sync " + std::to_string(window));
    SleepSeconds(0.3);
  }
  // The number after the last "frame " printed, or 0 before any frame, so comparisons against it
  // work from the start.
  long LastFrame() const {
    std::string out = child.Stdout();
    size_t at = out.rfind("frame ");
    return at == std::string::npos ? 0 : std::atol(out.c_str() + at + 6);
  }
};

TEST(Startup, LogsInOrderAndWorksFromTheExecutablesFolder) {
  // The probe is started in "/", yet it must report its own folder as the working directory, so
  // start-up changes into the executable's folder.
  Program p("end", "/");
  ASSERT_EQ(p.child.Wait(30), 0) << p.child.Stderr();
  std::string log = p.Log();
  // rfind with position 0 matches only at the start, so the log must begin with exactly these
  // lines.
  EXPECT_EQ(log.rfind(kStartupLog, 0), 0u) << log;
  EXPECT_NE(log.find("Texture size limit: "), std::string::npos);
  const char* later[] = {"init fbo\n", "2D VP\n", "DARO init [OK]\n", "Cptn\n", "Network\n",
                         "Input\n", "Window mode\n", "Create DXin\n", "reptr\n", "getexe\n",
                         "cd\n", "exepath=curdir= " QBX_BIN_DIR "\n", "Init Finalized\n",
                         "Shutdown QBX\n", "qbx is shut down\n"};
  size_t pos = 0;
  for (const char* line : later) {
    size_t at = log.find(line, pos);
    ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    // Searching on from just past the last match is what checks the order, not only that each line
    // is there.
    pos = at + 1;
  }
  // Exactly one start marker: the previous run's log was deleted.
  EXPECT_EQ(log.find("Start new log...", 1), std::string::npos);
  std::string out = p.child.Stdout();
  EXPECT_NE(out.find("cwd " QBX_BIN_DIR "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("args end\n"), std::string::npos) << out;
  EXPECT_NE(out.find("cmdline " + kProbe + " end\n"), std::string::npos) << out;
}

TEST(Startup, PreviousLogIsReplaced) {
  TempDir tmp;
  // A log from an earlier run with its own start marker; after this run neither its text nor a
  // second marker may remain.
  WriteFile(tmp.File("ErrorLog.txt"), "Start new log...\nold run\n");
  Child child({kProbe, "end"}, tmp.path(), "/");
  ASSERT_EQ(child.Wait(30), 0);
  std::string log = ReadFile(tmp.File("ErrorLog.txt"));
  EXPECT_EQ(log.find("old run"), std::string::npos);
  EXPECT_EQ(log.find("Start new log...", 1), std::string::npos);
}

TEST(Startup, NoDisplayEndsWithOneClearLine) {
  TempDir tmp;
  // env removes every display variable before starting the probe, so no display can be opened.
  Child child({"/usr/bin/env", "-u", "DISPLAY", "-u", "SDL_VIDEODRIVER", "-u", "WAYLAND_DISPLAY",
               kProbe, "end"},
              tmp.path(), "/");
  int code = child.Wait(30);
  EXPECT_NE(code, 0);
  EXPECT_LT(code, 128);  // an orderly end, not a crash
  std::string err = child.Stderr();
  EXPECT_NE(err.find("display"), std::string::npos) << err;
  // Exactly one newline in the error output means one line and nothing more.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(ReadFile(tmp.File("ErrorLog.txt")).find("no display"), std::string::npos);
}

TEST(Startup, HiddenShowStateKeepsTheWindowHidden) {
  TempDir tmp;
  // The probe in "frames 0" mode would run for ever; the test only checks that no window shows
  // within a second while the process keeps running.
  Child child({kProbe, "frames", "0"}, tmp.path(), "/", {"QBX_SHOW_STATE=0"});
  ASSERT_TRUE(child.WaitForOutput("args frames 0\n", 20)) << child.Stderr();
  EXPECT_EQ(FindWindow(child.pid(), 1.0), 0u);
  EXPECT_TRUE(child.Running());
}

TEST(Window, SoftwareRendererWarningTakesTheTextFile) {
  TempDir tmp, start;
  // The text file is put in the folder the probe starts in, and its content must appear in the
  // warning.
  WriteFile(start.File("opengldriver.txt"), "Install the vendor driver, please.");
  Child child({kProbe, "end"}, tmp.path(), start.path());
  ASSERT_EQ(child.Wait(30), 0);
  std::string err = child.Stderr();
  EXPECT_NE(err.find("No OpenGL Hardware Drivers: Install the vendor driver, please."),
            std::string::npos) << err;
}

// The test display has no 640 x 480 mode: full screen enlarges the frame
// on the desktop's own mode, or, without framebuffers, falls back to the
// window.
TEST(Window, FullScreenWithoutSuchModeUsesTheDesktopsModeOrFallsBack) {
  const struct {
    const char* env;
    const char* result;
    const char* log;
  } cases[] = {
      {"QBX_NO_FRAMEBUFFERS=0", "fullscreen 1\n",
       "full screen on the desktop's mode 1024x768, frame scale 1\n"},
      {"QBX_NO_FRAMEBUFFERS=1", "fullscreen 0\n", "No Fullscreen Mode available\n"},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    // A fresh temporary folder for each case keeps one case's error log out of the next.
    Child child({kProbe, "fullscreen"}, tmp.path(), "/", {c.env});
    ASSERT_EQ(child.Wait(30), 0) << child.Stderr();
    EXPECT_NE(child.Stdout().find(c.result), std::string::npos) << c.env;
    const std::string log = ReadFile(tmp.File("ErrorLog.txt"));
    EXPECT_NE(log.find(c.log), std::string::npos) << c.env << "\n" << log;
  }
}

TEST(Window, ClearedFrameReadsBackItsColour) {
  // red 200, green 100, blue 50
  Program p("frames " + std::to_string(200 + 100 * 256 + 50 * 65536));
  ASSERT_TRUE(p.child.WaitForOutput("frame 3\n", 20)) << p.child.Stderr();
  EXPECT_NE(p.child.Stdout().find("pixel 200 100 50\n"), std::string::npos) << p.child.Stdout();
  unsigned long w = FindWindow(p.child.pid(), 10);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(WindowName(w), "Zandrel");
  std::string geometry = Shell("xdotool getwindowgeometry " + std::to_string(w));
  EXPECT_NE(geometry.find("Geometry: 640x480"), std::string::npos) << geometry;
  // Centred in the 1024 x 768 screen of the test display.
  EXPECT_NE(geometry.find("Position: 192,144"), std::string::npos) << geometry;
}

TEST(Window, FocusLossPausesUntilFocusReturns) {
  Program p("frames 0");
  p.StartFocused();
  long before = p.LastFrame();
  EXPECT_TRUE(WaitUntil([&] { return p.LastFrame() > before + 5; }, 10));  // running

  // Giving the input focus to the root window takes it away from the probe's window.
  Shell(kX11Client + " focus-root");
  EXPECT_TRUE(WaitUntil([&] { return WindowName(p.window) == "Zandrel <pause>"; }, 10));
  // The short wait lets a frame already under way finish, and the check below still allows one
  // more.
  SleepSeconds(0.2);
  long paused_at = p.LastFrame();
  SleepSeconds(1.0);
  EXPECT_LE(p.LastFrame(), paused_at + 1);  // the application's loop stopped
  EXPECT_NE(p.child.Stdout().find("callback pause\n"), std::string::npos);
  EXPECT_NE(p.child.Stdout().find("pause loop in showscreen/hibernate\n"), std::string::npos);

  // Giving the focus back must bring back the plain title, new frames and the resume callback.
  p.Focus();
  EXPECT_TRUE(WaitUntil([&] { return WindowName(p.window) == "Zandrel"; }, 10));
  EXPECT_TRUE(WaitUntil([&] { return p.LastFrame() > paused_at + 5; }, 10));
  EXPECT_NE(p.child.Stdout().find("callback resume\n"), std::string::npos);
}

struct QuitCase {
  const char* name;
  // An X key combination in xdotool form, such as "Alt_L+F4".
  const char* xdotool_keys;  // held keys, or null to close the window
};

class QuitTest : public ::testing::TestWithParam<QuitCase> {};

TEST_P(QuitTest, EndsTheProgramWithTheShutdownLines) {
  Program p("frames 0");
  p.StartFocused();
  const QuitCase& c = GetParam();
  if (c.xdotool_keys) {
    Shell(std::string("xdotool keydown ") + c.xdotool_keys);
    // The result is not checked here: the wait only keeps the keys held until the program ends or
    // two seconds pass, and the exit is checked by Wait below.
    WaitUntil([&] { return !p.child.Running(); }, 2);
    // Releasing the keys keeps them from staying pressed on the X server for the tests that
    // follow.
    Shell(std::string("xdotool keyup ") + c.xdotool_keys);
  } else {
    // Sends WM_DELETE_WINDOW the way a window manager would.
    Shell(kX11Client + " close " + std::to_string(p.window));
  }
  EXPECT_EQ(p.child.Wait(10), 0) << p.child.Stderr();
  std::string log = p.Log();
  size_t shut = log.find("Shutdown QBX\n");
  ASSERT_NE(shut, std::string::npos) << log;
  EXPECT_NE(log.find("qbx is shut down\n", shut), std::string::npos) << log;
  EXPECT_NE(p.child.Stdout().find("exit\n"), std::string::npos);
}

// The name function gives each case its own suffix, as in
// Keys/QuitTest.EndsTheProgramWithTheShutdownLines/AltF4.
INSTANTIATE_TEST_SUITE_P(Keys, QuitTest,
                         ::testing::Values(QuitCase{"Escape", "Escape"},
                                           QuitCase{"AltF4", "Alt_L+F4"},
                                           QuitCase{"Close", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qbx::test
