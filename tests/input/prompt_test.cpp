// The text prompt of a real program: typed with xdotool, looked at in a
// screenshot of the virtual display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "child_process.h"
#include "screenshot.h"

namespace qbx::test {
namespace {

const std::string kProbe = std::string(QBX_BIN_DIR) + "/qbx_input_probe";

TEST(Prompt, TypesOverTheFrozenPictureAndConvertsNumbers) {
  TempDir tmp;
  Child child({kProbe, "prompt"}, tmp.path(), "/");
  unsigned long window = FindWindow(child.pid(), 20);
  ASSERT_NE(window, 0u);
  Shell("xdotool windowfocus --sync " + std::to_string(window));
  ASSERT_TRUE(child.WaitForOutput("prompt name\n", 20)) << child.Stdout();

  // Backspace past the start of "lvl" does nothing more; then "xy".
  Shell("xdotool key --delay 40 BackSpace BackSpace BackSpace BackSpace");
  Shell("xdotool type --delay 40 xy");
  SleepSeconds(0.5);
  Screenshot shot = GrabScreen(tmp.path());
  ASSERT_EQ(shot.w, 1024) << child.Stderr();
  EXPECT_EQ(shot.Pixel(50, 50), 0x0000FFu);  // the picture drawn before the prompt stays
  int lit = 0;
  for (int y = 450; y < 458; ++y)
    for (int x = 300; x < 316; ++x) lit += shot.Pixel(x, y) == 0xFFFFFFu;
  EXPECT_GT(lit, 8);  // "xy" in the built-in font's white
  // Nothing of "lvl" is left after it (the cell at 316 may hold the
  // blinking cursor).
  int beyond = 0;
  for (int y = 450; y < 458; ++y)
    for (int x = 324; x < 348; x++) beyond += shot.Pixel(x, y) == 0xFFFFFFu;
  EXPECT_EQ(beyond, 0);
  Shell("xdotool key Return");
  EXPECT_TRUE(child.WaitForOutput("name xy\n", 10)) << child.Stdout();

  Shell("xdotool type --delay 40 abc");
  Shell("xdotool key Return");
  EXPECT_TRUE(child.WaitForOutput("number 0\n", 10)) << child.Stdout();
  Shell("xdotool type --delay 40 12.5");
  Shell("xdotool key Return");
  EXPECT_TRUE(child.WaitForOutput("number 12.5\n", 10)) << child.Stdout();
  Shell("xdotool key Return");
  EXPECT_TRUE(child.WaitForOutput("int 0\n", 10)) << child.Stdout();
  Shell("xdotool key Return");
  EXPECT_TRUE(child.WaitForOutput("again keep\n", 10)) << child.Stdout();
  EXPECT_EQ(child.Wait(10), 0);
}

// Under a turned screen the prompt's frozen picture must stay where the
// program drew it: the window during the prompt equals the window before it,
// apart from the cell of the (empty) text and its cursor.
struct TurnedCase {
  int orientation;
  int square_x, square_y;  // inside the square drawn at logical (100, 200)
  int text_x, text_y;      // physical corner of 24 x 24 pixels round the text
};

class TurnedPrompt : public ::testing::TestWithParam<TurnedCase> {};

TEST_P(TurnedPrompt, FrozenPictureStaysPixelForPixel) {
  const TurnedCase& c = GetParam();
  TempDir tmp;
  Child child({kProbe, "turned", std::to_string(c.orientation)}, tmp.path(), "/");
  unsigned long window = FindWindow(child.pid(), 20);
  ASSERT_NE(window, 0u);
  Shell("xdotool windowfocus --sync " + std::to_string(window));
  ASSERT_TRUE(child.WaitForOutput("picture\n", 20)) << child.Stdout();
  SleepSeconds(0.2);
  Screenshot before = GrabScreen(tmp.path());
  ASSERT_EQ(before.w, 1024) << child.Stderr();
  ASSERT_EQ(before.Pixel(c.square_x, c.square_y), 0x0000FFu);

  Shell("xdotool key Control_L");  // ends the probe's WaitKey without typing
  ASSERT_TRUE(child.WaitForOutput("prompt\n", 10)) << child.Stdout();
  SleepSeconds(0.2);
  Screenshot during = GrabScreen(tmp.path());
  ASSERT_EQ(during.w, 1024);
  int differ = 0;
  std::string first;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (x >= c.text_x && x < c.text_x + 24 && y >= c.text_y && y < c.text_y + 24) continue;
      if (before.Pixel(x, y) == during.Pixel(x, y)) continue;
      if (!differ++) first = std::to_string(x) + ", " + std::to_string(y);
    }
  }
  EXPECT_EQ(differ, 0) << "first at physical (" << first << ")";
  Shell("xdotool key Return");
  EXPECT_TRUE(child.WaitForOutput("done\n", 10)) << child.Stdout();
  EXPECT_EQ(child.Wait(10), 0);
}

// Logical (x, y) is physical (639 - y, x) under orientation 1 and
// (y, 479 - x) under 3; the text sits at logical (200, 100).
INSTANTIATE_TEST_SUITE_P(Orientations, TurnedPrompt,
                         ::testing::Values(TurnedCase{1, 424, 115, 520, 196},
                                           TurnedCase{3, 215, 364, 96, 260}),
                         [](const auto& info) {
                           return "Orientation" + std::to_string(info.param.orientation);
                         });

}  // namespace
}  // namespace qbx::test
