// String library (see strings.h).
#include "core/strings.h"

#include <cstring>

namespace qbx {
namespace {

using Byte = unsigned char;

// Horspool search for one needle: a table gives, for the last byte of the
// current window, how far the window may move without skipping a match.
class Horspool {
 public:
  // The table starts every byte at the full needle length n; each byte before the last position
  // then gets its distance to the needle's end, later positions overwriting earlier ones. For
  // "abcab" (n = 5): 'a' gets 1, 'b' 3, 'c' 2, any other byte 5. The last byte is left out, so an
  // entry is at least 1 and the search always moves forward. Only the needle's pointer and length
  // are kept, so its bytes must outlive this searcher.
  explicit Horspool(TextSpan needle) : needle_(needle) {
    const auto n = static_cast<size_t>(needle.length);
    for (size_t& shift : shift_) shift = n;
    for (size_t i = 0; i + 1 < n; ++i) shift_[static_cast<Byte>(needle.data[i])] = n - 1 - i;
  }

  // Index of the first match at or after from, or -1. An empty needle
  // matches nowhere, and neither does anything in an empty rest of text.
  int64_t Find(TextSpan text, int64_t from) const {
    const int64_t n = needle_.length;
    // The length test also rejects a from past the end of text.
    if (n == 0 || from < 0 || text.length - from < n) return -1;
    const char* last_byte = needle_.data + n - 1;
    for (int64_t at = from; at <= text.length - n;) {
      const char window_end = text.data[at + n - 1];
      // The window's last byte was checked just before, so only the first n - 1 bytes go to
      // memcmp.
      if (window_end == *last_byte && std::memcmp(text.data + at, needle_.data, static_cast<size_t>(n - 1)) == 0) {
        return at;
      }
      // The shift comes from the window's last byte, whether or not that byte matched.
      at += static_cast<int64_t>(shift_[static_cast<Byte>(window_end)]);
    }
    return -1;
  }

 private:
  TextSpan needle_;
  size_t shift_[256];
};

// Which byte values a set text holds.
class ByteSet {
 public:
  explicit ByteSet(TextSpan set) {
    for (int64_t i = 0; i < set.length; ++i) member_[static_cast<Byte>(set.data[i])] = true;
  }
  bool Has(char byte) const { return member_[static_cast<Byte>(byte)]; }

 private:
  bool member_[256] = {};
};

// A zero length makes AppendBytes return at once, so an empty result takes no block.
StrValue FromBytes(const char* data, int64_t length) {
  StrValue value;
  value.AppendBytes(data, static_cast<size_t>(length));
  return value;
}

// Changes the ASCII letters from first to last by delta.
void ShiftLetters(StrValue& text, char first, char last, int delta) {
  if (text.IsEmpty()) return;
  // The text is not empty, so it already owns a buffer larger than its length; Reserve then
  // changes nothing, and the bytes are edited where they lie.
  char* bytes = text.WritableBuffer(text.Length());
  for (uint32_t i = 0; i < text.Length(); ++i) {
    if (bytes[i] >= first && bytes[i] <= last) bytes[i] = static_cast<char>(bytes[i] + delta);
  }
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Only called after IsHexDigit has passed. OR-ing 0x20 lowers a letter: 'B' (0x42) becomes 'b',
// giving 11.
int DigitValue(char c) {
  if (c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

void AppendPercent(StrValue& out, int byte) {
  // Hexadecimal digits come out lowercase, so byte 0xE9 gives "%e9".
  static constexpr char kDigits[] = "0123456789abcdef";
  const char code[3] = {'%', kDigits[(byte >> 4) & 0x0F], kDigits[byte & 0x0F]};
  out.AppendBytes(code, 3);
}

// "%xx" to bytes and "+" to a blank.
StrValue PercentDecode(const StrValue& text) {
  StrValue bytes;
  const char* in = text.Text();
  const uint32_t length = text.Length();
  for (uint32_t i = 0; i < length;) {
    const char c = in[i];
    if (c == '%') {
      // Both digits must lie inside the text. A trailing "%4" falls to the skip below, and i may
      // step past length, which the loop condition ends.
      if (i + 2 < length && IsHexDigit(in[i + 1]) && IsHexDigit(in[i + 2])) {
        bytes.AppendChar(static_cast<char>(DigitValue(in[i + 1]) * 16 + DigitValue(in[i + 2])));
        i += 3;
      } else {
        i += 2;  // the stray '%' and the byte after it
      }
      continue;
    }
    bytes.AppendChar(c == '+' ? ' ' : c);
    ++i;
  }
  return bytes;
}

}  // namespace

TextSpan::TextSpan(const char* text)
    : data(text ? text : EmptyText), length(static_cast<int64_t>(std::strlen(data))) {}

int32_t FindText(TextSpan text, TextSpan find, int32_t start) {
  if (start < 0) start = 0;
  if (start >= text.length) return -1;
  // An empty find returns -1 from Find.
  return static_cast<int32_t>(Horspool(find).Find(text, start));
}

int32_t FindTextReverse(TextSpan text, TextSpan find, int32_t start) {
  int64_t limit = start;
  // The default start means the last place find can begin: a 10-byte text and a 3-byte find give a
  // limit of 7.
  if (limit < 0) limit = text.length - find.length;
  if (limit < 0) return -1;
  const Horspool search(find);
  int64_t last = -1;
  // Every match is walked forward from the start, each resuming one byte later so overlapping
  // matches count, and the last one not past limit is kept.
  for (int64_t at = search.Find(text, 0); at >= 0 && at <= limit; at = search.Find(text, at + 1)) last = at;
  return static_cast<int32_t>(last);
}

int32_t FindAnyOf(TextSpan text, TextSpan set) {
  const ByteSet members(set);
  for (int64_t i = 0; i < text.length; ++i) {
    if (members.Has(text.data[i])) return static_cast<int32_t>(i);
  }
  return -1;
}

StrValue TrimLeft(TextSpan text, TextSpan set) {
  const ByteSet members(set);
  int64_t first = 0;
  while (first < text.length && members.Has(text.data[first])) ++first;
  return FromBytes(text.data + first, text.length - first);
}

StrValue TrimRight(TextSpan text, TextSpan set) {
  const ByteSet members(set);
  int64_t end = text.length;
  while (end > 0 && members.Has(text.data[end - 1])) --end;
  return FromBytes(text.data, end);
}

StrValue ReplaceText(TextSpan text, TextSpan find, TextSpan with) {
  const Horspool search(find);
  StrValue result;
  int64_t done = 0;
  // Each search resumes behind the text just replaced, so inserted text is
  // never searched again.
  for (int64_t at = search.Find(text, 0); at >= 0; at = search.Find(text, done)) {
    result.AppendBytes(text.data + done, static_cast<size_t>(at - done));
    result.AppendBytes(with.data, static_cast<size_t>(with.length));
    // An empty find never matches, so the result is a plain copy of text.
    done = at + find.length;
  }
  result.AppendBytes(text.data + done, static_cast<size_t>(text.length - done));
  return result;
}

StrValue UpperCase(const StrValue& text) {
  StrValue copy(text);
  UpperCaseInPlace(copy);
  return copy;
}

StrValue LowerCase(const StrValue& text) {
  StrValue copy(text);
  LowerCaseInPlace(copy);
  return copy;
}

void UpperCaseInPlace(StrValue& text) { ShiftLetters(text, 'a', 'z', 'A' - 'a'); }
void LowerCaseInPlace(StrValue& text) { ShiftLetters(text, 'A', 'Z', 'a' - 'A'); }

StrValue UrlEncode(const StrValue& text) {
  StrValue out;
  const char* in = text.Text();
  for (uint32_t i = 0; i < text.Length(); ++i) {
    const auto byte = static_cast<Byte>(in[i]);
    if (IsAsciiAlnum(in[i])) {
      out.AppendChar(in[i]);
    } else if (byte >= 0x80) {
      // Bytes 0x80 to 0xBF take lead 0xC2 and bytes 0xC0 to 0xFF take 0xC3; the low six bits go
      // into the continuation byte. For 0xE9: lead 0xC3, then (0xE9 & 0x3F) | 0x80 = 0xA9, giving
      // "%c3%a9".
      AppendPercent(out, byte >= 0xC0 ? 0xC3 : 0xC2);
      AppendPercent(out, (byte & 0x3F) | 0x80);
    } else {
      AppendPercent(out, byte);
    }
  }
  return out;
}

StrValue UrlDecode(const StrValue& text) {
  const StrValue bytes = PercentDecode(text);
  const auto* in = reinterpret_cast<const Byte*>(bytes.Text());
  const uint32_t length = bytes.Length();
  StrValue out;
  for (uint32_t i = 0; i < length;) {
    const Byte lead = in[i];
    uint32_t code;
    if (lead < 0x80) {
      code = lead;
      i += 1;
    } else if (lead >= 0xC0 && lead <= 0xDF && i + 1 < length) {
      // The second byte is masked but not checked to be a continuation byte. C3 A9 gives (3 << 6)
      // | 0x29 = 0xE9.
      code = (lead & 0x1Fu) << 6 | (in[i + 1] & 0x3Fu);
      i += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF && i + 2 < length) {
      code = (lead & 0x0Fu) << 12 | (in[i + 1] & 0x3Fu) << 6 | (in[i + 2] & 0x3Fu);
      i += 3;
    } else {
      i += 1;  // stray continuation byte, four-byte lead or cut sequence
      continue;
    }
    out.AppendChar(static_cast<char>(code < 256 ? code : ' '));
  }
  return out;
}

StrValue StripControlTail(const StrValue& text) {
  int64_t end = text.Length();
  while (end > 0 && static_cast<Byte>(text.Text()[end - 1]) < 32) --end;
  return FromBytes(text.Text(), end);
}

}  // namespace qbx
