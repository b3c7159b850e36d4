// File dialogs (see file_request.h). The dialog is a separate program
// (platform.h, "File dialogs"); here the window steps around it, the
// working directory and the result's form.
#include "frame/file_request.h"

#include <cstring>

#include "core/debug_out.h"
#include "frame/error_log.h"
#include "frame/settings.h"
#include "frame/window.h"
#include "platform/platform.h"

namespace qbx {
namespace {

// The filter list has always lived in a 1024-byte area that ends in two
// zero bytes.
constexpr size_t kFilterRoom = 1024;

bool g_unavailable_logged = false;

void RestoreWindow(OpenGLDizevide* r) {
  const ProjectSettings& s = Settings();
  if (s.full_screen == 0) {
    WindowedMode(r);
  } else {
    SetScreenMode(r, s.window_width, s.window_height, 0, 1);
    RebindWindow();
  }
  // What the window shows was lost while it was hidden.
  r->draws.MarkStale();
}

}  // namespace

std::vector<std::string> FilterParts(const char* filter) {
  std::vector<std::string> parts;
  if (!filter) return parts;
  const std::string text(filter, strnlen(filter, kFilterRoom - 2));
  size_t start = 0;
  for (;;) {
    size_t end = text.find('|', start);
    if (end == std::string::npos) end = text.size();
    if (end == start) break;
    parts.push_back(text.substr(start, end - start));
    if (end == text.size()) break;
    start = end + 1;
  }
  return parts;
}

StrValue FileRequest(int32_t open, const StrValue& filter) {
  const std::vector<std::string> filters = FilterParts(filter.Text());
  const std::string kept_directory = platform::CurrentDirectory();
  OpenGLDizevide* r = Renderer();
  if (r) HideWindow(r);

  std::string path, reason;
  const platform::DialogResult result = platform::ChooseFile(open != 0, filters, &path, &reason);

  // The dialog runs as a program of its own, but a program may rely on
  // finding its folder unchanged whatever the user browsed to.
  if (!kept_directory.empty()) platform::ChangeDirectory(kept_directory);
  if (r) RestoreWindow(r);

  if (result == platform::DialogResult::kUnavailable) {
    if (!g_unavailable_logged) {
      g_unavailable_logged = true;
      LogLine("no file dialog: " + reason + " (install zenity)\n");
    }
  } else if (result == platform::DialogResult::kFailed) {
    DebugOut(("FileRequest: " + reason + "\n").c_str());
  }
  if (result != platform::DialogResult::kChosen || path.empty()) return StrValue("NO_FILE");
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return StrValue(path.c_str());
}

}  // namespace qbx
