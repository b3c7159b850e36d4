// Start-up: the fixed path from the process entry to the application's
// AppMain. Builds the runtime's singletons in their order, opens a fresh
// error log and sets the working directory to the executable's folder.
#pragma once

#include <string>

namespace qbx {

// Show states: 0 starts the window hidden, 10 is the default.
constexpr int kShowHidden = 0;
constexpr int kShowDefault = 10;

// Returns 1 when the runtime is ready, 0 when no window or GL context could
// be made (the caller then ends the program).
int RuntimeStart(int show_state, const char* caption);

// Process entry shared by every program: stores the command line, applies
// the settings, starts the runtime and runs AppMain. Does not return.
// settings replaces the program's settings routine (ApplyProgramSettings)
// for programs with other settings.
[[noreturn]] void RunApplication(int argc, const char* const* argv, void (*app_main)(),
                                 void (*settings)() = nullptr);

// The folder of the executable, without a trailing slash.
const std::string& ExecutableFolder();

}  // namespace qbx
