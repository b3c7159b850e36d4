// Zandrel end to end: the real executable in a temporary folder under
// Xvfb, driven with xdotool as a person would, checked through the files it
// saves, its window title and screenshots of the display.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "child_process.h"
#include "png_pixels.h"
#include "screenshot.h"
#include "small_disk.h"

namespace qbx::test {
namespace {

const std::string kEditor = std::string(QBX_BIN_DIR) + "/zandrel";
const std::string kX11Client = std::string(QBX_BIN_DIR) + "/qbx_x11_client";
const std::string kData = std::string(QBX_SOURCE_DIR) + "/app/data";
constexpr const char* kPalette = "1234567cbtCPTeX";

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

// A level file: three headers, the size, the rows, no objects.
std::string LevelText(int width, const std::vector<std::string>& rows) {
  std::string text = "h1\r\nh2\r\nh3\r\n" + std::to_string(width) + "\r\n" + std::to_string(rows.size()) + "\r\n";
  for (const std::string& r : rows) text += r + "\r\n";
  return text + "*\r\n0\r\n";
}

// Bright (text) pixels in a part of the window.
int TextPixels(const Screenshot& shot, int x0, int y0, int x1, int y1) {
  int lit = 0;
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) lit += shot.Channel(xx, yy, 0) > 200 && shot.Channel(xx, yy, 1) > 200;
  return lit;
}
// The bottom bar's message line, where outcomes and failures are shown.
int MessagePixels(const Screenshot& shot) { return TextPixels(shot, 5, 469, 590, 477); }
// The question line of the bottom bar ("Save changes to ...?").
int QuestionPixels(const Screenshot& shot) { return TextPixels(shot, 142, 450, 530, 458); }

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive
  bool empty() const { return x1 < 0; }
};
// Where the cell marker's frame is: its exact yellow, in the painting area.
Box MarkerBox(const Screenshot& shot) {
  Box b;
  for (int y = 61; y < 430; ++y)
    for (int x = 0; x < 640; ++x) {
      if (shot.Pixel(x, y) != 0x3ce6ffu) continue;
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
    }
  return b;
}

// The editor with a pointer that the test moves one frame at a time.
class Editor {
 public:
  TempDir dir;
  std::unique_ptr<Child> child;
  unsigned long window = 0;
  int x = 320, y = 240;  // where the pointer starts: the middle of the window
  // The editor opens enlarged as far as the screen allows; the pointer's
  // steps are in screen pixels, the frame's positions in frame pixels. An
  // enlarged frame takes longer to show in software, so the pauses that let
  // the editor see each step grow with it.
  const int scale = TestFrameScale();

  void Start() {
    std::filesystem::copy_file(kEditor, dir.File("zandrel"));
    // The pointer starts where the editor's own reading starts, the middle
    // of its window (centred on the test screen), whatever a test before
    // left it at.
    std::string screen = Shell("xdotool getdisplaygeometry");
    const size_t blank = screen.find(' ');
    ASSERT_NE(blank, std::string::npos);
    Shell("xdotool mousemove " + std::to_string(std::atoi(screen.c_str()) / 2) + " " +
          std::to_string(std::atoi(screen.c_str() + blank) / 2));
    child = std::make_unique<Child>(std::vector<std::string>{dir.File("zandrel")}, dir.path(), "/");
    window = FindWindow(child->pid(), 20);
    ASSERT_NE(window, 0u) << child->Stderr();
    Shell("xdotool windowfocus --sync " + std::to_string(window));
    SleepSeconds(1.0);
  }
  // Moves by a relative step and lets a few frames see it.
  void MoveTo(int nx, int ny) {
    Shell("xdotool mousemove_relative -- " + std::to_string((nx - x) * scale) + " " +
          std::to_string((ny - y) * scale));
    x = std::clamp(nx, 0, 640);
    y = std::clamp(ny, 0, 480);
    SleepSeconds(0.1 * scale);
  }
  void Click(int button = 1) {
    Shell("xdotool mousedown " + std::to_string(button) + " sleep 0.05 mouseup " + std::to_string(button));
    SleepSeconds(0.1);
  }
  // Moves and clicks in one go; the pause after it lets the editor see the
  // button up again before a next click.
  void ClickAt(int nx, int ny, int button = 1) {
    const std::string b = std::to_string(button);
    Shell("xdotool mousemove_relative -- " + std::to_string((nx - x) * scale) + " " +
          std::to_string((ny - y) * scale) +
          " sleep 0.03 mousedown " + b + " sleep 0.03 mouseup " + b);
    x = std::clamp(nx, 0, 640);
    y = std::clamp(ny, 0, 480);
    SleepSeconds(0.08 * scale);
  }
  // Presses at one point, moves to another with the button held, releases.
  void Drag(int x0, int y0, int x1, int y1, const std::string& held_key = "") {
    MoveTo(x0, y0);
    if (!held_key.empty()) Shell("xdotool keydown " + held_key);
    Shell("xdotool mousedown 1");
    SleepSeconds(0.1);
    MoveTo(x1, y1);
    Shell("xdotool mouseup 1");
    SleepSeconds(0.1);
    if (!held_key.empty()) Shell("xdotool keyup " + held_key);
    SleepSeconds(0.05);
  }
  void Key(const std::string& keys) {
    Shell("xdotool key --delay 30 " + keys);
    SleepSeconds(0.2);
  }
  // Types into a prompt and presses Enter. Characters typed before a prompt
  // opens are dropped on purpose, so the typing waits until the prompt's
  // black plate shows in the bottom bar (it reaches x 543; the bar is green
  // there otherwise).
  void Type(const std::string& text) {
    WaitUntil([&] { return GrabScreen(dir.path()).Pixel(541, 455) == 0; }, 10);
    SleepSeconds(0.1);
    Shell("xdotool type --delay 40 '" + text + "'");
    Shell("xdotool key Return");
    SleepSeconds(0.3);
  }
  // Selects palette icon k, clicked at its left or right edge.
  void Choose(int k, bool right_edge = false) { ClickAt(5 + 25 * k + (right_edge ? 24 : 0), 15); }
  std::string File(const std::string& name) { return ReadFile(dir.File(name)); }
  std::string Title() { return WindowName(window); }
  bool TitleBecomes(const std::string& title) {
    return WaitUntil([&] { return Title() == title; }, 3);
  }
  // Ctrl+S, then the file's lines once it holds what is expected.
  std::vector<std::string> SaveAndRead(const std::string& name, const std::vector<std::string>& expected) {
    Key("ctrl+s");
    std::vector<std::string> got;
    WaitUntil([&] { return (got = Lines(File(name))) == expected; }, 3);
    return got;
  }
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
  EXPECT_EQ(e.Title(), "Zandrel - entry.mil");

  // The first frame shows the demo level: row 12 holds "2" tiles, drawn one
  // tile left of their column, so column 2 sits at x 25..49, y 300..324.
  Screenshot first = GrabScreen(e.dir.path());
  ASSERT_GT(first.w, 0);
  // The editor opens at the largest whole factor the test screen holds.
  const std::string geometry = Shell("xdotool getwindowgeometry " + std::to_string(e.window));
  EXPECT_NE(geometry.find("Geometry: " + std::to_string(640 * e.scale) + "x" +
                          std::to_string(480 * e.scale)),
            std::string::npos)
      << geometry;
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
  e.ClickAt(60, 455);
  const std::vector<std::string> demo = Lines(ReadFile(kData + "/entry.mil"));
  ASSERT_EQ(Lines(e.File("entry.mil")), demo);

  // Select "2" in the palette, paint (110, 135) -> cell 4, 5; clear
  // (160, 135) -> cell 6, 5 with the second button; save.
  e.Choose(1);
  e.ClickAt(110, 135);
  EXPECT_TRUE(e.TitleBecomes("Zandrel - entry.mil *"));
  e.ClickAt(160, 135, 3);
  e.ClickAt(60, 455);
  std::vector<std::string> expected = demo;
  const int row5 = 5 + 5;  // three headers, width and height come first
  expected[row5][4] = '2';
  expected[row5][6] = 'o';
  EXPECT_EQ(Lines(e.File("entry.mil")), expected);
  EXPECT_TRUE(e.TitleBecomes("Zandrel - entry.mil"));

  // Painting in the top bar, or in the bottom bar with either button,
  // changes nothing.
  e.ClickAt(110, 50);
  e.ClickAt(250, 440);
  e.ClickAt(250, 440, 3);
  e.ClickAt(60, 455);
  EXPECT_EQ(Lines(e.File("entry.mil")), expected);

  // LOAD another level by name, paint in it and save: the file is its own.
  WriteFile(e.dir.File("other.mil"), LevelText(5, {"11111", "22222", "33333"}));
  e.ClickAt(110, 455);
  e.Type("other");
  EXPECT_TRUE(e.TitleBecomes("Zandrel - other.mil"));
  e.ClickAt(35, 30 + 35, 3);  // cell 1, 2 (y 65: below the top bar)
  e.ClickAt(60, 455);
  EXPECT_EQ(Lines(e.File("other.mil")),
            (std::vector<std::string>{"h1", "h2", "h3", "5", "3", "11111", "22222", "3o333", "*", "0"}));

  // A LOAD of a missing name shows a message and keeps the level and its
  // file: the next SAVE still writes other.mil.
  e.ClickAt(110, 455);
  e.Key("BackSpace BackSpace BackSpace BackSpace BackSpace");
  e.Type("nothere");
  EXPECT_GT(MessagePixels(GrabScreen(e.dir.path())), 40);
  std::filesystem::remove(e.dir.File("other.mil"));
  e.ClickAt(60, 455);
  EXPECT_FALSE(std::filesystem::exists(e.dir.File("nothere.mil")));
  EXPECT_EQ(Lines(e.File("other.mil")).size(), 10u);
  EXPECT_EQ(e.Title(), "Zandrel - other.mil");

  // NEW asks for a name, a width and a height.
  e.ClickAt(560, 455);
  e.Key("BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  e.Type("fresh");
  e.Type("30");
  e.Type("5");
  EXPECT_TRUE(e.TitleBecomes("Zandrel - fresh.mil *"));  // not on the disk yet
  e.ClickAt(60, 455);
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
  e.ClickAt(30, 100);  // column 1, row 4 without scrolling
  e.ClickAt(60, 455);
  std::vector<std::string> fresh = Lines(e.File("fresh.mil"));
  ASSERT_EQ(fresh.size(), 12u);
  const std::string& row4 = fresh[5 + 4];
  size_t painted = row4.find('2');
  ASSERT_NE(painted, std::string::npos) << row4;
  EXPECT_GE(painted, 2u) << row4;
  EXPECT_EQ(row4.find('2', painted + 1), std::string::npos) << row4;

  // Everything is saved: the exit corner ends the program at once.
  EXPECT_EQ(e.EndAtTheExitCorner(), 0) << e.child->Stderr();
}

// One session with the tools: each state of the level reaches the file,
// through undo and redo too; every palette icon selects its own tile; the
// rectangle and the flood fill; painting under the marker at 50 and 25 %;
// keys typed while painting stay out of the next prompt; garbage is
// refused; a failed SAVE is followed by Save As; the last cell of the
// largest level; and the exit corner asks, and Y saves before the end.
TEST(Zandrel, ToolsHistoryAndFilesInOneSession) {
  Editor e;
  const std::string empty(40, 'o');
  std::vector<std::string> rows(14, empty);
  rows[10].replace(20, 8, "11111111");  // a walled pocket for the flood fill
  rows[11].replace(20, 8, "1oooooo1");
  rows[12].replace(20, 8, "1oooooo1");
  rows[13].replace(20, 8, "11111111");
  WriteFile(e.dir.File("entry.mil"), LevelText(40, rows));
  e.Start();
  const std::vector<std::string> s0 = Lines(LevelText(40, rows));
  const auto cell = [](int n) { return n * 25 + 12; };  // pointer for cell n at 100 %
  const auto with = [](std::vector<std::string> lines, int col, int row, const std::string& codes) {
    lines[5 + row].replace(col, codes.size(), codes);
    return lines;
  };

  // A stroke is one step; undo and redo walk the states, and the file
  // follows each one.
  e.Choose(1);  // "2"
  e.Drag(cell(2), cell(4), cell(6), cell(4));
  EXPECT_TRUE(e.TitleBecomes("Zandrel - entry.mil *"));
  const std::vector<std::string> s1 = with(s0, 2, 4, "22222");
  EXPECT_EQ(e.SaveAndRead("entry.mil", s1), s1);
  EXPECT_TRUE(e.TitleBecomes("Zandrel - entry.mil"));
  e.ClickAt(cell(10), cell(6));
  const std::vector<std::string> s2 = with(s1, 10, 6, "2");
  e.Key("ctrl+z");
  EXPECT_TRUE(e.TitleBecomes("Zandrel - entry.mil"));  // back to what the file holds
  EXPECT_EQ(e.SaveAndRead("entry.mil", s1), s1);
  e.Key("ctrl+z");
  EXPECT_EQ(e.SaveAndRead("entry.mil", s0), s0);
  e.Key("ctrl+y");
  EXPECT_EQ(e.SaveAndRead("entry.mil", s1), s1);
  e.Key("ctrl+shift+z");
  EXPECT_EQ(e.SaveAndRead("entry.mil", s2), s2);

  // Each palette icon, clicked at its left edge and at its right edge,
  // paints its own code: row 7 from the left edges, row 8 from the right.
  for (int k = 0; k < 15; ++k) {
    for (int right = 0; right <= 1; ++right) {
      e.Choose(k, right);
      e.ClickAt(cell(1 + k), cell(7 + right));
    }
  }
  const std::string icons = std::string(kPalette);
  const std::vector<std::string> s3 = with(with(s2, 1, 7, icons), 1, 8, icons);
  EXPECT_EQ(e.SaveAndRead("entry.mil", s3), s3);

  // Shift + drag fills a rectangle; the key 5 picks "5", and F + click
  // fills the pocket it is on.
  e.Choose(10);  // "C"
  e.Drag(cell(5), cell(12), cell(2), cell(10), "shift");
  e.Key("5");
  e.MoveTo(cell(23), cell(12));
  Shell("xdotool keydown f");
  e.Click();
  Shell("xdotool keyup f");
  std::vector<std::string> s4 = s3;
  for (int r = 10; r <= 12; ++r) s4 = with(s4, 2, r, "CCCC");
  s4 = with(with(s4, 21, 11, "555555"), 21, 12, "555555");
  EXPECT_EQ(e.SaveAndRead("entry.mil", s4), s4);

  // At 50 % and at 25 % the tile lands on the cell the marker frames. Home
  // puts the level's first cell at the top-left of the painting area; the
  // pointer then goes well inside the level.
  e.Choose(14);  // "X", a black block
  for (auto [px, py, size] : {std::tuple{306, 156, 12.5}, {122, 103, 6.25}}) {
    Shell("xdotool click 5");  // the wheel down: zoom out by one step
    e.Key("Home");
    e.MoveTo(px, py);
    const Box marker = MarkerBox(GrabScreen(e.dir.path()));
    ASSERT_FALSE(marker.empty());
    EXPECT_NEAR(marker.x1 - marker.x0 + 1, size, 1);
    EXPECT_NEAR(marker.y1 - marker.y0 + 1, size, 1);
    e.Click();
    e.MoveTo(px, 45);  // out of the way, over the top bar
    const Screenshot after = GrabScreen(e.dir.path());
    for (int yy = marker.y0; yy <= marker.y1; ++yy)
      for (int xx = marker.x0; xx <= marker.x1; ++xx) ASSERT_EQ(after.Pixel(xx, yy), 0u) << xx << "," << yy;
    // The cells around it show the level's background, not black.
    EXPECT_NE(after.Pixel(marker.x0 - 2, marker.y0 + 2), 0u);
    EXPECT_NE(after.Pixel(marker.x1 + 2, marker.y0 + 2), 0u);
    EXPECT_NE(after.Pixel(marker.x0 + 2, marker.y1 + 2), 0u);
  }
  Shell("xdotool click 4 sleep 0.1 click 4");  // the wheel up: back to 100 %
  SleepSeconds(0.2);
  // Two cells of the file turned "X", no others.
  e.Key("ctrl+s");
  std::vector<std::string> saved;
  ASSERT_TRUE(WaitUntil([&] { return (saved = Lines(e.File("entry.mil"))).size() == s4.size() &&
                                     saved != s4; }, 3));
  int changed = 0;
  for (size_t i = 0; i < s4.size(); ++i)
    for (size_t c = 0; c < s4[i].size(); ++c)
      if (saved[i][c] != s4[i][c]) {
        ++changed;
        EXPECT_EQ(saved[i][c], 'X');
      }
  EXPECT_EQ(changed, 2);

  // Keys typed while painting go to no prompt: LOAD asks to save the paint
  // first (Y), then reads a name that holds only what was typed for it.
  WriteFile(e.dir.File("other.mil"), LevelText(3, {"123", "456"}));
  e.MoveTo(cell(15), cell(5));
  Shell("xdotool mousedown 1");
  SleepSeconds(0.1);
  Shell("xdotool type --delay 40 qwq");
  Shell("xdotool mouseup 1");
  SleepSeconds(0.1);
  e.ClickAt(110, 455);
  SleepSeconds(0.3);
  EXPECT_GT(QuestionPixels(GrabScreen(e.dir.path())), 40);
  e.Key("y");
  e.Type("other");
  EXPECT_TRUE(e.TitleBecomes("Zandrel - other.mil")) << e.Title();
  EXPECT_EQ(Lines(e.File("entry.mil"))[5 + 5][15], 'X');  // Y saved the paint

  // Garbage is refused: the level and its name stay.
  WriteFile(e.dir.File("garbage.mil"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\x05\x7f\xff", 20));
  e.ClickAt(110, 455);
  e.Key("BackSpace BackSpace BackSpace BackSpace BackSpace");
  e.Type("garbage");
  EXPECT_GT(MessagePixels(GrabScreen(e.dir.path())), 40);
  EXPECT_EQ(e.Title(), "Zandrel - other.mil");
  std::filesystem::remove(e.dir.File("other.mil"));
  const std::vector<std::string> other = Lines(LevelText(3, {"123", "456"}));
  EXPECT_EQ(e.SaveAndRead("other.mil", other), other);

  // A level named where no file can be made: SAVE fails and says why; Save
  // As (Ctrl+Shift+S) to a good name writes it.
  e.ClickAt(560, 455);
  e.Key("BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  e.Type("nodir/sub");
  e.Type("4");
  e.Type("2");
  EXPECT_TRUE(e.TitleBecomes("Zandrel - nodir/sub.mil *"));
  e.ClickAt(60, 455);
  EXPECT_GT(MessagePixels(GrabScreen(e.dir.path())), 40);
  EXPECT_FALSE(std::filesystem::exists(e.dir.File("nodir")));
  EXPECT_EQ(e.Title(), "Zandrel - nodir/sub.mil *");
  e.Key("ctrl+shift+s");
  e.Key("BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  e.Type("good");
  EXPECT_TRUE(e.TitleBecomes("Zandrel - good.mil"));
  EXPECT_EQ(Lines(e.File("good.mil")),
            (std::vector<std::string>{"h1", "h2", "h3", "4", "2", "1111", "1111", "*", "0"}));

  // The last cell of the widest, tallest level a file holds: End brings it
  // into reach, and painting it changes it alone.
  std::vector<std::string> big_rows(99, std::string(1022, 'o'));
  WriteFile(e.dir.File("big.mil"), LevelText(1022, big_rows));
  e.ClickAt(110, 455);
  e.Key("BackSpace BackSpace BackSpace BackSpace");
  e.Type("big");
  EXPECT_TRUE(e.TitleBecomes("Zandrel - big.mil"));
  e.Key("End");
  e.ClickAt(637, 427);
  big_rows[98][1021] = 'X';
  EXPECT_EQ(e.SaveAndRead("big.mil", Lines(LevelText(1022, big_rows))), Lines(LevelText(1022, big_rows)));
  e.Key("Home");
  e.ClickAt(27, 62);  // cell 0, 0 below the top bar
  big_rows[0][0] = 'X';

  // Unsaved paint: the exit corner asks, and Y saves, then ends.
  e.MoveTo(630, 465);
  e.Click();
  SleepSeconds(0.3);
  EXPECT_GT(QuestionPixels(GrabScreen(e.dir.path())), 40);
  ASSERT_TRUE(e.child->Running());
  Shell("xdotool key y");
  EXPECT_EQ(e.child->Wait(10), 0) << e.child->Stderr();
  EXPECT_EQ(Lines(e.File("big.mil")), Lines(LevelText(1022, big_rows)));
}

// Every way out asks while there is unsaved work: Escape in the question
// keeps editing, N ends without writing; Escape in a prompt cancels it.
// Objects are placed, named, moved and deleted with the mouse.
TEST(Zandrel, EveryWayOutAsksAboutUnsavedWorkAndEscapeCancelsPrompts) {
  Editor e;
  const std::string level = LevelText(8, {"11111111", "11111111", "11111111", "11111111", "11111111"});
  WriteFile(e.dir.File("entry.mil"), level);
  e.Start();

  // Escape cancels LOAD's prompt and each of NEW's three.
  e.ClickAt(110, 455);
  Shell("xdotool type --delay 40 xyz");
  e.Key("Escape");
  e.ClickAt(560, 455);
  e.Key("Escape");
  e.ClickAt(560, 455);
  e.Type("later");
  e.Key("Escape");  // at the width
  e.ClickAt(560, 455);
  e.Type("later");
  e.Type("3");
  e.Key("Escape");  // at the height
  ASSERT_TRUE(e.child->Running()) << e.child->Stderr() << e.child->Stdout();
  EXPECT_EQ(e.Title(), "Zandrel - entry.mil");
  e.Key("ctrl+s");
  EXPECT_EQ(e.File("entry.mil"), level);

  // Objects with the mouse: O + click places one and asks for its name,
  // O + drag moves it, O + the second button deletes it, Ctrl+Z brings it
  // back. An object on cell (col, row) is saved at col + 10, row + 10.
  const std::string level_lines = level.substr(0, level.size() - 3);  // without "0\r\n"
  Shell("xdotool keydown o");
  e.ClickAt(87, 87);  // cell 3, 3
  Shell("xdotool keyup o");
  e.Type("door");
  e.Drag(87, 87, 137, 87, "o");  // to cell 5, 3
  e.Key("ctrl+s");
  EXPECT_TRUE(WaitUntil([&] { return e.File("entry.mil") == level_lines + "1\r\n15\r\n13\r\ndoor\r\n0\r\n*\r\n"; }, 3))
      << e.File("entry.mil");
  e.ClickAt(137, 87, 3);  // O is up: the second button clears the cell, not the object
  Shell("xdotool keydown o");
  e.ClickAt(137, 87, 3);
  Shell("xdotool keyup o");
  e.Key("ctrl+z");
  e.Key("ctrl+s");
  EXPECT_TRUE(WaitUntil([&] { return Lines(e.File("entry.mil")).size() == 17u; }, 3)) << e.File("entry.mil");
  EXPECT_EQ(Lines(e.File("entry.mil"))[5 + 3], "11111o11");
  EXPECT_EQ(Lines(e.File("entry.mil"))[14], "door");

  e.Choose(1);
  e.ClickAt(60, 100);  // paint "2" on cell 2, 4
  EXPECT_TRUE(e.TitleBecomes("Zandrel - entry.mil *"));
  std::filesystem::remove(e.dir.File("entry.mil"));
  const auto asks = [&](const std::string& how) {
    if (how == "close") {
      Shell(kX11Client + " close " + std::to_string(e.window));
    } else if (how == "Escape") {
      Shell("xdotool key Escape");
    } else {
      Shell("xdotool " + how);
    }
    SleepSeconds(0.4);
    EXPECT_GT(QuestionPixels(GrabScreen(e.dir.path())), 40) << how;
    EXPECT_TRUE(e.child->Running()) << how;
  };
  // Alt+F4 as a person presses it: Alt held while F4 goes down.
  for (const std::string how : {"Escape", "close", "keydown Alt_L sleep 0.05 key F4 sleep 0.05 keyup Alt_L"}) {
    asks(how);
    e.Key("Escape");  // keep editing
    EXPECT_TRUE(e.child->Running()) << how;
    EXPECT_EQ(QuestionPixels(GrabScreen(e.dir.path())), 0) << how;
  }
  e.MoveTo(630, 465);
  e.Click();
  SleepSeconds(0.3);
  ASSERT_TRUE(e.child->Running());
  Shell("xdotool key n");
  EXPECT_EQ(e.child->Wait(10), 0) << e.child->Stderr();
  EXPECT_FALSE(std::filesystem::exists(e.dir.File("entry.mil")));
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
  e.ClickAt(110, 455);  // LOAD disk/level
  e.Type("disk/level");
  e.Choose(1);  // tile "2"
  e.ClickAt(110, 135);  // cell 4, 5
  e.ClickAt(60, 455);  // SAVE
  EXPECT_TRUE(WaitUntil([&] { return MessagePixels(GrabScreen(e.dir.path())) > 40; }, 5));
  EXPECT_EQ(ReadFile(disk.File("level.mil")), level);
  EXPECT_EQ(disk.Names(), (std::vector<std::string>{"filler", "level.mil"}));
  ASSERT_TRUE(e.child->Running()) << e.child->Stderr();

  disk.Unfill();
  e.Click();  // SAVE again, with room
  std::vector<std::string> saved;
  WaitUntil([&] { return (saved = Lines(ReadFile(disk.File("level.mil")))).size() == 13u; }, 5);
  ASSERT_EQ(saved.size(), 13u);
  EXPECT_EQ(saved[5 + 5], "11112111");
  EXPECT_EQ(disk.Names(), (std::vector<std::string>{"level.mil"}));
  EXPECT_EQ(e.EndAtTheExitCorner(), 0) << e.child->Stderr();
}

}  // namespace
}  // namespace qbx::test
