// Debug facilities (see debug.h).
#include "frame/debug.h"

#include <cstdio>
#include <cstring>

#include "core/debug_out.h"
#include "core/status.h"
#include "frame/frame_loop.h"
#include "input/input.h"
#include "input/input_state.h"
#include "platform/platform.h"

namespace qbx {

void AssertTrue(double value) {
  if (value != 0) return;
  // The value is known to be zero here, so the report always says 0.
  StrValue text = StrValue("Assertion: Value = ") + StrValue(0) + "\n";
  DebugOut(text.Text());
  FatalEnd(kStatusAssertion);
}

void Breakpoint(int value) {
  // Without a debugger attached, a breakpoint does nothing at all.
  if (!platform::DebuggerAttached()) return;
  char text[32];
  std::snprintf(text, sizeof text, "BP%x", static_cast<unsigned>(value));
  platform::DebuggerOutput(text);
  ReleaseMouse();
  ClearPausedFlag();
  if (InputState* input = Input()) input->Update();
  ActivationRequest = 1;
}

void OpenConsole() { platform::OpenConsole(); }

StrValue ConsoleReadLine() {
  char buf[4095];
  // fgets returns null at the end of input or on an error; both give the empty text.
  if (!std::fgets(buf, sizeof buf, stdin)) return StrValue();
  size_t n = std::strlen(buf);
  // Only the line feed is stripped; a carriage return before it stays in the text.
  if (n > 0 && buf[n - 1] == '\n') buf[--n] = 0;
  return StrValue(buf);
}

}  // namespace qbx
