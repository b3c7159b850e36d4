// Platform information (see platform_info.h).
#include "files/platform_info.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/strings.h"
#include "files/locale_code.h"
#include "platform/platform.h"

namespace qbx {
namespace {

// Holds null functions until SetPlatformInfoSources copies its argument in.
PlatformInfoSources g_sources;

constexpr char kNoData[] = "NO_DATA";
// What the identifier is built from when the machine has none to read.
constexpr uint32_t kFallbackSerial = 16390125;

// A missing source and a source that returns null both answer "NO_DATA".
StrValue VersionAnswer(const char* (*source)()) {
  const char* text = source ? source() : nullptr;
  return StrValue(text ? text : kNoData);
}

StrValue FolderAnswer(const std::string& folder) { return StrValue(folder.empty() ? kNoData : folder.c_str()); }

// A fixed subfolder under the data folder is created when needed; if it cannot be made, the answer
// is "NO_DATA".
StrValue AppDataAnswer() {
  const std::string base = platform::DataFolder();
  if (base.empty()) return kNoData;
  const std::string folder = base + "/Quorbix";
  return FolderAnswer(platform::MakeFolders(folder) ? folder : "");
}

StrValue TempAnswer() {
  std::string folder = platform::TempFolder();
  // Drops one trailing slash but keeps a lone "/": "/tmp/" becomes "/tmp". An empty folder answers
  // the empty text.
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return StrValue(folder.c_str());
}

StrValue TimeAnswer(bool universal) {
  const platform::CalendarTime t = platform::TimeNow(universal);
  return TimeStampText(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

StrValue IdAnswer() {
  uint32_t serial = kFallbackSerial;
  // The fallback is set again on failure, because the call may have written serial before failing.
  if (!platform::MachineSerial(&serial)) serial = kFallbackSerial;
  return MachineIdText(serial);
}

}  // namespace

void SetPlatformInfoSources(const PlatformInfoSources& sources) { g_sources = sources; }

StrValue TimeStampText(int year, int month, int day, int hour, int minute, int second) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return StrValue(text);
}

StrValue MachineIdText(uint32_t serial) {
  const uint32_t id = serial ^ 0x5C3E1A97u;
  char text[9];
  // The bytes of id are printed low first: an id of 0x11223344 reads "44332211".
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X", id & 0xFF, (id >> 8) & 0xFF, (id >> 16) & 0xFF, id >> 24);
  return StrValue(text);
}

StrValue BatteryText(int percent) { return StrValue(percent < 0 || percent > 100 ? 100 : percent); }

StrValue PlatformInfo(StrValue& key) {
  // The text is copied before upper-casing so the GLEXT name keeps the caller's case.
  const std::string given = key.Text();
  UpperCaseInPlace(key);
  const std::string k = key.Text();
  if (k.empty()) return "LINUX";
  if (k == "DEVICE") return "DESKTOP";
  // rfind from position 0 tests whether the key starts with the prefix.
  if (k.rfind("GLEXT:", 0) == 0) {
    const bool offered = g_sources.gl_entry_point && g_sources.gl_entry_point(given.c_str() + 6);
    return offered ? "1" : "0";
  }
  if (k == "ID") return IdAnswer();
  if (k == "TIME") return TimeAnswer(false);
  if (k == "UTCTIME") return TimeAnswer(true);
  if (k == "BATTERY") return BatteryText(platform::BatteryPercent());
  if (k == "COMPILED") return VersionAnswer(g_sources.compile_stamp);
  if (k == "HOSTID") return VersionAnswer(g_sources.build_id);
  if (k == "VERSION") return VersionAnswer(g_sources.version);
  // The user's language goes to a language id and back, so the answer is the code the id maps to.
  if (k == "LOCALE") return StrValue(LocaleCodeForLangId(LangIdForLocale(platform::UserLanguage())).c_str());
  if (k == "DOCUMENTS") return FolderAnswer(platform::DocumentsFolder());
  if (k == "APPDATA") return AppDataAnswer();
  if (k == "TEMP") return TempAnswer();
  return kNoData;
}

}  // namespace qbx
