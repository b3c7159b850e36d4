// Number characters (see number_chars.h).
#include "core/number_chars.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <string>
#include <locale.h>

namespace qbx {
namespace {

// strtod reads the decimal point of the process locale; this one is pinned
// to the C locale so that "1.5" means the same in every country.
locale_t CLocale() {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c_locale;
}

// The white space atoi and atof skip in the C locale.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

size_t WriteIntChars(int32_t value, char* out) {
  const auto result = std::to_chars(out, out + kNumberCharsSize - 1, value);
  *result.ptr = '\0';
  return static_cast<size_t>(result.ptr - out);
}

size_t WriteRealChars(double value, char* out) {
  // to_chars with a precision is printf's %.10g in the C locale, which never
  // leaves a bare point behind ("1" for 1.0, "0" for 0.0).
  const auto result = std::to_chars(out, out + kNumberCharsSize - 1, value,
                                    std::chars_format::general, 10);
  *result.ptr = '\0';
  return static_cast<size_t>(result.ptr - out);
}

double TextToDouble(const char* text) {
  if (!text) return 0.0;
  while (IsBlank(*text)) ++text;
  // The number is only what the decimal form allows: sign, digits, a
  // fraction, an exponent with at least one digit. strtod also reads
  // hexadecimal, "inf" and "nan", so it is handed that piece alone.
  const char* p = text;
  if (*p == '-' || *p == '+') ++p;
  const char* digits = p;
  while (IsDigit(*p)) ++p;
  bool any_digit = p != digits;
  if (*p == '.') {
    const char* fraction = ++p;
    while (IsDigit(*p)) ++p;
    any_digit = any_digit || p != fraction;
  }
  if (!any_digit) return 0.0;
  if (*p == 'e' || *p == 'E') {
    const char* exponent = p + 1;
    if (*exponent == '-' || *exponent == '+') ++exponent;
    if (IsDigit(*exponent)) {
      p = exponent;
      while (IsDigit(*p)) ++p;
    }
  }
  const std::string number(text, p);
  const locale_t c_locale = CLocale();
  return c_locale ? strtod_l(number.c_str(), nullptr, c_locale) : std::strtod(number.c_str(), nullptr);
}

int32_t TextToInt(const char* text) {
  if (!text) return 0;
  while (IsBlank(*text)) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  // Accumulate towards the negative side, which also holds INT32_MIN.
  int64_t value = 0;
  constexpr int64_t kLimit = -static_cast<int64_t>(std::numeric_limits<int32_t>::min());
  for (; IsDigit(*text); ++text) {
    value = value * 10 + (*text - '0');
    if (value > kLimit) {
      value = kLimit;
      break;
    }
  }
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

}  // namespace qbx
