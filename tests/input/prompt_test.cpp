// The text prompt of a real program: typed with xdotool, looked at in a
// screenshot of the virtual display.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "child_process.h"

namespace qbx::test {
namespace {

const std::string kProbe = std::string(QBX_BIN_DIR) + "/qbx_input_probe";

struct Screenshot {
  int w = 0, h = 0;
  std::string rgb;
  // The pixel at window (x, y); the window sits at (192, 144) on the screen.
  unsigned Pixel(int x, int y) const {
    size_t at = (static_cast<size_t>(y + 144) * w + (x + 192)) * 3;
    auto b = [&](size_t i) { return static_cast<unsigned char>(rgb[at + i]); };
    return b(0) | b(1) << 8 | b(2) << 16;
  }
};

Screenshot Grab(const std::string& dir) {
  const std::string path = dir + "/shot.ppm";
  Shell("ffmpeg -loglevel error -y -f x11grab -video_size 1024x768 -i \"$DISPLAY\" -frames:v 1 "
        "-vcodec ppm -f image2 " + path);
  std::string data = ReadFile(path);
  Screenshot s;
  // P6 <w> <h> 255 and one blank, then the pixels.
  size_t pos = 0;
  auto field = [&] {
    while (pos < data.size() && std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    size_t start = pos;
    while (pos < data.size() && !std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    return data.substr(start, pos - start);
  };
  if (field() != "P6") return s;
  s.w = std::atoi(field().c_str());
  s.h = std::atoi(field().c_str());
  field();
  s.rgb = data.substr(pos + 1);
  return s;
}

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
  Screenshot shot = Grab(tmp.path());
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
