// The quit request: Escape (while the quit keys are on), Alt+F4 and closing
// the window ask the program to end. By default the runtime ends the program
// at once, through EndProgram with status success. A program with work to
// lose holds the requests instead: they are then kept for it, it takes them
// with TakeQuitRequest once per frame, asks the user, and ends itself
// (EndProgram) when it is ready.
//
//   HoldQuitRequests(1);
//   for (;;) {
//     if (TakeQuitRequest() != kQuitNone && UserAgreesToQuit()) EndProgram();
//     ... draw the frame ...
//     ShowScreen();
//   }
//
// A held key asks once: a request comes when Escape (or Alt+F4) goes down,
// not for every frame it stays down. The frame loop and the window procedure
// report the keys and the close request here; nothing else depends on it.
#pragma once

#include <cstdint>

namespace qbx {

// What asked the program to end. When several requests come before the
// program takes one, the strongest is kept: closing the window over Alt+F4
// over Escape.
enum QuitRequestKind : int32_t {
  kQuitNone = 0,
  kQuitEscape = 1,
  kQuitAltF4 = 2,
  kQuitWindowClose = 3,
};

// 1: quit requests are kept for the program; 0 (the default): they end it.
void HoldQuitRequests(int32_t hold);
int32_t QuitRequestsHeld();
// The waiting request, which is taken; kQuitNone when none came.
int32_t TakeQuitRequest();

// Runtime side. A request of the given kind: ends the program unless the
// requests are held, in which case it waits for TakeQuitRequest.
void RequestQuit(int32_t kind);
// A quit key (kQuitEscape or kQuitAltF4) read as down or up this frame:
// while the requests are not held, down ends the program; while they are,
// going down makes one request.
void NoteQuitKey(int32_t kind, bool down);

}  // namespace qbx
