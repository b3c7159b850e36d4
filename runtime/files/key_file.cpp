// Key files (see key_file.h).
#include "files/key_file.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/debug_out.h"
#include "files/memory_file.h"
#include "files/pack.h"
#include "files/path_text.h"

namespace qbx {
namespace {

KeyStore g_keys;

KeySection* FindSection(const char* name) {
  for (KeySection& section : g_keys.sections) {
    if (SameKeyName(section.name.Text(), name)) return &section;
  }
  return nullptr;
}

// The gap of a deleted entry takes the last one, as the store always did.
template <typename T>
void RemoveByMovingLast(std::vector<T>& items, size_t index) {
  if (index + 1 != items.size()) std::swap(items[index], items.back());
  items.pop_back();
}

// Written beside the file and renamed over it, so that a failed write never
// leaves the settings half gone.
void WriteBack() {
  if (!g_keys.changed || g_keys.file_name.IsEmpty() || IsMemoryFileName(g_keys.file_name.Text())) return;
  const std::string path = NativePath(g_keys.file_name.Text());
  const std::string temporary = path + ".new";
  const std::string text = KeyText(g_keys.sections);
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  bool ok = file && (text.empty() || std::fwrite(text.data(), 1, text.size(), file) == text.size());
  if (file && std::fclose(file) != 0) ok = false;
  std::error_code error;
  if (ok) std::filesystem::rename(temporary, path, error);
  if (!ok || error) {
    std::filesystem::remove(temporary, error);
    DebugOut(("KeyFileSelect: cannot write " + path + "\n").c_str());
    return;
  }
  g_keys.changed = 0;
}

bool LoadBytes(const char* file, std::string* bytes) {
  std::string resolved;
  if (!ResolvePath(MainPack(), file, &resolved, true)) return false;
  if (IsMemoryFileName(resolved.c_str())) {
    SharedBlock block = OpenMemoryFile(resolved.c_str());
    if (!block) return false;
    bytes->assign(block->begin(), block->end());
    return true;
  }
  std::FILE* in = std::fopen(resolved.c_str(), "rb");
  if (!in) return false;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes->append(chunk, n);
  std::fclose(in);
  return true;
}

}  // namespace

const KeyStore& Keys() { return g_keys; }

void KeyFileSelect(const char* file) {
  WriteBack();
  g_keys.sections.clear();
  g_keys.file_name = "";
  g_keys.changed = 0;
  if (!file || !*file) return;
  std::string bytes;
  if (LoadBytes(file, &bytes)) g_keys.sections = ParseKeyText(bytes.data(), bytes.size());
  g_keys.file_name = file;
}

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
  if (!KeyEntryWritable(section, key, value)) {
    DebugOut("KeyFilePut: the entry cannot be written to a key file\n");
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
  if (*value) {
    pairs.push_back(KeyPair{key, value});
    g_keys.changed = 1;
  }
}

void KeyFileEnd() { WriteBack(); }

}  // namespace qbx
