// Input state, keyboard and typed characters (see input_state.h, input.h).
#include "input/input_state.h"

#include <cstring>

#include "input/input.h"
#include "platform/platform.h"

namespace qbx {
namespace {
// The single input state; every command below reads as idle (0 or empty) while it is null.
InputState* g_input = nullptr;
constexpr size_t kMaxTyped = 16;
// KeyState rereads the keyboard after this many queries, so a program that polls keys in a loop
// without drawing a frame still sees changes.
constexpr int kQueriesPerRefresh = 128;
}  // namespace

InputState* Input() { return g_input; }
void CreateInput() {
  if (!g_input) g_input = new InputState();
}
void DestroyInput() {
  if (g_input) platform::QuitJoysticks();
  delete g_input;
  g_input = nullptr;
}

void InputState::Init(bool hide_mouse) {
  std::memset(keys, 0, sizeof keys);
  MouseRecord& m = Mouse();
  int buttons = 0;
  // The mark starts at the pointer's present position, so the first movement read is measured from
  // there rather than from 0,0.
  ReadPointerInFrame(&m.x, &m.y, &buttons);
  m.mark_x = m.x;
  m.mark_y = m.y;
  mouse_device = hide_mouse;
  platform::InitJoysticks();
}

void InputState::RefreshKeyboard() {
  platform::TakeKeyPresses(key_presses);
  ReadHeldKeys();
}

void InputState::ReadHeldKeys() {
  if (platform::WindowHasFocus()) {
    platform::ReadKeyboard(keys);
    // OR-ing in the frame's presses keeps a key that went down and up within one frame reading as
    // down.
    for (int k = 0; k < 256; ++k) keys[k] |= key_presses[k];
  } else {
    // Without focus every key reads up and pending presses are dropped, so they cannot fire when
    // focus returns.
    std::memset(keys, 0, sizeof keys);
    std::memset(key_presses, 0, sizeof key_presses);
  }
}

void InputState::Update() {
  key_queries = 0;
  std::memset(key_presses, 0, sizeof key_presses);
  button_presses = 0;
  ReadAgain();
}

void InputState::ReadAgain() {
  RefreshKeyboard();
  int keep = current_mouse;
  // ReadMouse works on Mouse(), so current_mouse is stepped through every mouse and then restored.
  for (current_mouse = 0; current_mouse < mouse_count; ++current_mouse) ReadMouse(true);
  current_mouse = keep;
}

void InputState::QueueChar(unsigned char c) {
  if (c == 0) return;
  // Enter becomes 10 before the control-byte filter, so it passes the filter.
  if (c == 13) c = 10;
  if (c < 32 && c != 8 && c != 9 && c != 10) return;
  if (typed.size() >= kMaxTyped) return;
  typed.push_back(c);
}

int KeyState(int code) {
  if (!g_input) return 0;
  if (++g_input->key_queries > kQueriesPerRefresh) {
    g_input->RefreshKeyboard();
    g_input->key_queries = 0;
  }
  // The code is reduced as unsigned, so -1 reads key 255.
  return (g_input->keys[static_cast<unsigned>(code) % 256] & 0x80) ? 1 : 0;
}

void RefreshKeyboard() {
  if (g_input) g_input->RefreshKeyboard();
}

std::string InKey() {
  if (!g_input || g_input->typed.empty()) return {};
  unsigned char c = g_input->typed.front();
  g_input->typed.pop_front();
  return std::string(1, static_cast<char>(c == 13 ? 10 : c));
}

int KeyWaiting() {
  if (!g_input || g_input->typed.empty()) return 0;
  g_input->typed.pop_front();
  return 1;
}

int ScanCodeToChar(int code) {
  switch (code) {
    case 14: return 8;
    case 28:
    case 156: return 10;
    case 29: case 42: case 54: case 56: case 58: case 69: case 221: return 0;
    default: break;
  }
  int c = platform::KeyToChar(code);
  if (c < 32 && c != 8 && c != 10) return 0;
  return c;
}

}  // namespace qbx
