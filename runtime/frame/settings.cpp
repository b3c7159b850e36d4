// Project settings, command line and version texts (see settings.h).
#include "frame/settings.h"

namespace qbx {

unsigned char AutoPause = 1;

// A function-local static, built on the first call; every caller gets the same instance.
ProjectSettings& Settings() {
  static ProjectSettings settings;
  return settings;
}

// Writes the program's compiled-in values over every field, so anything set before this call is
// lost; a replacement settings routine run afterwards can change them again.
void ApplyProgramSettings() {
  ProjectSettings& s = Settings();
  s.window_width = 640;
  s.window_height = 480;
  s.full_screen = 0;
  s.hide_mouse = 1;
  s.frame_rate = 60;
  s.antialias = 0;
  s.debug_mode = 0;
  s.scale = 1;
  std::string name = "Zandrel";
  // The swap moves the text into the shared caption string instead of copying it.
  ProjectName().swap(name);
}

std::string& ProjectName() {
  static std::string name;
  return name;
}

namespace {
std::string g_command_line;

// A non-empty argument without a blank or tab is kept as it is; anything else is wrapped in
// quotes, so "my file" becomes "\"my file\"" and an empty argument becomes "\"\"".
std::string QuoteArgument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t") == std::string::npos) return arg;
  return "\"" + arg + "\"";
}
}  // namespace

const std::string& CommandLine() { return g_command_line; }

void StoreCommandLine(int argc, const char* const* argv) {
  g_command_line.clear();
  for (int i = 0; i < argc; ++i) {
    if (i) g_command_line += ' ';
    // A null entry counts as an empty argument, so it is stored as "\"\"".
    g_command_line += QuoteArgument(argv[i] ? argv[i] : "");
  }
}

// Example: "\"a b.exe\"  -v" skips past the closing quote and the two blanks and returns "-v".
std::string SkipProgramName(const std::string& line) {
  size_t i = 0;
  if (i < line.size() && line[i] == '"') {
    ++i;
    while (i < line.size() && line[i] != '"') ++i;
    // Without a closing quote the rest of the line is the name, and the result is empty.
    if (i < line.size()) ++i;  // the closing quote
  } else {
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return line.substr(i);
}

std::string ArgumentText() { return SkipProgramName(g_command_line); }

const char* CompileStamp() { return "Oct 16 2013-20:19:29"; }
const char* BuildId() { return "7e619821"; }
const char* VersionText() { return "000.001"; }

}  // namespace qbx
