// Input commands for programs: keyboard keys by DIK scan code, the mouse in
// logical screen coordinates, joysticks, and typed characters.
#pragma once

#include <string>

namespace qbx {

// 1 while the key with this DIK code (mod 256) is down; a key that went down
// since the frame began also reads 1 until the next frame, even when it is
// already up again. The mouse buttons below read the same way.
int KeyState(int code);
// Reads the keyboard again within the frame (ShowScreen does it anyway).
void RefreshKeyboard();

struct MouseReading {
  int x = 0, y = 0;
  int left = 0, right = 0;
};
MouseReading MouseState();
// 0: x movement, 1: y movement (since the last MouseState), 2: wheel steps,
// 3/4/5: left/right/middle button.
int MouseAxis(int axis);
int AnyMouseButton();
void SelectMouse(int index);
int MouseCount();
// Gives the pointer back to the system (shown, free to leave the window).
void ReleaseMouse();

// The next typed character as a one-character text, or the empty text.
std::string InKey();
// Takes the next typed character away and tells whether there was one.
int KeyWaiting();
// The character a key gives in the current layout and shift state, or 0.
int ScanCodeToChar(int code);

int JoystickCount();
std::string JoystickName(int index);
double JoyX(int index);
double JoyY(int index);
double JoyZ(int index);
double JoyRX(int index);
double JoyRY(int index);
double JoyRZ(int index);
int JoyPovX(int index);
int JoyPovY(int index);
int JoyButton(int index, int button);
struct JoyReading {
  int x = 0, y = 0;
  int button0 = 0, button1 = 0;
};
JoyReading JoyState();
void JoyRumble(int index, int milliseconds, double x, double y);

}  // namespace qbx
