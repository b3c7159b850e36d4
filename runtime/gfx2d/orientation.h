// Screen orientation: the program draws on a logical screen that may be
// turned by quarter turns against the physical window. These maps turn
// points, rectangles and direction vectors between the two; input uses them
// for mouse positions and joystick axes, pixel reads for their positions.
#pragma once

namespace qbx {

struct Point {
  int x = 0, y = 0;
};
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// W and H are the physical width and height; o is 0..3.
Point PhysicalToLogical(int o, int W, int H, Point p);
Point LogicalToPhysical(int o, int W, int H, Point p);
Rect LogicalRectToPhysical(int o, int W, int H, Rect r);
// Turns a direction (x, y) into the logical screen's frame.
void TurnVector(int o, double* x, double* y);
// The clip-space matrix of an orientation, column-major.
const float* OrientationMatrix(int o);

// Application commands on the current renderer.
void SetOrientation(int o);
int GetOrientation();
// Size of the logical screen (the current drawing target's later).
void GetScreenSize(int* width, int* height);
void GetViewport(int* x, int* y, int* w, int* h);

}  // namespace qbx
