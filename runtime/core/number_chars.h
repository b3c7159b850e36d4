// Number characters: the byte-level rules for turning numbers into text and
// text into numbers, shared by StrValue and the number commands.
//
// Integers print in plain decimal; reals print with ten significant digits,
// fixed or exponent form as printf's %g chooses, never with a trailing point.
// Text reads as a decimal number the way atof and atoi read it. All of it is
// independent of the process locale: the decimal point is always '.'.
// Depends on nothing but the C++ library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qbx {

// Room for the text of any int or double, terminator included.
inline constexpr size_t kNumberCharsSize = 32;

// Write the text and a terminator into out (kNumberCharsSize bytes) and
// return the text's length.
size_t WriteIntChars(int32_t value, char* out);
size_t WriteRealChars(double value, char* out);

// atof's decimal rule: leading white space, an optional sign, digits with an
// optional fraction and an optional exponent; reading stops at the first
// byte that does not fit and a text without a number gives 0. Nothing else
// is a number: "0x10" reads as 0 (its leading "0"), "inf" and "nan" as 0. A
// value beyond the double range gives an infinity, as atof does. A null
// text gives 0.
double TextToDouble(const char* text);
// atoi: leading white space, sign and decimal digits; values beyond the int
// range give INT32_MAX or INT32_MIN.
int32_t TextToInt(const char* text);

}  // namespace qbx
