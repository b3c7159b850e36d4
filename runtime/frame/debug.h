// Debug facilities for programs: assertions, breakpoints and a console.
// Texts for an attached debugger go through DebugOut (core/debug_out.h).
#pragma once

#include "core/str_value.h"

namespace qbx {

// A zero value reports "Assertion: Value = 0" to the debugger, sets status 21
// and ends the program.
void AssertTrue(double value);

// With a debugger attached: sends "BP" and the value in lower-case hex, lets
// go of the mouse and brings the window back at the next ShowScreen.
void Breakpoint(int value);

void OpenConsole();

// One line from standard input without its line feed; at most 4094 bytes
// per call, the rest of a longer line comes with the next calls. End of input
// gives the empty text.
StrValue ConsoleReadLine();

}  // namespace qbx
