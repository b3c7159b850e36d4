// Directory and file utilities (see directories.h).
#include "files/directories.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/status.h"
#include "files/memory_file.h"
#include "files/path_text.h"
#include "platform/platform.h"

namespace qbx {
namespace {

unsigned char FoldCase(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// Ascending ignoring the case of A to Z; names that differ only in case (a
// case-sensitive file system allows both) keep a fixed order by their bytes.
bool NameBefore(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return FoldCase(a[i]) < FoldCase(b[i]);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

}  // namespace

bool FileExists(const char* path) {
  return platform::KindOfPath(NativePath(path)) == platform::PathKind::kOther;
}

bool DirExists(const char* path) {
  return platform::KindOfPath(NativePath(path)) == platform::PathKind::kFolder;
}

bool DeleteFile(const char* path) { return platform::DeleteFile(NativePath(path)); }

bool CreateDir(const char* path) { return platform::MakeFolder(NativePath(path)); }

StrValue CurrentDir() { return StrValue(platform::CurrentDirectory().c_str()); }

int32_t SetCurrentDir(const char* path) {
  ClearStatus();
  const std::string native = NativePath(path);
  if (!native.empty() && platform::ChangeDirectory(native)) return 1;
  SetStatus(kStatusNoSuchFile);
  return 0;
}

int64_t FileSize(const char* path) {
  ClearStatus();
  if (path && IsMemoryFileName(path)) {
    uint32_t size = 0, handle = 0;
    if (ParseMemoryFileName(path, &size, &handle)) return size;
    SetStatus(kStatusNoSuchFile);
    return 0;
  }
  const platform::FileHandle file = platform::OpenForReading(NativePath(path), nullptr);
  if (file == platform::kNoFile) {
    SetStatus(kStatusNoSuchFile);
    return 0;
  }
  const int64_t size = platform::HandleSize(file);
  platform::CloseHandle(file, nullptr);
  return size < 0 ? 0 : size;
}

int32_t ListDirectory(const char* pattern, ValueArray<StrValue>& array) {
  std::vector<platform::FolderEntry> entries;
  if (!platform::ListFolder(platform::CurrentDirectory(), &entries)) {
    DimArray(array, 0);
    return 0;
  }
  std::vector<std::string> folders, files;
  for (platform::FolderEntry& entry : entries) {
    if (entry.is_folder) {
      folders.push_back(std::move(entry.name));
    } else if (WildcardMatch(pattern, entry.name.c_str())) {
      files.push_back(std::move(entry.name));
    }
  }
  std::sort(folders.begin(), folders.end(), NameBefore);
  std::sort(files.begin(), files.end(), NameBefore);
  const auto total = static_cast<int32_t>(folders.size() + files.size());
  DimArray(array, total);
  int32_t i = 0;
  for (const std::string& name : folders) array[i++] = name.c_str();
  for (const std::string& name : files) array[i++] = name.c_str();
  return static_cast<int32_t>(files.size()) + 65536 * static_cast<int32_t>(folders.size());
}

bool WildcardMatch(const char* pattern, const char* name) {
  if (!pattern) pattern = "";
  if (!name) name = "";
  if (std::strcmp(pattern, "*.*") == 0) return true;
  // Greedy matching that returns to the last "*" on a mismatch: every other
  // pattern character takes exactly one name character, so one way back is
  // enough and the time stays linear in pattern times name at worst.
  const char* star = nullptr;
  const char* star_name = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = ++pattern;
      star_name = name;
    } else if (*pattern && (*pattern == '?' ? *name != '.' : FoldCase(*pattern) == FoldCase(*name))) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star;
      name = ++star_name;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == 0;
}

}  // namespace qbx
