// Key files: one settings file at a time, held in memory as sections of key
// and value pairs. The program selects a file, reads values with a default
// and changes or deletes them; a changed store is written back when another
// file is selected and at the end of the program. A file that came from the
// data pack is written back to disk under its name; a memory-file name is
// never written back. Depends on key_text, pack (resolution), memory_file.
#pragma once

#include <cstdint>
#include <vector>

#include "core/str_value.h"
#include "files/key_text.h"

namespace qbx {

struct KeyStore {
  std::vector<KeySection> sections;
  StrValue file_name;
  uint8_t changed = 0;
};

const KeyStore& Keys();

// Writes a changed store back, then loads file (disk first, then the main
// pack), or empties the store when file is empty. A file that cannot be
// found gives an empty store that is written on the first change. The
// write-back replaces the file safely (see platform::ReplaceFileSafely): it
// keeps the file's permission bits, writes through symbolic links, keeps
// hard links, refuses read-only and non-regular files, and on any failure
// (a full disk) leaves the old file byte for byte. A failed write-back, or
// a file that exists but cannot be read (a named pipe, a device), sets
// code 3; the status is not touched otherwise.
void KeyFileSelect(const char* file);

// The value of key in section (any letter case), or default_value.
StrValue KeyFileGet(const char* section, const char* key, const char* default_value);

// A non-empty value sets or adds the pair; an empty value deletes it; an
// empty key deletes the whole section. Deletions move the last entry into
// the gap. Entries that the file form cannot carry back (blanks or "=" in
// names, line feeds or leading blanks in values, lines over 1024 bytes) are
// refused with code 3 and the store is left as it is; a put that is taken
// leaves the status alone.
void KeyFilePut(const char* section, const char* key, const char* value);

// The end path: a changed store is written back; a failure is handed over
// fatally (code 3), since nothing after the end could report it.
void KeyFileEnd();

}  // namespace qbx
