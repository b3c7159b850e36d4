// Input state (see input_state.h).
#include "input/input_state.h"

#include <cstring>

#include "platform/platform.h"

namespace qbx {
namespace {
InputState* g_input = nullptr;
constexpr size_t kMaxTyped = 16;
}  // namespace

InputState* Input() { return g_input; }
void CreateInput() {
  if (!g_input) g_input = new InputState();
}
void DestroyInput() {
  delete g_input;
  g_input = nullptr;
}

void InputState::RefreshKeyboard() {
  if (platform::WindowHasFocus()) {
    platform::ReadKeyboard(keys);
  } else {
    std::memset(keys, 0, sizeof keys);
  }
}

void InputState::ReadMouse() {
  platform::ReadPointer(&mouse.x, &mouse.y, &mouse.buttons);
}

void InputState::Update() {
  key_queries = 0;
  RefreshKeyboard();
  ReadMouse();
}

void InputState::QueueChar(unsigned char c) {
  if (c == 0) return;
  if (c == 13) c = 10;
  if (c < 32 && c != 8 && c != 9 && c != 10) return;
  if (typed.size() >= kMaxTyped) return;
  typed.push_back(c);
}

int KeyState(int code) {
  if (!g_input) return 0;
  if (++g_input->key_queries > 128) {
    g_input->RefreshKeyboard();
    g_input->key_queries = 0;
  }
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

}  // namespace qbx
