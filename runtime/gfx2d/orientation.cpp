// Orientation maps (see orientation.h).
#include "gfx2d/orientation.h"

#include <algorithm>

#include "gfx2d/renderer.h"

namespace qbx {

// Swaps axes by the orientation: with W = 640, o = 1 turns physical (10, 20) into logical (20,
// 629). Values of o other than 1 to 3 leave the point unchanged.
Point PhysicalToLogical(int o, int W, int H, Point p) {
  switch (o) {
    case 1: return {p.y, W - 1 - p.x};
    case 2: return {W - 1 - p.x, H - 1 - p.y};
    case 3: return {H - 1 - p.y, p.x};
    default: return p;
  }
}

// Inverse of PhysicalToLogical for the same o, W and H: o = 1 maps logical (20, 629) back to
// physical (10, 20) with W = 640.
Point LogicalToPhysical(int o, int W, int H, Point p) {
  switch (o) {
    case 1: return {W - 1 - p.y, p.x};
    case 2: return {W - 1 - p.x, H - 1 - p.y};
    case 3: return {p.y, H - 1 - p.x};
    default: return p;
  }
}

// Moves the corner and swaps w and h for quarter turns: with W = 640 and o = 1, logical {0, 0,
// 100, 50} becomes {590, 0, 50, 100}.
Rect LogicalRectToPhysical(int o, int W, int H, Rect r) {
  switch (o) {
    case 1: return {W - r.y - r.h, r.x, r.h, r.w};
    case 2: return {W - r.x - r.w, H - r.y - r.h, r.w, r.h};
    case 3: return {r.y, H - r.x - r.w, r.h, r.w};
    default: return r;
  }
}

// Applies only the rotating part of LogicalToPhysical, without the W - 1 or H - 1 offsets, so
// vectors are turned but not shifted.
void TurnVector(int o, double* x, double* y) {
  double vx = *x, vy = *y;
  switch (o) {
    case 1: *x = -vy; *y = vx; break;
    case 2: *x = -vx; *y = -vy; break;
    case 3: *x = vy; *y = -vx; break;
    default: break;
  }
}

const float* OrientationMatrix(int o) {
  // x' = y, y' = -x for a quarter turn; the rest follow.
  static const float kMatrices[4][16] = {
      {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
      {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
      {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
      {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
  };
  // Clamps, unlike the switches above, so o = 7 gives the o = 3 matrix, not the identity.
  return kMatrices[std::clamp(o, 0, 3)];
}

void SetOrientation(int o) {
  OpenGLDizevide* r = Renderer();
  if (!r) return;
  r->orientation = std::clamp(o, 0, 3);
  r->SetViewport(0, 0, 0, 0);
}

int GetOrientation() { return Renderer() ? Renderer()->orientation : 0; }

void GetScreenSize(int* width, int* height) {
  OpenGLDizevide* r = Renderer();
  *width = *height = 0;
  if (!r) return;
  // While an offscreen screen is the target, its sprite is the screen.
  if (r->render_target >= 0 && r->render_target < kOffscreenScreens &&
      r->screens[r->render_target].slot >= 0) {
    // Gives the sprite's own width and height, not the padded texture size.
    const SpriteSlot& s = r->sprites[r->screens[r->render_target].slot];
    *width = s.width;
    *height = s.height;
    return;
  }
  *width = r->LogicalWidth();
  *height = r->LogicalHeight();
}

void GetViewport(int* x, int* y, int* w, int* h) {
  OpenGLDizevide* r = Renderer();
  *x = r ? r->viewport[0] : 0;
  *y = r ? r->viewport[1] : 0;
  *w = r ? r->viewport[2] : 0;
  *h = r ? r->viewport[3] : 0;
}

}  // namespace qbx
