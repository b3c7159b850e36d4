// Text prompt (see prompt.h). The screen as it was when the prompt began is
// kept in background image 3 and drawn again every frame under the text.
#include "frame/prompt.h"

#include "frame/frame_loop.h"
#include "frame/quit_request.h"
#include "gfx2d/background.h"
#include "gfx2d/font.h"
#include "gfx2d/screen_grab.h"
#include "input/input.h"

namespace qbx {
namespace {
constexpr int kPromptImage = 3;
constexpr int kBlinkFrames = 20;

// Runs the prompt; with cancelable, a quit request seen after a frame ends
// it and is given back: false for one (then text is as it was), true on
// Enter.
bool RunPrompt(StrValue& text, double x, double y, int32_t proportional, bool cancelable,
               int32_t* request) {
  GrabBackground(kPromptImage);
  DrawBackground(kPromptImage);
  PrintText(text, x, y, proportional);
  ShowScreen();
  int idle = 0;
  bool cursor = false;
  for (;;) {
    if (cancelable && (*request = TakeQuitRequest()) != kQuitNone) {
      ReleaseBackground(kPromptImage);
      return false;
    }
    // Typed characters arrive with ShowScreen's message pump, and its input
    // update sees the quit keys. Taking the key presses here as well would
    // hand them to this frame, which that update then forgets, so a short
    // Escape would never end the program.
    std::string typed = InKey();
    const unsigned char c = typed.empty() ? 0 : static_cast<unsigned char>(typed[0]);
    if (c == 0) {
      if (++idle > kBlinkFrames) {
        idle = 0;
        cursor = !cursor;
      }
    } else if (c == 10 || c == 13) {
      ReleaseBackground(kPromptImage);
      return true;
    } else if (c == 8) {
      if (!text.IsEmpty()) text.TruncateAt(static_cast<int32_t>(text.Length()) - 1);
    } else {
      text.AppendChar(static_cast<char>(c));
    }
    DrawBackground(kPromptImage);
    StrValue shown = text;
    if (cursor) shown.AppendChar('_');
    PrintText(shown, x, y, proportional);
    ShowScreen();
  }
}
}  // namespace

void InputPrompt(StrValue& text, double x, double y, int32_t proportional) {
  RunPrompt(text, x, y, proportional, false, nullptr);
}

int32_t InputPromptCancelable(StrValue& text, double x, double y, int32_t proportional) {
  // The prompt takes the requests itself while it runs, so that Escape
  // reaches it instead of ending the program; one that was already waiting
  // is the program's and is put back afterwards.
  const int32_t held = QuitRequestsHeld();
  const int32_t earlier = TakeQuitRequest();
  HoldQuitRequests(1);
  const StrValue before = text;
  int32_t request = kQuitNone;
  const bool entered = RunPrompt(text, x, y, proportional, true, &request);
  if (!entered) text = before;
  HoldQuitRequests(held);
  RequestQuit(earlier);
  // Escape was the prompt's answer; the stronger requests are the program's.
  if (request != kQuitEscape) RequestQuit(request);
  return entered ? 1 : 0;
}

void InputInt(int32_t& value, double x, double y, int32_t proportional) {
  StrValue text;
  InputPrompt(text, x, y, proportional);
  value = text.ToInt();
}

void InputNumber(double& value, double x, double y, int32_t proportional) {
  StrValue text;
  InputPrompt(text, x, y, proportional);
  value = text.ToDouble();
}

}  // namespace qbx
