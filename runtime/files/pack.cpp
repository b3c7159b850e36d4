// Path resolution (see pack.h).
#include "files/pack.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "files/pack_format.h"
#include "files/path_text.h"
#include "platform/platform.h"

namespace qbx {
namespace {

// Each pack keeps its path, whether it is still tried, and at most one unpacked entry (a
// registered block or a temporary file) that the next resolution through it releases.
PackSource g_main_pack;
PackSource g_second_pack;

// An error from the status query counts as absent, so resolution goes on to the pack.
bool IsFileOnDisk(const std::string& path) {
  std::error_code error;
  auto status = std::filesystem::status(path, error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

// The temporary name of an entry: "sbx", two letters drawn from the entry's
// offset and size (so two packs rarely collide), then the entry's name.
std::string TemporaryName(const PackEntry& entry) {
  // Example: an offset field whose low byte is 53 gives 53 % 26 = 1, "B"; a stored size of 300
  // gives 300 & 0xFF = 44, 44 % 26 = 18, "S"; so "sbxBS" followed by the entry name.
  std::string name = platform::TempFolder() + "sbx";
  name += static_cast<char>('A' + (static_cast<uint32_t>(entry.offset_field) & 0xFF) % 26);
  name += static_cast<char>('A' + (entry.stored_size & 0xFF) % 26);
  return name + entry.name;
}

bool WriteTemporaryFile(const std::string& path, const MemoryBlock& data) {
  // Deleted first because "x" creation fails on any existing file, including one left from an
  // earlier run.
  platform::DeleteFile(path);
  // Exclusive creation: a file someone else put under this name in a shared
  // temporary folder is not written through.
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (!file) return false;
  // An empty entry still leaves an empty file; a failed close also counts as not written, and the
  // partial file is removed.
  bool written = data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size();
  if (std::fclose(file) != 0) written = false;
  if (!written) platform::DeleteFile(path);
  return written;
}

}  // namespace

PackSource& MainPack() { return g_main_pack; }
PackSource& SecondPack() { return g_second_pack; }

// Fields are zeroed after use, so a second call finds nothing to release; holders of the
// unregistered block keep their bytes.
void ReleasePackContents(PackSource& pack) {
  if (pack.extracted_handle) UnregisterMemoryBlock(pack.extracted_handle);
  pack.extracted_handle = 0;
  pack.extracted_block.reset();
  if (!pack.temporary_file.empty()) platform::DeleteFile(pack.temporary_file);
  pack.temporary_file.clear();
}

// Released before reset so that a block or temporary file held from before is not lost when the
// fields are overwritten.
void CreatePacks() {
  for (PackSource* pack : {&g_main_pack, &g_second_pack}) {
    ReleasePackContents(*pack);
    *pack = PackSource();
  }
}

// Re-enables both packs, also one switched off earlier; a null path becomes empty, which the first
// resolution that reaches the pack switches off.
void SetPackPaths(const char* main, const char* second) {
  ReleasePackContents(g_main_pack);
  ReleasePackContents(g_second_pack);
  g_main_pack.pack_path = main ? main : "";
  g_second_pack.pack_path = second ? second : "";
  g_main_pack.enabled = 1;
  g_second_pack.enabled = 1;
}

// Unlike CreatePacks, paths and enabled flags stay.
void ReleasePacks() {
  ReleasePackContents(g_main_pack);
  ReleasePackContents(g_second_pack);
}

// Order: memory-file name, then the disk, then the pack entry named by the last path component,
// unpacked into a block or a temporary file. A name handed out earlier stays good only until the
// next resolution through the same pack.
bool ResolvePath(PackSource& pack, const char* name, std::string* out, bool to_memory) {
  out->clear();
  // A memory-file name stands for itself while its block lives; it is held
  // across the release below, which may be what frees it otherwise.
  SharedBlock named = IsMemoryFileName(name) ? OpenMemoryFile(name) : nullptr;
  // Resolving the pack's own unpacked name again returns it without releasing and unpacking it
  // anew.
  if (named && named == pack.extracted_block) {
    *out = name;
    return true;
  }
  // Runs before the name is checked, so even a failing call frees the previous entry.
  ReleasePackContents(pack);
  if (!name || !*name) return false;
  // A memory name never reaches the disk or the pack.
  if (IsMemoryFileName(name)) {
    if (named) *out = name;
    return named != nullptr;
  }

  *out = NativePath(name);
  if (IsFileOnDisk(*out)) return true;
  if (!pack.enabled) return false;
  if (pack.pack_path.empty()) {
    pack.enabled = 0;
    return false;
  }

  std::unique_ptr<PackBytes> bytes;
  SharedBlock pack_block;
  if (IsMemoryFileName(pack.pack_path.c_str())) {
    pack_block = OpenMemoryFile(pack.pack_path.c_str());
    if (pack_block) bytes = std::make_unique<MemoryPackBytes>(pack_block->data(), pack_block->size());
  } else {
    auto file = std::make_unique<FilePackBytes>(NativePath(pack.pack_path.c_str()));
    if (file->IsOpen()) bytes = std::move(file);
  }
  // Only a pack that cannot be opened is switched off; a missing entry leaves it tried on later
  // calls.
  if (!bytes) {
    pack.enabled = 0;
    return false;
  }

  // Cleared since it held the disk path, so that every failure below leaves it empty.
  out->clear();
  PackEntry entry;
  // "data/a.png" and "a.png" look up the same entry.
  if (FindPackEntry(*bytes, LastPathComponent(name), &entry) != PackError::kNone) return false;
  auto unpacked = std::make_shared<MemoryBlock>();
  if (ReadPackEntry(*bytes, entry, unpacked.get()) != PackError::kNone) return false;
  bytes.reset();

  // The name carries the block's own size, which OpenMemoryFile checks when it is opened.
  if (to_memory) {
    pack.extracted_handle = RegisterMemoryBlock(unpacked);
    pack.extracted_block = std::move(unpacked);
    *out = MemoryFileName(static_cast<uint32_t>(pack.extracted_block->size()), pack.extracted_handle);
    return true;
  }
  // Recorded only after the write succeeds, so a failed write leaves the next release nothing to
  // delete.
  std::string temporary = TemporaryName(entry);
  if (!WriteTemporaryFile(temporary, *unpacked)) return false;
  pack.temporary_file = temporary;
  *out = temporary;
  return true;
}

}  // namespace qbx
