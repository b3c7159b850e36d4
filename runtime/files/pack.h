// Path resolution: every file the runtime reads by name is looked for on disk
// first and then in a data pack, by default the one appended to the program's
// own executable. A pack entry is unpacked into a memory file (a name
// "mem://..." that every loader accepts) or into a temporary file.
//
// The runtime keeps two packs: the main pack, for loaders that take memory
// files, and the second pack, for callers that need a real file path. Each
// pack holds at most one unpacked entry at a time; the next resolution on the
// same pack releases it. Depends on pack_format, memory_file and the platform
// layer's temporary folder.
#pragma once

#include <cstdint>
#include <string>

#include "files/memory_file.h"

namespace qbx {

struct PackSource {
  uint8_t enabled = 1;         // cleared when the pack cannot be opened or has no path
  std::string pack_path;       // a pack file or a memory-file name
  std::string temporary_file;  // what the last extraction to a file wrote
  SharedBlock extracted_block; // what the last extraction to memory produced
  uint32_t extracted_handle = 0;
};

PackSource& MainPack();
PackSource& SecondPack();

// Both packs enabled, without path, block or temporary file.
void CreatePacks();

// Sets both pack paths, enables both packs and releases what they hold.
void SetPackPaths(const char* main, const char* second);

// Resolves name for reading; out receives a disk path (with "\" turned into
// "/"), a memory-file name or a temporary file path, and the result is true
// when out can be opened. A memory-file name that names a live block resolves
// to itself. Sets no status.
bool ResolvePath(PackSource& pack, const char* name, std::string* out, bool to_memory);

// Frees the pack's block and deletes its temporary file.
void ReleasePackContents(PackSource& pack);
// The end path: both packs release what they hold.
void ReleasePacks();

}  // namespace qbx
