// Test support: a screenshot of the whole virtual display (ffmpeg's X11
// grabber, so it is the X server's own picture), for tests that look at
// what a program shows a person.
#pragma once

#include <string>

namespace qbx::test {

// The factor the programs under test enlarge their 640 x 480 frame by:
// QBX_TEST_SCALE, else 1. A suite runs at another factor by setting it
// (with a test screen large enough, QBX_XVFB_SCREEN).
int TestFrameScale();

struct Screenshot {
  int w = 0, h = 0;
  std::string rgb;  // 3 bytes a pixel, top row first
  // Where a program's window shows its frame: centred on the test screen
  // (at (192, 144) on the 1024 x 768 screen), enlarged by scale.
  int origin_x = 192, origin_y = 144, scale = 1;
  // Channel c (0 red, 1 green, 2 blue) at screen pixel (x, y).
  int ScreenChannel(int x, int y, int c) const {
    return static_cast<unsigned char>(rgb[(static_cast<size_t>(y) * w + x) * 3 + c]);
  }
  // Channel c at frame pixel (x, y) (the top-left screen pixel of its block).
  int Channel(int x, int y, int c) const {
    return ScreenChannel(origin_x + x * scale, origin_y + y * scale, c);
  }
  // Colour at frame pixel (x, y) as R + G * 256 + B * 65536.
  unsigned Pixel(int x, int y) const {
    return Channel(x, y, 0) | Channel(x, y, 1) << 8 | Channel(x, y, 2) << 16;
  }
  unsigned ScreenPixel(int x, int y) const {
    return ScreenChannel(x, y, 0) | ScreenChannel(x, y, 1) << 8 | ScreenChannel(x, y, 2) << 16;
  }
};

// Grabs the display into dir/shot.ppm and reads it; w is 0 on failure.
Screenshot GrabScreen(const std::string& dir);

}  // namespace qbx::test
