// The editor's keyboard: modifier and command keys read each frame by
// their DIK codes, letters by the key that types them in the keyboard
// layout in use, so Ctrl+Z is the key marked Z on any layout. A command
// acts once when its key goes down.
#pragma once

namespace zandrel {

enum class Key {
  kCtrl, kShift, kUndo, kRedo, kSave, kFill, kObject, kGrid, kHelp, kHelpF1, kResize,
  kHome, kEnd, kLeft, kRight, kUp, kDown,
  kDigit0, kDigit1, kDigit2, kDigit3, kDigit4, kDigit5, kDigit6, kDigit7, kDigit8, kDigit9,
  kCount
};

// Finds the letter keys of the current layout; call once the window exists.
void StartKeys();
// Reads every key once; call once per frame before asking.
void ReadKeys();
// Ctrl and Shift count as down for one frame after they went up, so a fast
// chord split over two frames still reads as one.
bool KeyDown(Key key);
// Went down this frame.
bool KeyPressed(Key key);
// Takes the keys as they are now as already seen, so keys held through a
// question or a prompt do not act again when it ends.
void ForgetKeys();

}  // namespace zandrel
