// Video playback in a real program under Xvfb: videos made by ffmpeg for the
// test, the blocking playback looked at on the screen and ended by real key
// presses, the background video's loop timing followed through its player.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "screenshot.h"

namespace qbx::test {
namespace {

const std::string kProbe = std::string(QBX_BIN_DIR) + "/qbx_video_probe";
const std::string kPackTool = std::string(QBX_BIN_DIR) + "/quorbix-pack";

// The test videos, made once for the suite.
class Video : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    media_ = new TempDir;
    auto make = [](const std::string& name, const std::string& args) {
      const std::string command = "ffmpeg -loglevel error -y " + args + " '" + File(name) + "' 2>&1";
      const std::string out = Shell(command);
      struct stat st;
      ASSERT_EQ(stat(File(name).c_str(), &st), 0) << command << "\n" << out;
    };
    const std::string red = "-f lavfi -i color=c=red:s=320x120:r=10:d=";
    const std::string tone = " -f lavfi -i sine=frequency=440:duration=";
    make("long.mp4", red + "30 -c:v libx264 -pix_fmt yuv420p");
    make("short.mp4", red + "1.5" + tone + "1.5 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest");
    make("short.webm", red + "1.5" + tone + "1.5 -c:v libvpx -c:a libvorbis -shortest");
    make("short.avi", red + "1.5" + tone + "1.5 -c:v mpeg4 -c:a libmp3lame -shortest");
    make("short.mkv", red + "1.5 -c:v libx264 -pix_fmt yuv420p");
    make("short.ogg", "-f lavfi -i sine=frequency=440:duration=1.5 -c:a libvorbis");
    make("blink.mp4", "-f lavfi -i color=c=blue:s=64x64:r=25:d=0.2 -c:v libx264 -pix_fmt yuv420p");
    make("second.mp4", "-f lavfi -i color=c=green:s=64x64:r=25:d=1.2 -c:v libx264 -pix_fmt yuv420p");
    std::string noise;
    for (int i = 0; i < 20000; ++i) noise += static_cast<char>((i * 7919 + 13) >> 3);
    WriteFile(File("corrupt.mp4"), noise);
    WriteFile(File("notes.mp4"), "a text file with a video's name\n");
  }
  static void TearDownTestSuite() {
    delete media_;
    media_ = nullptr;
  }
  static std::string File(const std::string& name) { return media_->File(name); }

  static TempDir* media_;
  TempDir tmp_;
};
TempDir* Video::media_ = nullptr;

// The numbers after each line that starts with word, as "restart T".
std::vector<double> Values(const std::string& out, const std::string& word) {
  std::vector<double> values;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(word + " ", 0) == 0) values.push_back(std::atof(line.c_str() + word.size() + 1));
  }
  return values;
}

TEST_F(Video, PlaysInTheWindowScaledAndCentredUntilAKeyIsPressed) {
  Child child({kProbe, "play", File("long.mp4")}, tmp_.path(), "/");
  const unsigned long window = FindWindow(child.pid(), 20);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(child.WaitForOutput("playing\n", 20)) << child.Stdout();
  // 320 x 120 in 640 x 480: twice the size, 640 x 240, from row 120 down.
  Screenshot shot;
  ASSERT_TRUE(WaitUntil([&] {
    shot = GrabScreen(tmp_.path());
    return shot.w > 0 && shot.Channel(320, 240, 0) > 200;
  }, 15)) << child.Stderr();
  for (auto [x, y] : {std::pair{4, 124}, {635, 355}, {320, 240}}) {
    EXPECT_GT(shot.Channel(x, y, 0), 200) << x << "," << y;
    EXPECT_LT(shot.Channel(x, y, 1), 60) << x << "," << y;
  }
  for (auto [x, y] : {std::pair{320, 110}, {320, 370}, {4, 4}}) {
    EXPECT_LT(shot.Channel(x, y, 0), 40) << x << "," << y;  // the bars stay dark
  }
  EXPECT_EQ(child.Stdout().find("played"), std::string::npos);
  Shell("xdotool windowfocus --sync " + std::to_string(window) + " key space");
  EXPECT_TRUE(child.WaitForOutput("played 0 0\n", 10)) << child.Stdout();
  EXPECT_EQ(child.Wait(10), 0);
}

TEST_F(Video, AKeyHeldWhenPlayingStartsDoesNotEndIt) {
  Child child({kProbe, "held", File("long.mp4")}, tmp_.path(), "/");
  const unsigned long window = FindWindow(child.pid(), 20);
  ASSERT_NE(window, 0u);
  Shell("xdotool windowfocus --sync " + std::to_string(window) + " keydown a");
  ASSERT_TRUE(child.WaitForOutput("playing\n", 20)) << child.Stdout();
  SleepSeconds(1.5);  // auto-repeat goes on all this while
  Shell("xdotool keyup a");
  SleepSeconds(0.5);
  EXPECT_EQ(child.Stdout().find("played"), std::string::npos) << child.Stdout();
  Shell("xdotool key b");
  EXPECT_TRUE(child.WaitForOutput("played 0 0\n", 10)) << child.Stdout();
  EXPECT_EQ(child.Wait(10), 0);
}

TEST_F(Video, AMouseClickEndsIt) {
  Child child({kProbe, "play", File("long.mp4")}, tmp_.path(), "/");
  const unsigned long window = FindWindow(child.pid(), 20);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(child.WaitForOutput("playing\n", 20)) << child.Stdout();
  SleepSeconds(0.5);
  Shell("xdotool mousemove --window " + std::to_string(window) + " 100 100 click 1");
  EXPECT_TRUE(child.WaitForOutput("played 0 0\n", 10)) << child.Stdout();
  EXPECT_EQ(child.Wait(10), 0);
}

// Common formats, with and without sound (the test display has no sound
// device), and music alone: each plays to its end and returns by itself.
TEST_F(Video, EndsByItselfAtTheEndInEveryCommonFormat) {
  for (const char* name : {"short.mp4", "short.webm", "short.avi", "short.mkv", "short.ogg"}) {
    Child child({kProbe, "play", File(name)}, tmp_.path(), "/");
    EXPECT_TRUE(child.WaitForOutput("played 0 0\n", 30)) << name << ": " << child.Stdout();
    EXPECT_EQ(child.Wait(10), 0) << name;
  }
}

// A missing file, a file that is no video and a named pipe (which no one
// writes to, so opening it would wait for ever) all fail with status 3, at
// once and without a background video left behind.
TEST_F(Video, MissingAndBrokenFilesFailWithStatusThree) {
  Child missing({kProbe, "missing"}, tmp_.path(), "/");
  EXPECT_TRUE(missing.WaitForOutput("end\n", 30)) << missing.Stdout();
  EXPECT_NE(missing.Stdout().find("play 3 3\nstart 3 0\n"), std::string::npos) << missing.Stdout();
  EXPECT_EQ(missing.Wait(10), 0);
  ASSERT_EQ(mkfifo(tmp_.File("pipe.mp4").c_str(), 0600), 0);
  for (const std::string& name : {File("corrupt.mp4"), File("notes.mp4"), tmp_.File("pipe.mp4")}) {
    Child play({kProbe, "play", name}, tmp_.path(), "/");
    EXPECT_TRUE(play.WaitForOutput("played 3 3\n", 30)) << name << ": " << play.Stdout();
    EXPECT_EQ(play.Wait(10), 0) << name;
    Child start({kProbe, "once", name}, tmp_.path(), "/");
    EXPECT_TRUE(start.WaitForOutput("started 3\nplaying 0\n", 30)) << name << ": " << start.Stdout();
    EXPECT_EQ(start.Wait(10), 0) << name;
  }
}

// A 200 ms video starts over every 500 ms and reads as playing throughout.
TEST_F(Video, ShortLoopStartsOverEveryHalfSecond) {
  Child child({kProbe, "loop", File("blink.mp4"), "3200"}, tmp_.path(), "/");
  ASSERT_TRUE(child.WaitForOutput("started", 30)) << child.Stdout();
  // Its own window shows it in the middle of the screen, which is also the
  // middle of the program's window.
  EXPECT_TRUE(WaitUntil([&] {
    Screenshot shot = GrabScreen(tmp_.path());
    return shot.w > 0 && shot.Channel(320, 240, 2) > 200 && shot.Channel(320, 240, 0) < 60;
  }, 3));
  ASSERT_TRUE(child.WaitForOutput("end\n", 30)) << child.Stdout();
  const std::string out = child.Stdout();
  EXPECT_NE(out.find("started 0\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("stopped"), std::string::npos) << out;
  const std::vector<double> restarts = Values(out, "restart");
  ASSERT_GE(restarts.size(), 4u) << out;
  for (size_t i = 1; i < restarts.size(); ++i) {
    const double gap = restarts[i] - restarts[i - 1];
    EXPECT_GT(gap, 430) << out;  // not every 200 ms
    EXPECT_LT(gap, 800) << out;
  }
  EXPECT_EQ(child.Wait(10), 0);
}

// Paused for 3 s, the loop keeps the time it had left: the next start over
// comes 3 s later than it would have.
TEST_F(Video, PauseDelaysTheNextRestartByThePause) {
  Child child({kProbe, "pause", File("second.mp4")}, tmp_.path(), "/");
  ASSERT_TRUE(child.WaitForOutput("end\n", 40)) << child.Stdout();
  const std::string out = child.Stdout();
  const std::vector<double> restarts = Values(out, "restart");
  const std::vector<double> paused = Values(out, "paused"), resumed = Values(out, "resumed");
  ASSERT_EQ(paused.size(), 1u) << out;
  ASSERT_EQ(resumed.size(), 1u) << out;
  // Started at 0 with a 1.2 s length and paused at 0.6 s for 3 s: the first
  // start over comes near 4.2 s, not at 1.2 s nor right after the resume.
  ASSERT_FALSE(restarts.empty()) << out;
  const double first = restarts[0];
  EXPECT_GT(first, 4000) << out;
  EXPECT_LT(first, 4800) << out;
  EXPECT_EQ(Values(out, "stopped").size(), 0u) << out;
  EXPECT_EQ(child.Wait(10), 0);
}

TEST_F(Video, OnceVideoStopsPlayingAtItsEnd) {
  Child child({kProbe, "once", File("second.mp4")}, tmp_.path(), "/");
  ASSERT_TRUE(child.WaitForOutput("end\n", 40)) << child.Stdout();
  const std::string out = child.Stdout();
  EXPECT_NE(out.find("started 0\nplaying 1\n"), std::string::npos) << out;
  const std::vector<double> ended = Values(out, "playing 0");
  ASSERT_EQ(ended.size(), 1u) << out;
  EXPECT_GT(ended[0], 900) << out;
  EXPECT_NE(out.find("after stop 0 -1\n"), std::string::npos) << out;
  EXPECT_EQ(child.Wait(10), 0);
}

// WaitKey keeps a looping video going: after the wait a 1.2 s video is
// where its latest start put it, not held at its end. The key goes to
// whichever window has the focus: the video's window gave it back.
TEST_F(Video, WaitKeyRestartsTheLoop) {
  Child child({kProbe, "wait", File("second.mp4")}, tmp_.path(), "/");
  ASSERT_NE(FindWindow(child.pid(), 20), 0u);
  ASSERT_TRUE(child.WaitForOutput("waiting\n", 20)) << child.Stdout();
  SleepSeconds(1.8);
  Shell("xdotool key space");
  ASSERT_TRUE(child.WaitForOutput("end\n", 10)) << child.Stdout();
  const std::string out = child.Stdout();
  const size_t at = out.find("position ");
  ASSERT_NE(at, std::string::npos) << out;
  double position = 0, elapsed = 0;
  ASSERT_EQ(std::sscanf(out.c_str() + at, "position %lf %lf", &position, &elapsed), 2) << out;
  ASSERT_GT(elapsed, 1500) << out;
  const double expected = std::fmod(elapsed, 1200);
  if (expected < 1000) {
    EXPECT_NEAR(position, expected, 250) << out;
  }
  EXPECT_LT(position, 1100) << out;
  EXPECT_EQ(child.Wait(10), 0);
}

// A video packed into the executable plays from the second pack's file.
TEST_F(Video, PlaysAVideoFromTheDataPack) {
  const std::string program = tmp_.File("packed_probe");
  Shell("cp '" + kProbe + "' '" + program + "' && cp '" + File("short.mkv") + "' '" +
        tmp_.File("clip.mkv") + "'");
  Child pack({kPackTool, "append", program, "clip.mkv"}, tmp_.path(), tmp_.path());
  ASSERT_EQ(pack.Wait(60), 0) << pack.Stderr();
  ASSERT_EQ(std::remove(tmp_.File("clip.mkv").c_str()), 0);
  Child child({program, "play", "clip.mkv"}, tmp_.path(), tmp_.path());
  EXPECT_TRUE(child.WaitForOutput("played 0 0\n", 30)) << child.Stdout() << child.Stderr();
  EXPECT_EQ(child.Wait(10), 0);
}

}  // namespace
}  // namespace qbx::test
