// Error log writer (see error_log.h).
#include "frame/error_log.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace qbx {

std::string ErrorLogPath() {
  std::string path = platform::TempFolder();
  // Only the folder part is cut to 1024 bytes; the file name is appended after the cut, so the
  // whole path stays bounded.
  if (path.size() > 1024) path.resize(1024);
  return path + "ErrorLog.txt";
}

void LogLine(const char* text) {
  if (!text) text = "NULL";
  size_t len = std::strlen(text);
  if (len == 0) return;
  const std::string path = ErrorLogPath();
  // Up to five tries to open the log for appending; if every try fails, the text is dropped
  // without any report.
  for (int attempt = 0; attempt < 5; ++attempt) {
    FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) continue;
    std::fwrite(text, 1, len, f);
    std::fclose(f);
    return;
  }
}

void LogLine(const std::string& text) { LogLine(text.c_str()); }

void StartErrorLog() {
  platform::DeleteFile(ErrorLogPath());
  LogLine("Start new log...\n");
}

}  // namespace qbx
