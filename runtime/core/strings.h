// String library: searching, trimming, case, replacing, URL encoding and
// control-tail stripping over StrValue or plain text, in any combination.
//
// Positions are 0-based byte indices and "not found" is -1. Case handling
// touches only the ASCII letters, whatever the process locale. Every command
// returns a new value except the in-place case forms. Depends on str_value.
#pragma once

#include <cstdint>

#include "core/str_value.h"

namespace qbx {

// A text operand: a StrValue (its own length, embedded zero bytes included)
// or a plain text (its bytes up to the terminator; a null pointer is empty).
struct TextSpan {
  TextSpan(const StrValue& value) : data(value.Text()), length(value.Length()) {}
  TextSpan(const char* text);

  const char* data;
  int64_t length;
};

// First occurrence of find at or after start (a negative start searches the
// whole text); -1 when there is none, when start is past the text or when
// find is empty.
int32_t FindText(TextSpan text, TextSpan find, int32_t start = 0);

// Last occurrence of find that begins at or before start; a negative start
// means the last place find can begin.
int32_t FindTextReverse(TextSpan text, TextSpan find, int32_t start = -1);

// First byte of text that occurs in set.
int32_t FindAnyOf(TextSpan text, TextSpan set);

// Copies without the leading (trailing) bytes that occur in set.
StrValue TrimLeft(TextSpan text, TextSpan set);
StrValue TrimRight(TextSpan text, TextSpan set);

// Every occurrence of find replaced by with, left to right; text that a
// replacement inserts is never searched again.
StrValue ReplaceText(TextSpan text, TextSpan find, TextSpan with);

StrValue UpperCase(const StrValue& text);
StrValue LowerCase(const StrValue& text);
void UpperCaseInPlace(StrValue& text);
void LowerCaseInPlace(StrValue& text);

// Letters and digits stay; bytes of 128 and above become their two-byte
// UTF-8 form, percent-encoded ("%c3%a9"); every other byte becomes "%xx".
StrValue UrlEncode(const StrValue& text);

// "%xx" and "+" decoded, then UTF-8 read back into single bytes: code points
// below 256 keep their value, higher ones become a blank, broken sequences
// are dropped. A "%" without two hexadecimal digits is dropped together
// with the byte after it.
StrValue UrlDecode(const StrValue& text);

// Copy without the trailing bytes 0 to 31 (line ends and the like).
StrValue StripControlTail(const StrValue& text);

inline StrValue Substring(const StrValue& text, int32_t start, int32_t count) {
  return text.Substring(start, count);
}

}  // namespace qbx
