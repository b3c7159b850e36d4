// Debug output routing (see debug_out.h).
#include "core/debug_out.h"

#include <string>

namespace qbx {
namespace {
DebugSink g_sink = nullptr;
}

void SetDebugSink(DebugSink sink) { g_sink = sink; }

void DebugOut(const char* text) {
  if (!g_sink) return;
  std::string line = "TX";
  if (text) line += text;
  g_sink(line.c_str());
}

}  // namespace qbx
