// Input state: the keyboard buffer in DIK scan-code numbering, the mouse
// record and the queue of typed characters. Every reading is a poll of state
// that the frame loop refreshes; only the character queue is fed by events.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace qbx {

struct MouseRecord {
  int x = 0, y = 0;
  int mark_x = 0, mark_y = 0;
  int wheel = 0;
  int buttons = 0;  // bit 0 left, 1 right, 2 middle
};

class InputState {
 public:
  uint8_t keys[256] = {};
  int key_queries = 0;
  MouseRecord mouse;
  std::deque<unsigned char> typed;

  // Refreshes the keyboard buffer while the program's window is active.
  void RefreshKeyboard();
  // Keyboard refresh plus one mouse read: what each frame does.
  void Update();
  void ReadMouse();
  // Hands a typed byte to the queue (control bytes other than 8, 9, 10 and
  // the Enter byte 13 are dropped; at most 16 wait).
  void QueueChar(unsigned char c);
};

InputState* Input();
void CreateInput();
void DestroyInput();

// Public commands.
int KeyState(int code);
void RefreshKeyboard();
std::string InKey();

}  // namespace qbx
