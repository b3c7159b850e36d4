// Joysticks: up to 10 devices from the platform layer, read on demand.
// Axes and the point-of-view hat are turned with the screen orientation so
// "right" on the stick is right on the logical screen.
#include <algorithm>
#include <cmath>

#include "gfx2d/orientation.h"
#include "gfx2d/renderer.h"
#include "input/input.h"
#include "input/input_state.h"
#include "platform/platform.h"

namespace qbx {
namespace {
platform::JoystickState Read(int index) {
  platform::JoystickState s;
  platform::ReadJoystick(index, &s);
  return s;
}

int Orientation() { return Renderer() ? Renderer()->orientation : 0; }

double Unit(double v) { return std::clamp(v / 32767.0, -1.0, 1.0); }

// Component 0 or 1 of a pair turned into the logical frame.
double Turned(double x, double y, int component) {
  TurnVector(Orientation(), &x, &y);
  return component == 0 ? x : y;
}

int PovX(uint32_t pov) {
  if (pov == 4500 || pov == 9000 || pov == 13500) return 1;
  if (pov == 22500 || pov == 27000 || pov == 31500) return -1;
  return 0;
}
int PovY(uint32_t pov) {
  if (pov == 13500 || pov == 18000 || pov == 22500) return 1;
  if (pov == 0 || pov == 4500 || pov == 31500) return -1;
  return 0;
}
}  // namespace

bool InputState::AnyJoystickActive() {
  for (int i = 0; i < platform::JoystickCount(); ++i) {
    platform::JoystickState s;
    if (!platform::ReadJoystick(i, &s)) continue;
    if (std::any_of(std::begin(s.buttons), std::end(s.buttons), [](uint8_t b) { return b; }))
      return true;
    for (int a = 0; a < 3; ++a) {
      if (std::abs(s.axes[a]) > 3277) return true;  // beyond a tenth of the range
    }
    if (PovX(s.pov[0]) || PovY(s.pov[0])) return true;
  }
  return false;
}

int JoystickCount() { return platform::JoystickCount(); }
std::string JoystickName(int index) { return platform::JoystickName(index); }

// One component of the stick (axes 0, 1) or the second stick (axes 3, 4).
double StickComponent(int index, int first_axis, int component) {
  auto s = Read(index);
  return Unit(Turned(s.axes[first_axis], s.axes[first_axis + 1], component));
}

double JoyX(int i) { return StickComponent(i, 0, 0); }
double JoyY(int i) { return StickComponent(i, 0, 1); }
double JoyRX(int i) { return StickComponent(i, 3, 0); }
double JoyRY(int i) { return StickComponent(i, 3, 1); }
double JoyZ(int i) { return Unit(Read(i).axes[2]); }
double JoyRZ(int i) { return Unit(Read(i).axes[5]); }

int JoyPovX(int i) {
  uint32_t pov = Read(i).pov[0];
  return static_cast<int>(Turned(PovX(pov), PovY(pov), 0));
}
int JoyPovY(int i) {
  uint32_t pov = Read(i).pov[0];
  return static_cast<int>(Turned(PovX(pov), PovY(pov), 1));
}

int JoyButton(int i, int button) {
  if (button < 0 || button > 31) return 0;
  return Read(i).buttons[button];
}

JoyReading JoyState() {
  auto s = Read(0);
  JoyReading r;
  r.x = s.axes[0] / 30000;
  r.y = s.axes[1] / 30000;
  r.button0 = s.buttons[0];
  r.button1 = s.buttons[1];
  return r;
}

void JoyRumble(int index, int milliseconds, double x, double y) {
  x = std::clamp(x, -1.0, 1.0);
  y = std::clamp(y, -1.0, 1.0);
  // The force's magnitude on a 0..1 scale; SDL's motors have no direction,
  // so both carry it.
  double strength = (x * x + y * y) * 0.5;
  platform::RumbleJoystick(index, strength, strength, milliseconds);
}

}  // namespace qbx
