// The user's language as the two-letter code that PlatformInfo("LOCALE")
// answers. Programs written for the runtime key their texts by these codes,
// which come from 16-bit language identifiers (LANGID: primary language in
// the low ten bits, sub-language above) through one fixed table and a few
// rewrite rules. On this platform the identifier is derived from the POSIX
// locale name the user set ("de_DE.UTF-8"). Depends on nothing but the C++
// library.
#pragma once

#include <cstdint>
#include <string>

namespace qbx {

// The language identifier of a POSIX locale name ("de_AT.UTF-8" gives 3079,
// "sr_RS@latin" 2074); 0 for "C", "POSIX", an empty name or a language the
// table does not hold. A territory the table does not list gives the
// language's main identifier.
uint16_t LangIdForLocale(const std::string& locale_name);

// The code for a language identifier: the table's code, lower-cased and
// rewritten; "us" for an identifier the table does not hold.
std::string LocaleCodeForLangId(uint16_t lang_id);

}  // namespace qbx
