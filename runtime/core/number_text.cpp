// Number text commands (see number_text.h).
#include "core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace qbx {
namespace {

// A field size given as a double, truncated toward zero and kept within
// +-kMaxFixedField (not-a-number counts as 0).
int32_t FieldSize(double size) {
  if (std::isnan(size)) return 0;
  // The clamp keeps the cast in range and the cast truncates toward zero: 7.9 gives 7, -3.5 gives
  // -3, and 1e9 gives 4096.
  return static_cast<int32_t>(std::clamp<double>(size, -kMaxFixedField, kMaxFixedField));
}

int32_t HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

StrValue FormatNumber(double width, double decimals, double value) {
  const int32_t field = FieldSize(width);
  // A negative decimals count gives 0 places, so no point is written.
  const int32_t places = std::max(0, FieldSize(decimals));
  // Largest fixed text: sign, 309 integer digits of DBL_MAX, point, places.
  char digits[1 + 309 + 1 + kMaxFixedField];
  const auto written = std::to_chars(digits, digits + sizeof digits, value,
                                     std::chars_format::fixed, places);
  const size_t length = static_cast<size_t>(written.ptr - digits);
  const size_t wanted = static_cast<size_t>(std::abs(field));
  // With width 8, decimals 2 and value 3.14159, the text "3.14" has length 4 and padding 4. Width
  // -8 gives the same padding, placed after the text.
  const size_t padding = wanted > length ? wanted - length : 0;

  // One process-wide value with 128 bytes reserved is built once and written again by every call.
  static StrValue scratch = [] {
    StrValue room;
    room.WritableBuffer(128);
    return room;
  }();
  char* out = scratch.WritableBuffer(length + padding);
  const size_t text_at = field > 0 ? padding : 0;
  // The whole field is filled with spaces first. The digits then go at text_at, so the padding is
  // in front for a positive width and behind for a negative one.
  std::memset(out, ' ', length + padding);
  std::memcpy(out + text_at, digits, length);
  out[length + padding] = '\0';
  scratch.SyncLength();
  return scratch;
}

StrValue HexText(const void* bytes, int32_t count, bool upper) {
  StrValue text;
  if (count <= 0 || !bytes) return text;
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  const auto* in = static_cast<const unsigned char*>(bytes);
  // There are two characters per byte. For example, bytes 0x0F and 0xA0 give "0fa0", or "0FA0"
  // when upper is set.
  char* out = text.WritableBuffer(size_t{2} * static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    *out++ = digits[in[i] >> 4];
    *out++ = digits[in[i] & 0x0F];
  }
  *out = '\0';
  text.SyncLength();
  return text;
}

// HexPairValue('f', 'F') is 15 * 16 + 15 = 255. A non-digit counts as 0, so ('g', '1') gives 1.
int32_t HexPairValue(char high, char low) { return HexDigitValue(high) * 16 + HexDigitValue(low); }

int32_t NumberTextLength(int32_t value) {
  // The length is found by writing with WriteIntChars, the same rule StrValue uses, into a stack
  // buffer.
  char digits[kNumberCharsSize];
  return static_cast<int32_t>(WriteIntChars(value, digits));
}

int32_t NumberTextLength(double value) {
  char digits[kNumberCharsSize];
  return static_cast<int32_t>(WriteRealChars(value, digits));
}

}  // namespace qbx
