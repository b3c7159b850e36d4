// Input state: the keyboard buffer in DIK scan-code numbering, the mouse
// record, the joysticks and the queue of typed characters. Readings are
// polls of state that the frame loop refreshes; the character queue is fed
// by events (from the message pump). A key or button that went down since
// the frame's refresh reads as down until the next one, even when it is
// already up again, so a tap shorter than a frame is seen once. Devices
// come from the platform layer; a missing device simply reads as idle.
#pragma once

#include <cstdint>
#include <deque>

#include "gfx2d/frame_scale.h"

namespace qbx {

// Positions are in the frame's pixels before the orientation turns them
// ("physical"); a window showing the frame enlarged is mapped back first.
struct MouseRecord {
  int x = 0, y = 0;          // position (physical pixels)
  int mark_x = 0, mark_y = 0;  // position at the last consuming read
  int wheel = 0;             // wheel steps since the last consuming read
  int buttons = 0;           // bit 0 left, 1 right, 2 middle: held or pressed this frame
  int held = 0;              // the buttons down at the last read
  int move_x = 0, move_y = 0;  // movement since the mark, from the last read
};

class InputState {
 public:
  uint8_t keys[256] = {};         // what KeyState reads: held | key_presses
  uint8_t key_presses[256] = {};  // went down since the frame's refresh
  int button_presses = 0;         // the same for the mouse buttons
  int key_queries = 0;
  MouseRecord mice[1];
  int mouse_count = 1;
  int current_mouse = 0;
  bool mouse_device = false;  // the mouse is read as a device (relative mode)
  bool pointer_visible = true;
  // Movement of the mouse device smaller than one pixel of an enlarged frame.
  MovementScaler device_rest;
  std::deque<unsigned char> typed;

  // Binds the devices; hide_mouse makes the mouse a device and removes the
  // system pointer at the end of start-up.
  void Init(bool hide_mouse);
  // Reads the keyboard again while the program's window is active; the
  // presses of this frame stay.
  void RefreshKeyboard();
  // The held keys again, leaving the presses since the refresh for the next
  // one (where the quit keys are checked).
  void ReadHeldKeys();
  // What each frame does: forgets the last frame's presses, refreshes the
  // keyboard and reads every mouse once.
  void Update();
  // Reads the keyboard and every mouse again within the frame.
  void ReadAgain();
  void ReadMouse(bool consume);
  MouseRecord& Mouse() { return mice[current_mouse]; }
  // Hands a typed byte to the queue (control bytes other than 8, 9, 10 and
  // the Enter byte 13 are dropped; at most 16 wait).
  void QueueChar(unsigned char c);
  // The pointer's mode for the current pointer_visible flag: shown means the
  // system arrow and absolute positions, hidden means relative movement.
  void ApplyMouseMode();
  // True while any joystick is pressed, pushed or turned.
  bool AnyJoystickActive();
};

// The system pointer in frame pixels (may lie outside the frame), and the
// system pointer put on a frame pixel.
void ReadPointerInFrame(int* x, int* y, int* buttons);
void WarpPointerToFrame(int x, int y);

InputState* Input();
void CreateInput();
void DestroyInput();

}  // namespace qbx
