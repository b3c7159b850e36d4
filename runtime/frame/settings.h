// Project settings and the process-wide values that start-up owns: the
// compiled-in window size, frame rate and flags of the program, its caption,
// the stored command line and the version texts.
#pragma once

#include <string>

#include "gfx2d/frame_scale.h"

namespace qbx {

struct ProjectSettings {
  int window_width = 640;
  int window_height = 480;
  int full_screen = 0;  // FullScreen
  int hide_mouse = 1;   // HideMouse
  int frame_rate = 60;
  int antialias = 0;    // Antialias
  int debug_mode = 0;   // DebugMode
  // Whole factor the window enlarges the frame by; kScaleFit (0) picks the
  // largest that fits the work area. "--scale" and QBX_SCALE override it.
  int scale = 1;
};

ProjectSettings& Settings();

// The program's own settings routine; a program may replace the values
// before start-up reads them (see SetSettingsRoutine in startup.h).
void ApplyProgramSettings();

// The caption text, "Zandrel" for this program.
std::string& ProjectName();

// The whole command line, program path first, arguments quoted where they
// hold blanks.
const std::string& CommandLine();
void StoreCommandLine(int argc, const char* const* argv);
// The command line without the program name and the blanks after it.
std::string ArgumentText();
// Skips a program name the way the process entry does: a quoted name up to
// its closing quote, otherwise up to the first blank or tab; then blanks and
// tabs.
std::string SkipProgramName(const std::string& command_line);

// Pausing on window deactivation is enabled while this is 1.
extern unsigned char AutoPause;

// Version texts offered by the platform query.
const char* CompileStamp();
const char* BuildId();
const char* VersionText();

}  // namespace qbx
