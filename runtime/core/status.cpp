// Runtime status storage and the fatal hand-over.
#include "core/status.h"

#include <cstdio>
#include <cstdlib>

namespace qbx {
namespace {
RuntimeStatus g_status;
int32_t g_line_marker = 0;
int32_t g_second_marker = 0;
FatalHandler g_fatal_handler = nullptr;
bool g_fatal_running = false;

const char* CodeText(uint32_t code) {
  switch (code) {
    case kStatusSuccess: return "success";
    case kStatusNoSuchFile: return "no such file";
    case kStatusOutOfMemory: return "out of memory";
    case kStatusOutOfBounds: return "out of bounds";
    case kStatusOutOfData: return "out of data";
    default: return "unknown error";
  }
}
}  // namespace

const RuntimeStatus& Status() { return g_status; }

void SetStatus(uint32_t code) {
  g_status.code = code;
  g_status.line = g_line_marker;
}

void ClearStatus() { g_status.code = kStatusSuccess; }

StrValue StatusText() {
  char text[1024];
  std::snprintf(text, sizeof text, "%.4d %s", static_cast<int>(g_status.code), CodeText(g_status.code));
  return StrValue(text);
}

void SetLineMarker(int32_t line, int32_t second) {
  g_line_marker = line;
  g_second_marker = second;
}
int32_t LineMarker() { return g_line_marker; }
int32_t SecondMarker() { return g_second_marker; }

void SetFatalHandler(FatalHandler handler) { g_fatal_handler = handler; }

void FatalEnd(uint32_t code) {
  SetStatus(code);
  if (g_fatal_running) return;
  if (g_fatal_handler) {
    g_fatal_running = true;
    g_fatal_handler();
    g_fatal_running = false;
    return;
  }
  // No runtime around us (a tool or a unit test): end the process the same
  // way the runtime would, with the status code as the exit code.
  std::fprintf(stderr, "fatal: status %u at line %d\n", code, g_status.line);
  std::fflush(stderr);
  std::_Exit(static_cast<int>(code == 0 ? 1 : code));
}

}  // namespace qbx
