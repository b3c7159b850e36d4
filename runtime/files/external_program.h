// External programs: RunProgram starts another program from a command line
// and can wait for its exit code. The command line is split into words the
// way a POSIX shell splits them (blanks, single and double quotes,
// backslashes) but no shell runs: nothing is expanded and operators such as
// "|" or ">" are plain words. While the program starts, the window leaves
// full screen so that the program can take the screen, and afterwards it is
// raised again and returns to full screen if it was; start-up supplies those
// window steps (SetProgramWindowSteps). Depends on the platform's processes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/str_value.h"

namespace qbx {

// Starts the program the command line names. wait and show are flags
// (non-zero is yes): with wait the call returns once the program has ended
// and exit_code holds its exit code (128 + the signal when a signal ended
// it); without it exit_code stays 0. A hidden program (show 0) gets no
// standard streams of ours. Returns 1 when the program was started, 0 when
// not (a missing program, an unclosed quote). Sets no status.
int32_t RunProgram(StrValue& command_line, double wait, double show, double& exit_code);

// Splits a command line into words as a POSIX shell does, without any
// expansion. False with *reason for an unclosed quote.
bool SplitCommandLine(const char* command_line, std::vector<std::string>* words, std::string* reason);

struct ProgramWindowSteps {
  // Leaves full screen for a windowed window; true when it was full screen.
  bool (*leave)() = nullptr;
  // Raises the window and gives it the focus; full screen again when asked.
  void (*come_back)(bool full_screen) = nullptr;
};
void SetProgramWindowSteps(const ProgramWindowSteps& steps);

}  // namespace qbx
