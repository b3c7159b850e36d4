// Test support: a screenshot of the whole virtual display (ffmpeg's X11
// grabber), for tests that look at what a program shows a person.
#pragma once

#include <string>

namespace qbx::test {

struct Screenshot {
  int w = 0, h = 0;
  std::string rgb;  // 3 bytes a pixel, top row first
  // Channel c (0 red, 1 green, 2 blue) at window (x, y); programs' windows
  // sit centred at (192, 144) on the 1024 x 768 test screen.
  int Channel(int x, int y, int c) const {
    return static_cast<unsigned char>(rgb[(static_cast<size_t>(y + 144) * w + x + 192) * 3 + c]);
  }
  // Colour at window (x, y) as R + G * 256 + B * 65536.
  unsigned Pixel(int x, int y) const {
    return Channel(x, y, 0) | Channel(x, y, 1) << 8 | Channel(x, y, 2) << 16;
  }
};

// Grabs the display into dir/shot.ppm and reads it; w is 0 on failure.
Screenshot GrabScreen(const std::string& dir);

}  // namespace qbx::test
