// Keyboard commands (see keys.h). Depends on the runtime's KeyState and
// ScanCodeToChar.
#include "keys.h"

#include <cctype>

#include "input/input.h"

namespace zandrel {
namespace {
constexpr int kKeys = static_cast<int>(Key::kCount);
// Up to two DIK codes a key (left and right Ctrl, say); 0 for none.
int g_codes[kKeys][2] = {};
bool g_down[kKeys] = {};
bool g_was_down[kKeys] = {};

void Set(Key key, int a, int b = 0) {
  g_codes[static_cast<int>(key)][0] = a;
  g_codes[static_cast<int>(key)][1] = b;
}

// The DIK code of the key that types letter in the current layout; fallback
// is its place on a US keyboard.
int LetterCode(char letter, int fallback) {
  for (int code = 16; code <= 50; ++code) {
    if (std::tolower(qbx::ScanCodeToChar(code)) == letter) return code;
  }
  return fallback;
}
}  // namespace

void StartKeys() {
  Set(Key::kCtrl, 29, 157);
  Set(Key::kShift, 42, 54);
  Set(Key::kUndo, LetterCode('z', 44));
  Set(Key::kRedo, LetterCode('y', 21));
  Set(Key::kSave, LetterCode('s', 31));
  Set(Key::kFill, LetterCode('f', 33));
  Set(Key::kObject, LetterCode('o', 24));
  Set(Key::kGrid, LetterCode('g', 34));
  Set(Key::kHelp, LetterCode('h', 35));
  Set(Key::kHelpF1, 59);
  Set(Key::kResize, LetterCode('r', 19));
  Set(Key::kHome, 199);
  Set(Key::kEnd, 207);
  Set(Key::kLeft, 203);
  Set(Key::kRight, 205);
  Set(Key::kUp, 200);
  Set(Key::kDown, 208);
  // The number row: 1..9 are DIK 2..10, 0 is 11.
  for (int d = 0; d <= 9; ++d) Set(static_cast<Key>(static_cast<int>(Key::kDigit0) + d), d == 0 ? 11 : d + 1);
}

void ReadKeys() {
  for (int k = 0; k < kKeys; ++k) {
    g_was_down[k] = g_down[k];
    g_down[k] = false;
    for (int code : g_codes[k]) {
      if (code != 0 && qbx::KeyState(code)) g_down[k] = true;
    }
  }
}

bool KeyDown(Key key) {
  const int k = static_cast<int>(key);
  // A chord typed fast can reach two frames: the modifier in the first, the
  // letter in the second, after the modifier is already up again.
  if (key == Key::kCtrl || key == Key::kShift) return g_down[k] || g_was_down[k];
  return g_down[k];
}

bool KeyPressed(Key key) {
  const int k = static_cast<int>(key);
  return g_down[k] && !g_was_down[k];
}

void ForgetKeys() {
  ReadKeys();
  for (int k = 0; k < kKeys; ++k) g_was_down[k] = g_down[k];
}

}  // namespace zandrel
