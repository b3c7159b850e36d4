// Section and key text: the parser and writer behind key files (and the 3D
// scene loader, which shares the reader). Text form: lines "[section]" and
// "key=value", ended by "\r\n" when written; names match in any letter case.
// Depends only on StrValue and the shared line rule, so it can be fed
// anything (the fuzz target does).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/str_value.h"

namespace qbx {

struct KeyPair {
  StrValue key;
  StrValue value;
};

struct KeySection {
  StrValue name;
  std::vector<KeyPair> pairs;
};

// True when a and b are equal, ASCII letters compared without case.
bool SameKeyName(const char* a, const char* b);

// Lines read by the channel rule (at most 1024 bytes, one "\r" before the
// feed dropped). Blank lines and ";" comments are skipped; pairs before the
// first section line go to a section with the empty name; a repeated section
// goes on the earlier one of that name, and a repeated key replaces the
// earlier value.
std::vector<KeySection> ParseKeyText(const char* data, size_t size);

// The text form of sections, every line ended by "\r\n".
std::string KeyText(const std::vector<KeySection>& sections);

// Whether a section name, key or value survives being written and read back
// (no blanks or "=" in names, no line feeds, no leading blanks in values,
// lines within 1024 bytes).
bool KeyEntryWritable(const char* section, const char* key, const char* value);

}  // namespace qbx
