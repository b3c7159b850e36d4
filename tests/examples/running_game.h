// Test helper: a game started the way a person starts it, its window found
// and focused under the test's Xvfb, keys sent with xdotool, the display
// grabbed, and Escape pressed to end it. Shared by the example and install
// tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "child_process.h"
#include "screenshot.h"

namespace qbx::test {

class RunningGame {
 public:
  // Runs program with TMPDIR in dir (its error log lands there); use with
  // ASSERT_NO_FATAL_FAILURE.
  void Start(const std::string& program, const std::string& dir, const std::vector<std::string>& env = {},
             const std::vector<std::string>& args = {}) {
    dir_ = dir;
    // The pointer away from the window, where it draws nothing.
    Shell("xdotool mousemove 0 0");
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    child_ = std::make_unique<Child>(argv, dir, "/", env);
    window_ = FindWindow(child_->pid(), 20);
    ASSERT_NE(window_, 0u) << child_->Stderr();
    Focus();
  }
  // With several games on the screen: keys go to the focused one, and
  // screenshots show the one raised last (they all sit at the same place).
  void Focus() { Shell("xdotool windowfocus --sync " + std::to_string(window_)); }
  void Raise() { Shell("xdotool windowraise " + std::to_string(window_)); }
  // An xdotool command line such as "key 1" or "type 42".
  void Do(const std::string& command) { Shell("xdotool " + command); }
  std::string Title() const { return WindowName(window_); }
  Screenshot Shot() const { return GrabScreen(dir_); }
  // Screenshots until one satisfies pred or the time (on the clock: a
  // grab takes a while) is up; the last one taken.
  template <typename Pred>
  Screenshot ShotUntil(Pred pred, double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Screenshot shot;
    while (!((shot = Shot()).w > 0 && pred(shot)) && std::chrono::steady_clock::now() < end) SleepSeconds(0.05);
    return shot;
  }
  // A short press of Escape, as a person quits; the exit code.
  int Quit() {
    Shell("xdotool key Escape");
    return child_->Wait(20);
  }
  const Child& child() const { return *child_; }

 private:
  std::string dir_;
  std::unique_ptr<Child> child_;
  unsigned long window_ = 0;
};

// The box of the pixels of one exact colour in the window; empty (x1 < 0)
// when there are none.
struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive
  bool empty() const { return x1 < 0; }
  bool operator==(const Box&) const = default;
};
inline Box ColourBox(const Screenshot& shot, unsigned colour) {
  Box b;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (shot.Pixel(x, y) != colour) continue;
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
    }
  return b;
}
inline std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.x0 << ", " << b.y0 << ") - (" << b.x1 << ", " << b.y1 << ")";
}

// Bright pixels (text of the built-in font) in the window rectangle
// [x0, x1) x [y0, y1).
inline int TextPixels(const Screenshot& shot, int x0, int y0, int x1, int y1) {
  int lit = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      lit += shot.Channel(x, y, 0) > 200 && shot.Channel(x, y, 1) > 200 && shot.Channel(x, y, 2) > 200;
  return lit;
}

}  // namespace qbx::test
