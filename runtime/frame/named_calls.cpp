// Call-by-name table (see named_calls.h).
#include "frame/named_calls.h"

#include <cstring>
#include <string>

#include "core/debug_out.h"

namespace qbx {
namespace {
const NamedCall* g_table = nullptr;
}

void RegisterNamedCalls(const NamedCall* table) { g_table = table; }

NamedRoutine FindByName(const char* name) {
  if (!g_table || !name) return nullptr;
  // The scan ends at the first entry whose routine is null, skips entries with a null name, and
  // returns the first name that matches.
  for (const NamedCall* e = g_table; e->routine; ++e) {
    if (e->name && std::strcmp(e->name, name) == 0) return e->routine;
  }
  return nullptr;
}

int CallByName(const char* name) {
  if (NamedRoutine routine = FindByName(name)) {
    routine();
    return 1;
  }
  const char* n = name ? name : "";
  // The frame loop and shutdown treat these two callbacks as optional, so a miss on them is not
  // reported; a miss on any other name is.
  if (std::strcmp(n, "QBX_ON_QUIT") != 0 && std::strcmp(n, "QBX_WIN32_MSG") != 0) {
    std::string text = std::string("CALLBYNAME \"") + n + "\" *** failed ***\n";
    DebugOut(text.c_str());
  }
  return 0;
}

}  // namespace qbx
