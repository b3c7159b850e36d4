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

}  // namespace
}  // namespace qbx::test
