// Frame scaling maths (see frame_scale.h).
#include "gfx2d/frame_scale.h"

#include <algorithm>
#include <cctype>

namespace qbx {
namespace {
// Scale 1 with zero window size until SetCurrentLayout.
FrameLayout g_layout;

// Floor division: positions left of or above the frame stay outside it.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

// Frame 640 x 480 in 1920 x 1080 gives min(3, 2) = 2; a non-positive frame size gives 1 instead of
// dividing by zero.
int FittingScale(int frame_w, int frame_h, int area_w, int area_h) {
  if (frame_w <= 0 || frame_h <= 0) return 1;
  const int s = std::min(area_w / frame_w, area_h / frame_h);
  return std::clamp(s, 1, kMaxScale);
}

FrameLayout LayoutFor(int frame_w, int frame_h, int window_w, int window_h) {
  FrameLayout l;
  l.window_w = window_w;
  l.window_h = window_h;
  l.scale = FittingScale(frame_w, frame_h, window_w, window_h);
  // A window smaller than the frame gives a negative offset: 600 wide at 640 gives x = -20,
  // cutting both sides evenly.
  l.x = FloorDiv(window_w - frame_w * l.scale, 2);
  l.y = FloorDiv(window_h - frame_h * l.scale, 2);
  return l;
}

void WindowToFrame(const FrameLayout& l, int* x, int* y) {
  const int s = std::max(l.scale, 1);
  *x = FloorDiv(*x - l.x, s);
  *y = FloorDiv(*y - l.y, s);
}

// The added half step lands mid-block: at scale 3, frame x 0 maps to l.x + 1.
void FrameToWindow(const FrameLayout& l, int* x, int* y) {
  const int s = std::max(l.scale, 1);
  *x = l.x + *x * s + s / 2;
  *y = l.y + *y * s + s / 2;
}

// At scale 3, two steps of +2 give 0 with rest 2, then 1 with rest 1. Scale 1 or less passes steps
// through unchanged and drops any rest.
void MovementScaler::Scale(int scale, int* dx, int* dy) {
  if (scale <= 1) {
    rest_x_ = rest_y_ = 0;
    return;
  }
  rest_x_ += *dx;
  rest_y_ += *dy;
  // Truncation towards zero leaves a rest of the step's own sign.
  *dx = rest_x_ / scale;
  *dy = rest_y_ / scale;
  rest_x_ -= *dx * scale;
  rest_y_ -= *dy * scale;
}

bool ParseScale(const std::string& text, int* scale) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "fit") {
    *scale = kScaleFit;
    return true;
  }
  // One or two digits only: "016" is refused, while "07" gives 7.
  if (lower.empty() || lower.size() > 2) return false;
  int n = 0;
  for (char c : lower) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > kMaxScale) return false;
  *scale = n;
  return true;
}

const FrameLayout& CurrentLayout() { return g_layout; }
void SetCurrentLayout(const FrameLayout& layout) { g_layout = layout; }

}  // namespace qbx
