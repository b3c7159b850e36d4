// Number-to-text and text-to-number rules, fixed-point and hexadecimal text.
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace qbx {
namespace {

// Each integer must print as plain decimal, including both ends of the 32-bit range; the lowest is
// written as -2147483647 - 1 because the literal 2147483648 does not fit in int32_t.
TEST(NumberText, IntegersInPlainDecimal) {
  const struct {
    int32_t value;
    const char* text;
  } cases[] = {{0, "0"}, {7, "7"}, {-15, "-15"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
  for (const auto& c : cases) {
    const StrValue text(c.value);
    EXPECT_STREQ(text.Text(), c.text);
    // An integer reserves 32 bytes whatever its digit count, and NumberTextLength must match the
    // printed length.
    EXPECT_EQ(text.Capacity(), 32u);
    EXPECT_EQ(NumberTextLength(c.value), static_cast<int32_t>(std::strlen(c.text)));
  }
}

TEST(NumberText, RealsWithTenSignificantDigits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},         {0.5, "0.5"},          {2.5e-3, "0.0025"},         {1.0, "1"},
      {100.0, "100"},     {-3.0, "-3"},          {1.0 / 3, "0.3333333333"},  {123456789.0, "123456789"},
      {1234567890.0, "1234567890"},              {1234567890123.0, "1.23456789e+12"},
      {98765432109.0, "9.876543211e+10"},        {1e-5, "1e-05"},            {-2.5e-7, "-2.5e-07"},
      {0.1f, "0.1000000015"},
  };
  for (const auto& c : cases) {
    const StrValue text(c.value);
    EXPECT_STREQ(text.Text(), c.text);
    // Every real reserves 80 bytes, whatever its length.
    EXPECT_EQ(text.Capacity(), 80u);
    EXPECT_EQ(NumberTextLength(c.value), static_cast<int32_t>(std::strlen(c.text)));
  }
  // 0.1f is not exactly 0.1, and ten significant digits are enough to show the difference.
  EXPECT_STREQ(StrValue(0.1f).Text(), "0.1000000015");
}

TEST(NumberText, FormatNumberPadsAndNeverCuts) {
  const struct {
    double width, decimals, value;
    const char* text;
  } cases[] = {
      {4, 0, 10, "  10"},   {6, 2, 3.14159, "  3.14"}, {1, 0, 12345, "12345"},
      {4.9, 0.9, 7, "   7"}, {0, 3, -1.5, "-1.500"},  {-6, 1, 2.5, "2.5   "},
      {5, 0, 2.5, "    2"}, {3, -2, 9.75, " 10"},     {0, 0, 1e20, "100000000000000000000"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(FormatNumber(c.width, c.decimals, c.value).Text(), c.text)
        << c.width << ", " << c.decimals << ", " << c.value;
  }
  // Longer than the 128 bytes the scratch starts with.
  const StrValue wide = FormatNumber(300, 0, 1);
  // 299 spaces, then the digit.
  EXPECT_EQ(wide.Length(), 300u);
  EXPECT_EQ(wide.Text()[299], '1');
  // 1e300 written without an exponent takes 301 digits.
  EXPECT_EQ(FormatNumber(0, 0, 1e300).Length(), 301u);
  // Huge decimals are held to kMaxFixedField digits after "1.", and a huge negative width is held
  // to kMaxFixedField in the same way.
  EXPECT_EQ(FormatNumber(0, 1e9, 1).Length(), 2u + kMaxFixedField);
  EXPECT_EQ(FormatNumber(-1e12, 0, 1).Length(), static_cast<uint32_t>(kMaxFixedField));
}

// Each byte becomes two digits, upper or lower case by the flag, and the zero byte becomes "00"; a
// count of zero gives an empty value with no capacity, and a negative count gives an empty value
// too.
TEST(NumberText, HexTextAndHexPairs) {
  const unsigned char bytes[] = {0x1F, 0xA0, 0x00, 0xFF};
  EXPECT_STREQ(HexText(bytes, 2, true).Text(), "1FA0");
  EXPECT_STREQ(HexText(bytes, 2, false).Text(), "1fa0");
  EXPECT_STREQ(HexText(bytes, 4, false).Text(), "1fa000ff");
  EXPECT_EQ(HexText(bytes, 0, true).Capacity(), 0u);
  EXPECT_EQ(HexText(bytes, -3, true).Length(), 0u);

  // The first character is the high digit, and either case is read: 'a', 'B' gives 0xAB.
  EXPECT_EQ(HexPairValue('1', 'F'), 0x1F);
  EXPECT_EQ(HexPairValue('a', 'B'), 0xAB);
  EXPECT_EQ(HexPairValue('f', 'f'), 255);
  EXPECT_EQ(HexPairValue('0', '0'), 0);
}

// Leading white space is skipped and reading stops at the first character that cannot extend a
// decimal number: "  -3.5e2x" gives -350 as a real but -3 as a whole, since the whole stops at the
// point. An exponent with no digits is dropped ("1e" gives 1), and wholes are held within the
// int32 range.
TEST(NumberText, TextReadsAsAtofAndAtoi) {
  const struct {
    const char* text;
    double real;
    int32_t whole;
  } cases[] = {
      {"12abc", 12, 12},        {"abc", 0, 0},          {"  -3.5e2x", -350, -3},
      {"+7", 7, 7},             {"\t\n 42", 42, 42},    {".5", 0.5, 0},
      {"1e", 1, 1},             {"-", 0, 0},            {"+-3", 0, 0},
      {"0x1A", 0, 0},           {"", 0, 0},             {"1,5", 1, 1},
      // Only the decimal form is a number: no hexadecimal, infinity or NaN.
      {"0x10", 0, 0},           {"-0X1p3", 0, 0},       {"inf", 0, 0},
      {"-Infinity", 0, 0},      {"nan", 0, 0},          {"NAN(123)", 0, 0},
      {" 5.e-1z", 0.5, 5},      {"2E+2", 200, 2},       {".", 0, 0},
      {"-.e3", 0, 0},           {"7e+", 7, 7},          {"00012.50", 12.5, 12},
      {"2147483647", 2147483647.0, 2147483647},        {"-2147483648", -2147483648.0, -2147483647 - 1},
      {"99999999999", 99999999999.0, 2147483647},      {"-99999999999", -99999999999.0, -2147483647 - 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToDouble(c.text), c.real) << '"' << c.text << '"';
    EXPECT_EQ(TextToInt(c.text), c.whole) << '"' << c.text << '"';
  }
  // A null text reads as zero.
  EXPECT_EQ(TextToDouble(nullptr), 0.0);
  EXPECT_EQ(TextToInt(nullptr), 0);
  // A value too large for a double gives HUGE_VAL.
  EXPECT_EQ(TextToDouble("1e400"), HUGE_VAL);  // beyond the range, as atof
  // 5000 leading zeros still read exactly.
  EXPECT_EQ(TextToDouble(std::string(5000, '0').append("3.25").c_str()), 3.25);
}

}  // namespace
}  // namespace qbx
