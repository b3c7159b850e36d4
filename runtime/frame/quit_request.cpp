// Quit requests (see quit_request.h).
#include "frame/quit_request.h"

#include "core/status.h"
#include "frame/end_program.h"

namespace qbx {
namespace {
bool g_held = false;
int32_t g_waiting = kQuitNone;
// The last state seen for each quit key, indexed by its kind, so that a key held across frames
// makes only one request.
bool g_key_down[kQuitWindowClose + 1] = {};

void EndOrderly() {
  ClearStatus();
  EndProgram();
}
}  // namespace

void HoldQuitRequests(int32_t hold) {
  g_held = hold != 0;
  // Releasing the hold drops any request still waiting.
  if (!g_held) g_waiting = kQuitNone;
}

int32_t QuitRequestsHeld() { return g_held ? 1 : 0; }

int32_t TakeQuitRequest() {
  const int32_t kind = g_waiting;
  g_waiting = kQuitNone;
  return kind;
}

void RequestQuit(int32_t kind) {
  if (kind <= kQuitNone || kind > kQuitWindowClose) return;
  if (!g_held) {
    EndOrderly();
    return;
  }
  // The strongest request is kept: Alt+F4 arriving after Escape replaces it, but Escape arriving
  // after Alt+F4 does not.
  if (kind > g_waiting) g_waiting = kind;
}

void NoteQuitKey(int32_t kind, bool down) {
  if (kind != kQuitEscape && kind != kQuitAltF4) return;
  const bool went_down = down && !g_key_down[kind];
  g_key_down[kind] = down;
  // While requests are not held, a key that is down ends the program on every call, not only on
  // the frame it goes down.
  if (!g_held) {
    if (down) EndOrderly();
  } else if (went_down) {
    RequestQuit(kind);
  }
}

}  // namespace qbx
