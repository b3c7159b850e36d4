// Numbered line files (see line_files.h).
#include "files/line_files.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "core/debug_out.h"
#include "core/status.h"
#include "core/strings.h"
#include "files/memory_file.h"
#include "files/pack.h"
#include "files/path_text.h"
#include "files/safe_save.h"
#include "files/whole_file.h"
#include "platform/platform.h"

namespace qbx {
namespace {

struct LineStore {
  std::string file_name;  // as the program gave it
  std::string target;     // the file on disk: the name anchored at the folder of its selection
  std::array<std::string, kLineFileLines> lines;
  std::string tail;       // what the file holds after its 256th line, written back as it was
  int32_t highest = -1;   // the highest line that a write-back writes
  uint8_t changed = 0;
  bool loaded = false;    // the file was read
  bool refused = false;   // it exists but cannot be read, so it must not be replaced
};

LineStore g_store;

enum class Selection { kReady, kNewFile, kRefused };

std::string AnchoredPath(const char* file) {
  const std::string native = NativePath(file);
  if (native.empty() || native[0] == '/') return native;
  return platform::CurrentDirectory() + "/" + native;
}

// Lines end at "\n", one "\r" before it dropped; the last line needs no
// "\n". Lines past the 256th stay together, byte for byte, as the tail.
void TakeLines(const std::string& bytes) {
  size_t at = 0;
  int32_t count = 0;
  while (at < bytes.size() && count < kLineFileLines) {
    size_t end = bytes.find('\n', at);
    const size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) end = bytes.size();
    if (end > at && bytes[end - 1] == '\r' && end < bytes.size()) --end;
    g_store.lines[count++].assign(bytes, at, end - at);
    at = next;
  }
  g_store.tail.assign(bytes, at, std::string::npos);
  g_store.highest = count - 1;
}

bool WriteBack(const char* command) {
  if (!g_store.changed) return true;
  std::string text;
  for (int32_t i = 0; i <= g_store.highest; ++i) text += g_store.lines[i] + "\r\n";
  text += g_store.tail;
  std::string reason;
  if (!SaveFileSafely(g_store.target.c_str(), text.data(), text.size(), &reason)) {
    DebugOut((std::string(command) + ": cannot write " + g_store.target + ": " + reason + "\n").c_str());
    SetStatus(kStatusNoSuchFile);
    return false;
  }
  g_store.changed = 0;
  return true;
}

Selection Select(const char* file, const char* command) {
  if (!file) file = "";
  const std::string target = AnchoredPath(file);
  // A file that was neither read nor written is looked for again.
  if (target == g_store.target && (g_store.loaded || g_store.changed)) return Selection::kReady;
  if (!WriteBack(command)) return Selection::kRefused;  // the unsaved lines stay
  g_store = LineStore{};
  g_store.file_name = file;
  g_store.target = target;
  if (!*file) {
    SetStatus(kStatusNoSuchFile);
    g_store.refused = true;
    return Selection::kRefused;
  }
  std::string resolved;
  if (!ResolvePath(MainPack(), file, &resolved, true)) {
    SetStatus(kStatusNoSuchFile);
    // Something on the disk that is not a file (a folder) cannot be replaced.
    g_store.refused = platform::KindOfPath(target) != platform::PathKind::kMissing;
    return g_store.refused ? Selection::kRefused : Selection::kNewFile;
  }
  std::string bytes, reason;
  if (!ReadWholeFile(resolved, &bytes, &reason)) {
    DebugOut((std::string(command) + ": cannot read " + resolved + ": " + reason + "\n").c_str());
    SetStatus(kStatusNoSuchFile);
    g_store.refused = true;
    return Selection::kRefused;
  }
  TakeLines(bytes);
  g_store.loaded = true;
  return Selection::kReady;
}

bool LineInRange(int32_t line) { return static_cast<uint32_t>(line) < static_cast<uint32_t>(kLineFileLines); }

}  // namespace

int32_t LineFilePut(const char* file, int32_t line, const char* text) {
  ClearStatus();
  if (!LineInRange(line)) {
    SetStatus(kStatusOutOfMemory);
    return kStatusOutOfMemory;
  }
  if (!text) text = "";
  const size_t length = std::min(std::strlen(text), static_cast<size_t>(kLineSlotLength));
  // A line feed would split the line in two on the disk and move every
  // line after it; a memory file cannot be written back at all.
  const bool storable = std::memchr(text, '\n', length) == nullptr && !(file && IsMemoryFileName(file));
  if (!storable || Select(file, "LineFilePut") == Selection::kRefused) {
    SetStatus(kStatusNoSuchFile);
    return kStatusNoSuchFile;
  }
  g_store.lines[line].assign(text, length);
  g_store.highest = std::max(g_store.highest, line);
  g_store.changed = 1;
  return 0;
}

int32_t LineFilePut(const char* file, int32_t line, const StrValue& text) {
  return LineFilePut(file, line, text.Text());
}

int32_t LineFilePut(const char* file, int32_t line, double value) {
  return LineFilePut(file, line, StrValue(value).Text());
}

int32_t LineFilePut(const char* file, int32_t line, int32_t value) {
  return LineFilePut(file, line, StrValue(value).Text());
}

StrValue LineFileGet(const char* file, int32_t line) {
  ClearStatus();
  if (!LineInRange(line)) {
    SetStatus(kStatusOutOfMemory);
    return "NO_DATA";
  }
  if (Select(file, "LineFileGet") != Selection::kReady) return "NO_FILE";
  const std::string& text = g_store.lines[line];
  StrValue slot;
  slot.AppendBytes(text.data(), std::min(text.size(), static_cast<size_t>(kLineSlotLength)));
  slot.SyncLength();  // a slot ends at its first zero byte
  return StripControlTail(slot);
}

void LineFileGet(const char* file, int32_t line, double& value) { value = LineFileGet(file, line).ToDouble(); }

void LineFileGet(const char* file, int32_t line, int32_t& value) { value = LineFileGet(file, line).ToInt(); }

void LineFileEnd() {
  // Nothing after the end could report a lost write-back, so it is fatal.
  if (!WriteBack("LineFileEnd")) FatalEnd(kStatusNoSuchFile);
}

}  // namespace qbx
