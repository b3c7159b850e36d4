// Number text commands: fixed-point formatting, hexadecimal text and the
// length of a number's text, for reports, file formats and the application.
//
// The plain number-to-text and text-to-number rules live in number_chars.h
// and are what StrValue uses; this module adds the commands built on them.
// Depends on str_value and number_chars.
#pragma once

#include <cstdint>

#include "core/number_chars.h"
#include "core/str_value.h"

namespace qbx {

// printf's "%<width>.<decimals>f" in the C locale: right-aligned in at least
// width characters (left-aligned for a negative width), exactly decimals
// digits after the point, no point for 0 decimals, never cut. Width and
// decimals are truncated to integers and limited to kMaxFixedField.
// Builds in one process-wide scratch value, so it is not reentrant.
inline constexpr int32_t kMaxFixedField = 4096;
StrValue FormatNumber(double width, double decimals, double value);

// Two hexadecimal digits per byte, high nibble first; count <= 0 gives "".
StrValue HexText(const void* bytes, int32_t count, bool upper);

// The byte that two hexadecimal digits (either case) stand for. A character
// that is not a hexadecimal digit counts as 0.
int32_t HexPairValue(char high, char low);

// Byte length of the text StrValue(value) holds.
int32_t NumberTextLength(int32_t value);
int32_t NumberTextLength(double value);

}  // namespace qbx
