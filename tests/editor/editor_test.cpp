// Zandrel end to end: the real executable in a temporary folder under
// Xvfb, driven with xdotool as a person would, checked through the files it
// saves and screenshots of the display.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "screenshot.h"
#include "small_disk.h"

namespace qbx::test {
namespace {

const std::string kEditor = std::string(QBX_BIN_DIR) + "/zandrel";
const std::string kData = std::string(QBX_SOURCE_DIR) + "/app/data";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

// A picture decoded with libpng itself, as RGBA rows.
std::vector<uint8_t> ReadPng(const std::string& path, int* w, int* h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> pixels;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
  image.format = PNG_FORMAT_RGBA;
  pixels.resize(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
  *w = static_cast<int>(image.width);
  *h = static_cast<int>(image.height);
  return pixels;
}

// Bright text in the bottom bar's message line, where failures are shown.
int MessagePixels(const Screenshot& shot) {
  int lit = 0;
  for (int yy = 469; yy < 477; ++yy)
    for (int xx = 150; xx < 450; ++xx) lit += shot.Channel(xx, yy, 0) > 200 && shot.Channel(xx, yy, 1) > 200;
  return lit;
}

// The editor with a pointer that the test moves one frame at a time.
class Editor {
 public:
  TempDir dir;
  std::unique_ptr<Child> child;
  int x = 320, y = 240;  // where the pointer starts: the middle of the window

  void Start() {
    std::filesystem::copy_file(kEditor, dir.File("zandrel"));
    // The pointer starts where the editor's own reading starts, the middle
    // of its window (centred on the test screen), whatever a test before
    // left it at.
    Shell("xdotool mousemove 512 384");
    child = std::make_unique<Child>(std::vector<std::string>{dir.File("zandrel")}, dir.path(), "/");
    unsigned long window = FindWindow(child->pid(), 20);
    ASSERT_NE(window, 0u) << child->Stderr();
    Shell("xdotool windowfocus --sync " + std::to_string(window));
    SleepSeconds(1.0);
  }
  // Moves by a relative step and lets a few frames see it.
  void MoveTo(int nx, int ny) {
    Shell("xdotool mousemove_relative -- " + std::to_string(nx - x) + " " + std::to_string(ny - y));
    x = std::clamp(nx, 0, 640);
    y = std::clamp(ny, 0, 480);
    SleepSeconds(0.15);
  }
  void Click(int button = 1) {
    Shell("xdotool mousedown " + std::to_string(button));
    SleepSeconds(0.15);
    Shell("xdotool mouseup " + std::to_string(button));
    SleepSeconds(0.15);
  }
  void Type(const std::string& text) {
    SleepSeconds(0.3);
    Shell("xdotool type --delay 40 '" + text + "'");
    Shell("xdotool key Return");
    SleepSeconds(0.3);
  }
  std::string File(const std::string& name) { return ReadFile(dir.File(name)); }
  // Holds the first button in the exit corner; the editor's exit code.
  int EndAtTheExitCorner() {
    MoveTo(630, 465);
    Shell("xdotool mousedown 1");
    const int code = child->Wait(10);
    Shell("xdotool mouseup 1");
    return code;
  }
};

TEST(Zandrel, EditsSavesLoadsAndCreatesLevels) {
  Editor e;
  e.Start();

  // The first frame shows the demo level: row 12 holds "2" tiles, drawn one
  // tile left of their column, so column 2 sits at x 25..49, y 300..324.
  Screenshot first = GrabScreen(e.dir.path());
  ASSERT_EQ(first.w, 1024);
  int pw = 0, ph = 0;
  std::vector<uint8_t> plate = ReadPng(kData + "/images/stoneplate.png", &pw, &ph);
  ASSERT_EQ(pw, 25);
  for (auto [px, py] : {std::pair{3, 3}, {12, 12}, {20, 4}, {4, 20}}) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(first.Channel(25 + px, 300 + py, c), plate[(py * pw + px) * 4 + c], 3)
          << "pixel " << px << "," << py;
    }
  }

  // The top-left corner scrolls; SAVE puts the camera back at 0, 0 and
  // writes the untouched demo level beside the program.
  e.MoveTo(-2000, -2000);
  e.MoveTo(60, 455);
  e.Click();
  const std::vector<std::string> demo = Lines(ReadFile(kData + "/entry.mil"));
  ASSERT_EQ(Lines(e.File("entry.mil")), demo);

  // Select "2" in the palette, paint (110, 135) -> cell 4, 5; clear
  // (160, 135) -> cell 6, 5 with the second button; save.
  e.MoveTo(60, 10);
  e.Click();
  e.MoveTo(110, 135);
  e.Click();
  e.MoveTo(160, 135);
  e.Click(3);
  e.MoveTo(60, 455);
  e.Click();
  std::vector<std::string> expected = demo;
  const int row5 = 5 + 5;  // three headers, width and height come first
  expected[row5][4] = '2';
  expected[row5][6] = 'o';
  EXPECT_EQ(Lines(e.File("entry.mil")), expected);

  // Painting in the top bar or with the first button in the bottom bar
  // changes nothing.
  e.MoveTo(110, 50);
  e.Click();
  e.MoveTo(250, 440);
  e.Click();
  e.MoveTo(60, 455);
  e.Click();
  EXPECT_EQ(Lines(e.File("entry.mil")), expected);

  // LOAD another level by name, paint in it and save: the file is its own.
  WriteFile(e.dir.File("other.mil"), "h1\r\nh2\r\nh3\r\n5\r\n3\r\n11111\r\n22222\r\n33333\r\n*\r\n0\r\n");
  e.MoveTo(110, 455);
  e.Click();
  e.Type("other");
  e.MoveTo(35, 30 + 35);  // cell 1, 2 (y 65: below the top bar)
  e.Click(3);
  e.MoveTo(60, 455);
  e.Click();
  EXPECT_EQ(Lines(e.File("other.mil")),
            (std::vector<std::string>{"h1", "h2", "h3", "5", "3", "11111", "22222", "3o333", "*", "0"}));

  // A LOAD of a missing name shows a message and keeps the level and its
  // file: the next SAVE still writes other.mil.
  e.MoveTo(110, 455);
  e.Click();
  SleepSeconds(0.3);
  Shell("xdotool key --delay 30 BackSpace BackSpace BackSpace BackSpace BackSpace");
  e.Type("nothere");
  EXPECT_GT(MessagePixels(GrabScreen(e.dir.path())), 40);
  std::filesystem::remove(e.dir.File("other.mil"));
  e.MoveTo(60, 455);
  e.Click();
  EXPECT_FALSE(std::filesystem::exists(e.dir.File("nothere.mil")));
  EXPECT_EQ(Lines(e.File("other.mil")).size(), 10u);

  // NEW asks for a name, a width and a height.
  e.MoveTo(560, 455);
  e.Click();
  SleepSeconds(0.3);
  Shell("xdotool key --delay 30 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  e.Type("fresh");
  e.Type("30");
  e.Type("5");
  e.MoveTo(60, 455);
  e.Click();
  // Rows longer than the new width (the demo level's rows 3 and 4 are still
  // in the row array) keep one character of their old tail.
  const std::string ones(30, '1');
  std::vector<std::string> made = Lines(e.File("fresh.mil"));
  ASSERT_EQ(made.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(made.begin(), made.begin() + 5),
            (std::vector<std::string>{"h1", "h2", "h3", "30", "5"}));
  for (int r = 0; r < 5; ++r) EXPECT_EQ(made[5 + r].substr(0, 30), ones) << "row " << r;
  EXPECT_EQ(made[5 + 3], ones + "e");

  // Edge scrolling: after a while at the right edge, the pointer position
  // that paints column 1 unscrolled paints a column further right.
  e.MoveTo(2000, 200);
  SleepSeconds(0.3);
  e.MoveTo(30, 100);  // column 1, row 4 without scrolling
  e.Click();
  e.MoveTo(60, 455);
  e.Click();
  std::vector<std::string> fresh = Lines(e.File("fresh.mil"));
  ASSERT_EQ(fresh.size(), 12u);
  const std::string& row4 = fresh[5 + 4];
  size_t painted = row4.find('2');
  ASSERT_NE(painted, std::string::npos) << row4;
  EXPECT_GE(painted, 2u) << row4;
  EXPECT_EQ(row4.find('2', painted + 1), std::string::npos) << row4;

  // The exit corner ends the program normally.
  EXPECT_EQ(e.EndAtTheExitCorner(), 0) << e.child->Stderr();
}

// A named pipe called "entry.mil" must neither hang the start nor pass for
// a level: the editor draws, shows why in the bottom bar and goes on.
TEST(Zandrel, APipeAsTheStartLevelGivesAMessageNotAHang) {
  Editor e;
  ASSERT_EQ(mkfifo(e.dir.File("entry.mil").c_str(), 0644), 0);
  e.Start();
  Screenshot shot = GrabScreen(e.dir.path());
  EXPECT_GT(MessagePixels(shot), 40);
  EXPECT_EQ(shot.Pixel(600, 20), 0x4000u);  // the top bar is drawn
  EXPECT_EQ(e.EndAtTheExitCorner(), 0) << e.child->Stderr();
}

// SAVE on a full disk: the bar says why, the file keeps its bytes, nothing
// is left beside it, and the edits stay to be saved once there is room.
TEST(Zandrel, ASaveOnAFullDiskShowsWhyAndKeepsTheEdits) {
  Editor e;
  SmallDisk disk(e.dir.File("disk"));
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  std::string level = "h1\r\nh2\r\nh3\r\n8\r\n6\r\n";
  for (int r = 0; r < 6; ++r) level += "11111111\r\n";
  level += "*\r\n0\r\n";
  WriteFile(disk.File("level.mil"), level);
  disk.Fill();
  e.Start();
  e.MoveTo(110, 455);  // LOAD disk/level
  e.Click();
  e.Type("disk/level");
  e.MoveTo(60, 10);  // tile "2"
  e.Click();
  e.MoveTo(110, 135);  // cell 4, 5
  e.Click();
  e.MoveTo(60, 455);  // SAVE
  e.Click();
  EXPECT_GT(MessagePixels(GrabScreen(e.dir.path())), 40);
  EXPECT_EQ(ReadFile(disk.File("level.mil")), level);
  EXPECT_EQ(disk.Names(), (std::vector<std::string>{"filler", "level.mil"}));
  ASSERT_TRUE(e.child->Running()) << e.child->Stderr();

  disk.Unfill();
  e.Click();  // SAVE again, with room
  std::vector<std::string> saved = Lines(ReadFile(disk.File("level.mil")));
  ASSERT_EQ(saved.size(), 13u);
  EXPECT_EQ(saved[5 + 5], "11112111");
  EXPECT_EQ(disk.Names(), (std::vector<std::string>{"level.mil"}));
  EXPECT_EQ(e.EndAtTheExitCorner(), 0) << e.child->Stderr();
}

}  // namespace
}  // namespace qbx::test
