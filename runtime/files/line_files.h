// Numbered line files: a text file used as an array of up to 256 lines that
// the program reads and writes by line number, without a channel. One file
// is held in memory at a time (the line store); selecting another file
// writes a changed store back first, and so does the end of the program.
// Files are read through path resolution (disk first, then the data pack)
// and written back to the disk under their name with "\r\n" after each
// line, replaced safely so that a failure leaves the old file as it was.
//
// A file is known by its name together with the folder that was current
// when it was selected, so that the write-back reaches the file that was
// read even after SetCurrentDir. Lines the program did not change come back
// as they were: a write-back keeps every line of the file, also lines past
// the 256th and the full text of lines longer than a slot. Depends on pack
// (resolution), safe_save and core status.
#pragma once

#include <cstdint>

#include "core/str_value.h"

namespace qbx {

inline constexpr int32_t kLineFileLines = 256;
inline constexpr int32_t kLineSlotLength = 1023;

// Stores text (cut to 1023 bytes) as line 0 to 255 of file and returns 0.
// A file that cannot be read starts as a new, empty file (code 3 is then
// set, and the put still counts). Refused with nothing stored: a line
// number outside 0 to 255 (returns 7, code 7); a text holding a line feed,
// an empty file name, a memory-file name, a file that exists but cannot be
// read, or a changed store that cannot be written back first (each returns
// 3, code 3).
int32_t LineFilePut(const char* file, int32_t line, const char* text);
int32_t LineFilePut(const char* file, int32_t line, const StrValue& text);
// Numbers are stored as their text: ten significant digits for a double.
int32_t LineFilePut(const char* file, int32_t line, double value);
int32_t LineFilePut(const char* file, int32_t line, int32_t value);

// The text of the line without its trailing bytes below 32 ("" past the
// end of the file); "NO_DATA" with code 7 for a line number outside 0 to
// 255, "NO_FILE" with code 3 when the file cannot be read.
StrValue LineFileGet(const char* file, int32_t line);
// The line read as a number (atof, atoi); failures read as 0.
void LineFileGet(const char* file, int32_t line, double& value);
void LineFileGet(const char* file, int32_t line, int32_t& value);

// The end path: a changed store is written back; a failure is handed over
// fatally (code 3), since nothing after the end could report it.
void LineFileEnd();

}  // namespace qbx
