// Frame scaling maths: the program draws a frame of fixed size (640 x 480
// unless it asks for another), and the window shows it enlarged by a whole
// factor, centred, with black bars around it where the window's shape
// differs. Whole factors and nearest-neighbour copies keep pixel art sharp.
// This file holds the arithmetic only (no GL, no window): the layout of the
// frame in a window, the mapping of pointer positions and movements back
// into the frame, and the texts that name a scale. The layout in use is
// kept here too, so the input code can map without knowing the renderer.
#pragma once

#include <string>

namespace qbx {

// A wanted scale of kScaleFit picks the largest factor whose window fits
// the work area.
inline constexpr int kScaleFit = 0;
inline constexpr int kMaxScale = 16;

struct FrameLayout {
  int scale = 1;
  int x = 0, y = 0;                 // frame's top-left corner in the window
  int window_w = 0, window_h = 0;   // window size in pixels
};

// Largest whole factor (at least 1) by which a frame fits into the area.
int FittingScale(int frame_w, int frame_h, int area_w, int area_h);
// The frame in a window of the given size: the largest fitting factor,
// centred (a window smaller than the frame shows its middle at factor 1).
FrameLayout LayoutFor(int frame_w, int frame_h, int window_w, int window_h);

// Window pixel to frame pixel (rounding towards the frame's top-left); the
// result may lie outside the frame, callers clamp.
void WindowToFrame(const FrameLayout& layout, int* x, int* y);
// Frame pixel to the window pixel at the centre of its enlarged block.
void FrameToWindow(const FrameLayout& layout, int* x, int* y);

// Movement of a relative mouse in window pixels turned into frame pixels;
// the part of a step smaller than one frame pixel is kept for the next one,
// so slow movement is not lost.
class MovementScaler {
 public:
  void Scale(int scale, int* dx, int* dy);
  void Reset() { rest_x_ = rest_y_ = 0; }

 private:
  int rest_x_ = 0, rest_y_ = 0;
};

// "1" to "16" or "fit" (any case); false for anything else.
bool ParseScale(const std::string& text, int* scale);

// The layout the window shows now; scale 1 at the frame's own size until
// the window says otherwise.
const FrameLayout& CurrentLayout();
void SetCurrentLayout(const FrameLayout& layout);

}  // namespace qbx
