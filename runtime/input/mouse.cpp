// The mouse: one record read either as a device (relative movement, the
// program draws its own pointer) or as the system pointer's position.
// Positions are mapped from the window into the frame it shows (which may
// be enlarged), clamped to the frame and handed out in logical coordinates.
#include <algorithm>

#include "gfx2d/orientation.h"
#include "gfx2d/renderer.h"
#include "input/input.h"
#include "input/input_state.h"
#include "platform/platform.h"

namespace qbx {
namespace {
void WindowSize(int* w, int* h) {
  OpenGLDizevide* r = Renderer();
  *w = r ? r->width : 0;
  *h = r ? r->height : 0;
}

int Orientation() { return Renderer() ? Renderer()->orientation : 0; }
}  // namespace

void ReadPointerInFrame(int* x, int* y, int* buttons) {
  platform::ReadPointer(x, y, buttons);
  WindowToFrame(CurrentLayout(), x, y);
}

void WarpPointerToFrame(int x, int y) {
  FrameToWindow(CurrentLayout(), &x, &y);
  platform::WarpPointer(x, y);
}

void InputState::ReadMouse(bool consume) {
  MouseRecord& m = Mouse();
  int x = m.x, y = m.y, step = 0;
  if (mouse_device && platform::RelativeMouse()) {
    int dx = 0, dy = 0, dz = 0;
    platform::ReadMouseDevice(&dx, &dy, &dz, &m.held);
    // The device read took in the system's waiting events, keys among them:
    // the held keys are read again so that keys read after the mouse are
    // never older than it (a Shift pressed just before a click is down in
    // the click's frame).
    ReadHeldKeys();
    device_rest.Scale(CurrentLayout().scale, &dx, &dy);
    step = dz > 0 ? 1 : (dz < 0 ? -1 : 0);
    x += dx;
    y += dy;
  } else {
    ReadPointerInFrame(&x, &y, &m.held);
  }
  // Taken after the device read, which may have brought in new events.
  button_presses |= platform::TakeButtonPresses();
  m.buttons = m.held | button_presses;
  int w = 0, h = 0;
  WindowSize(&w, &h);
  x = std::clamp(x, 0, std::max(w, 0));
  y = std::clamp(y, 0, std::max(h, 0));
  if (mouse_device) {
    m.x = x;
    m.y = y;
  }
  m.move_x = x - m.mark_x;
  m.move_y = y - m.mark_y;
  int wheel_total = m.wheel + step;
  if (consume) {
    m.x = m.mark_x = x;
    m.y = m.mark_y = y;
    m.wheel = 0;
  } else {
    m.wheel = wheel_total;
  }
}

void InputState::ApplyMouseMode() {
  MouseRecord& m = Mouse();
  if (pointer_visible) {
    if (platform::RelativeMouse()) {
      platform::SetRelativeMouse(false);
      WarpPointerToFrame(m.x, m.y);
    }
    platform::SetPointerVisible(true);
  } else {
    if (mouse_device) platform::SetRelativeMouse(true);
    platform::SetPointerVisible(false);
  }
}

MouseReading MouseState() {
  MouseReading out;
  InputState* in = Input();
  if (!in) return out;
  in->ReadMouse(true);
  MouseRecord& m = in->Mouse();
  int w = 0, h = 0;
  WindowSize(&w, &h);
  int o = Orientation();
  Point logical = PhysicalToLogical(o, w, h, Point{m.mark_x, m.mark_y});
  int lw = (o & 1) ? h : w, lh = (o & 1) ? w : h;
  logical.x = std::clamp(logical.x, 0, std::max(lw, 0));
  logical.y = std::clamp(logical.y, 0, std::max(lh, 0));
  Point back = LogicalToPhysical(o, w, h, logical);
  m.mark_x = back.x;
  m.mark_y = back.y;
  out.x = logical.x;
  out.y = logical.y;
  out.left = (m.buttons & 1) ? 1 : 0;
  out.right = (m.buttons & 2) ? 1 : 0;
  return out;
}

int MouseAxis(int axis) {
  InputState* in = Input();
  if (!in) return 0;
  in->ReadMouse(false);
  const MouseRecord& m = in->Mouse();
  double mx = m.move_x, my = m.move_y;
  TurnVector(Orientation(), &mx, &my);
  switch (axis) {
    case 0: return static_cast<int>(mx);
    case 1: return static_cast<int>(my);
    case 2: return m.wheel;
    case 3: return (m.buttons & 1) ? 1 : 0;
    case 4: return (m.buttons & 2) ? 1 : 0;
    case 5: return (m.buttons & 4) ? 1 : 0;
    default: return 0;
  }
}

int AnyMouseButton() {
  InputState* in = Input();
  if (!in) return 0;
  int keep = in->current_mouse;
  int any = 0;
  for (in->current_mouse = 0; in->current_mouse < in->mouse_count; ++in->current_mouse) {
    in->ReadMouse(true);
    any |= in->Mouse().buttons;
  }
  in->current_mouse = keep;
  in->ReadMouse(false);
  any |= in->Mouse().buttons;
  return any ? 1 : 0;
}

void SelectMouse(int index) {
  InputState* in = Input();
  if (!in) return;
  in->current_mouse = (index >= 0 && index < in->mouse_count) ? index : 0;
}

int MouseCount() { return 1; }

void ReleaseMouse() {
  InputState* in = Input();
  if (!in) return;
  MouseRecord& m = in->Mouse();
  if (platform::RelativeMouse()) {
    platform::SetRelativeMouse(false);
    WarpPointerToFrame(m.x, m.y);
  }
  platform::SetPointerVisible(true);
}

}  // namespace qbx
