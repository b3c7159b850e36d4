// Platform information: PlatformInfo answers questions about the running
// platform by a text key ("TIME", "LOCALE", "APPDATA", ...) and always gives
// a text, "NO_DATA" for keys it does not know. The answers keep the formats
// programs rely on; what stands behind each key on this platform is in
// docs/architecture.md. Two kinds of answer need the parts above the file
// layer, the program's version texts and the GL context; start-up supplies
// them (SetPlatformInfoSources). Depends on the platform layer and
// locale_code.
#pragma once

#include <cstdint>

#include "core/str_value.h"

namespace qbx {

// The key is upper-cased in place (the caller's text changes); after
// "GLEXT:" the entry-point name is taken as the caller wrote it.
StrValue PlatformInfo(StrValue& key);

struct PlatformInfoSources {
  // True when the current GL context offers the entry point.
  bool (*gl_entry_point)(const char* name) = nullptr;
  // The program's compile stamp, build identifier and version.
  const char* (*compile_stamp)() = nullptr;
  const char* (*build_id)() = nullptr;
  const char* (*version)() = nullptr;
};
// Until sources are set, "GLEXT:" answers "0" and the version keys
// "NO_DATA".
void SetPlatformInfoSources(const PlatformInfoSources& sources);

// The formats behind the keys, for the keys' own tests.
// "YYYY-MM-DD hh:mm:ss".
StrValue TimeStampText(int year, int month, int day, int hour, int minute, int second);
// serial ^ 0x5C3E1A97, its four bytes least significant first, "%02X" each.
StrValue MachineIdText(uint32_t serial);
// A charge in percent; unknown (below 0) and above 100 answer "100".
StrValue BatteryText(int percent);

}  // namespace qbx
