// Key files (see key_file.h).
#include "files/key_file.h"

#include <string>

#include "core/debug_out.h"
#include "core/status.h"
#include "files/memory_file.h"
#include "files/pack.h"
#include "files/safe_save.h"
#include "platform/platform.h"

namespace qbx {
namespace {

// The one store every function here shares: an empty file_name means no file is selected, and
// changed marks a store that differs from what was last loaded or saved.
KeyStore g_keys;

// ASCII letters compare without case and the first match wins; the pointer points into the vector,
// so a later push_back or removal invalidates it.
KeySection* FindSection(const char* name) {
  for (KeySection& section : g_keys.sections) {
    if (SameKeyName(section.name.Text(), name)) return &section;
  }
  return nullptr;
}

// The gap of a deleted entry takes the last one, as the store always did.
template <typename T>
void RemoveByMovingLast(std::vector<T>& items, size_t index) {
  // The order changes: deleting index 0 of [A, B, C] leaves [C, B]; deleting the last item only
  // pops it.
  if (index + 1 != items.size()) std::swap(items[index], items.back());
  items.pop_back();
}

// The file is replaced safely: a full disk or a refusal leaves the old file
// as it was and sets code 3, with the reason for the debugger.
bool WriteBack(const char* command) {
  // An unchanged store, no selected file or a memory-file name counts as success without writing
  // anything.
  if (!g_keys.changed || g_keys.file_name.IsEmpty() || IsMemoryFileName(g_keys.file_name.Text())) return true;
  const std::string text = KeyText(g_keys.sections);
  std::string reason;
  if (!SaveFileSafely(g_keys.file_name.Text(), text.data(), text.size(), &reason)) {
    DebugOut((std::string(command) + ": cannot write " + g_keys.file_name.Text() + ": " + reason + "\n").c_str());
    SetStatus(kStatusNoSuchFile);
    return false;
  }
  // The flag is cleared only after a save that went through, so a failed write-back is tried again
  // at the next select or at the end.
  g_keys.changed = 0;
  return true;
}

enum class Load { kLoaded, kMissing, kUnreadable };

// A name that resolution or the memory files cannot find is kMissing and yields an empty store
// without a status; a file that was found but could not be opened or read is kUnreadable.
Load LoadBytes(const char* file, std::string* bytes) {
  std::string resolved;
  if (!ResolvePath(MainPack(), file, &resolved, true)) return Load::kMissing;
  if (IsMemoryFileName(resolved.c_str())) {
    SharedBlock block = OpenMemoryFile(resolved.c_str());
    if (!block) return Load::kMissing;
    bytes->assign(block->begin(), block->end());
    return Load::kLoaded;
  }
  std::string reason;
  const platform::FileHandle in = platform::OpenForReading(resolved, &reason);
  // n keeps the last read's result: 0 at the end of the file, negative after a failed read.
  int64_t n = 0;
  if (in != platform::kNoFile) {
    char chunk[65536];
    while ((n = platform::ReadHandle(in, chunk, sizeof chunk)) > 0) bytes->append(chunk, static_cast<size_t>(n));
    if (n < 0) reason = "read failed";
    platform::CloseHandle(in, nullptr);
  }
  if (in == platform::kNoFile || n < 0) {
    DebugOut(("KeyFileSelect: cannot read " + resolved + ": " + reason + "\n").c_str());
    return Load::kUnreadable;
  }
  return Load::kLoaded;
}

}  // namespace

const KeyStore& Keys() { return g_keys; }

// The write-back comes before the store is emptied, and the store is emptied even when that
// write-back failed.
void KeyFileSelect(const char* file) {
  const bool written = WriteBack("KeyFileSelect");
  g_keys.sections.clear();
  g_keys.file_name = "";
  g_keys.changed = 0;
  if (!file || !*file) return;
  std::string bytes;
  const Load load = LoadBytes(file, &bytes);
  if (load == Load::kLoaded) g_keys.sections = ParseKeyText(bytes.data(), bytes.size());
  if (load == Load::kUnreadable || !written) SetStatus(kStatusNoSuchFile);
  // The name is kept even when loading failed, so the first change creates or replaces that file.
  g_keys.file_name = file;
}

// Null section or key names count as empty; the value of the first matching pair is returned.
StrValue KeyFileGet(const char* section, const char* key, const char* default_value) {
  if (const KeySection* found = FindSection(section ? section : "")) {
    for (const KeyPair& pair : found->pairs) {
      if (SameKeyName(pair.key.Text(), key ? key : "")) return pair.value;
    }
  }
  return StrValue(default_value);
}

void KeyFilePut(const char* section, const char* key, const char* value) {
  if (!section) section = "";
  if (!key) key = "";
  if (!value) value = "";
  // Deleting a section that is not there changes nothing and leaves changed alone.
  if (!*key) {
    for (size_t i = 0; i < g_keys.sections.size(); ++i) {
      if (SameKeyName(g_keys.sections[i].name.Text(), section)) {
        RemoveByMovingLast(g_keys.sections, i);
        g_keys.changed = 1;
        return;
      }
    }
    return;
  }
  // Checked before a section is made, so a refused put adds no empty section.
  if (!KeyEntryWritable(section, key, value)) {
    DebugOut("KeyFilePut: the entry cannot be written to a key file\n");
    SetStatus(kStatusNoSuchFile);
    return;
  }
  KeySection* target = FindSection(section);
  if (!target) {
    g_keys.sections.push_back(KeySection{section, {}});
    target = &g_keys.sections.back();
  }
  std::vector<KeyPair>& pairs = target->pairs;
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (!SameKeyName(pairs[i].key.Text(), key)) continue;
    if (*value) {
      pairs[i].value = value;
    } else {
      RemoveByMovingLast(pairs, i);
    }
    g_keys.changed = 1;
    return;
  }
  // An empty value for a key that is not there adds nothing and leaves changed alone.
  if (*value) {
    pairs.push_back(KeyPair{key, value});
    g_keys.changed = 1;
  }
}

void KeyFileEnd() {
  // Nothing after the end could report a lost write-back, so it is fatal.
  if (!WriteBack("KeyFileEnd")) FatalEnd(kStatusNoSuchFile);
}

}  // namespace qbx
