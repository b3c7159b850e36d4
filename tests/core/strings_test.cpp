// String library: searching (against std::string as the reference), trims,
// case, replacing, URL encoding and control tails.
#include "core/strings.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace qbx {
namespace {

// Builds the std::string from Length rather than from the first zero, so embedded zero bytes take
// part in the comparisons.
std::string Bytes(const StrValue& v) { return std::string(v.Text(), v.Length()); }

// Positions are zero-based and -1 means not found; a negative start searches from 0, an empty
// needle finds nothing, and both overloads must agree on every case.
TEST(Strings, FindTextPositions) {
  const StrValue banana("banana");
  const struct {
    const char* find;
    int32_t start, at;
  } cases[] = {{"na", 0, 2}, {"na", 3, 4}, {"na", 6, -1}, {"na", 5, -1}, {"banana", 0, 0},
               {"bananas", 0, -1}, {"", 0, -1}, {"a", -3, 1}, {"x", 0, -1}, {"anan", 1, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(FindText(banana, c.find, c.start), c.at) << c.find << " from " << c.start;
    EXPECT_EQ(FindText("banana", StrValue(c.find), c.start), c.at) << c.find << " from " << c.start;
  }
  // An empty or null text, or a null needle, finds nothing.
  EXPECT_EQ(FindText("", "a", 0), -1);
  EXPECT_EQ(FindText(static_cast<const char*>(nullptr), "a", 0), -1);
  EXPECT_EQ(FindText("abc", static_cast<const char*>(nullptr), 0), -1);
}

// Start is the last position a match may begin at: "na" from 3 finds 2 and from 1 finds nothing,
// while -1 or a start past the end searches the whole text.
TEST(Strings, FindTextReversePositions) {
  const struct {
    const char* text;
    const char* find;
    int32_t start, at;
  } cases[] = {{"banana", "na", -1, 4}, {"banana", "na", 3, 2},  {"banana", "na", 1, -1},
               {"banana", "a", -1, 5},  {"banana", "banana", -1, 0}, {"ab", "abc", -1, -1},
               {"banana", "na", 100, 4}, {"", "a", 5, -1},      {"banana", "", 3, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(FindTextReverse(c.text, c.find, c.start), c.at) << c.text << " / " << c.find << " / " << c.start;
  }
}

// Every needle, start and text over a two-letter alphabet, where shifts and
// partial matches happen most, agrees with std::string.
TEST(Strings, SearchesAgreeWithStdString) {
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string text, find;
    const int text_length = static_cast<int>(random() % 24);
    const int find_length = 1 + static_cast<int>(random() % 5);
    for (int i = 0; i < text_length; ++i) text += static_cast<char>('a' + random() % 2);
    for (int i = 0; i < find_length; ++i) find += static_cast<char>('a' + random() % 2);
    // Starts run to 25, past the longest text of 23 bytes; std::string::rfind searches from the
    // end for those, and FindTextReverse must do the same.
    const int32_t start = static_cast<int32_t>(random() % 26);
    const size_t forward = start < text_length ? text.find(find, start) : std::string::npos;
    ASSERT_EQ(FindText(text.c_str(), find.c_str(), start), forward == std::string::npos ? -1 : static_cast<int32_t>(forward))
        << text << " / " << find << " / " << start;
    const size_t backward = text.rfind(find, start);
    ASSERT_EQ(FindTextReverse(StrValue(text.c_str()), find.c_str(), start),
              backward == std::string::npos ? -1 : static_cast<int32_t>(backward))
        << text << " / " << find << " / " << start;
  }
}

TEST(Strings, FindAnyOfAndTrims) {
  // FindAnyOf gives the first position holding any byte of the set; high bytes in the text do not
  // disturb the match.
  EXPECT_EQ(FindAnyOf("hello world", " o"), 4);
  EXPECT_EQ(FindAnyOf("abc", "xyz"), -1);
  EXPECT_EQ(FindAnyOf("abc", ""), -1);
  EXPECT_EQ(FindAnyOf("\xE9t\xE9", "t"), 1);

  EXPECT_STREQ(TrimRight("abc  ", " ").Text(), "abc");
  EXPECT_STREQ(TrimLeft("xxhixx", "x").Text(), "hixx");
  EXPECT_STREQ(TrimRight("xxhixx", StrValue("x")).Text(), "xxhi");
  // Trimming everything away gives an unallocated empty value, and an empty set trims nothing.
  EXPECT_EQ(TrimLeft("   ", " ").Capacity(), 0u);
  EXPECT_EQ(TrimRight("   ", " ").Length(), 0u);
  EXPECT_STREQ(TrimLeft("abc", "").Text(), "abc");
  EXPECT_STREQ(TrimRight("line\r\n\t ", " \t\r\n").Text(), "line");
}

TEST(Strings, CaseChangesOnlyAsciiLetters) {
  // Only ASCII letters change; the high bytes, the digits and the letter after the embedded zero
  // show that all 15 bytes are walked, not just those up to the first zero.
  StrValue mixed("abc-XYZ-\xE9\xC9-09");
  mixed.AppendChar('\0');
  mixed.Append("q");
  EXPECT_EQ(Bytes(UpperCase(mixed)), std::string("ABC-XYZ-\xE9\xC9-09\0Q", 15));
  EXPECT_EQ(Bytes(LowerCase(mixed)), std::string("abc-xyz-\xE9\xC9-09\0q", 15));
  UpperCaseInPlace(mixed);
  EXPECT_EQ(Bytes(mixed), std::string("ABC-XYZ-\xE9\xC9-09\0Q", 15));
  LowerCaseInPlace(mixed);
  EXPECT_EQ(Bytes(mixed), std::string("abc-xyz-\xE9\xC9-09\0q", 15));
  StrValue empty;
  // Changing case in place on an empty value must not allocate.
  UpperCaseInPlace(empty);
  EXPECT_EQ(empty.Text(), EmptyText);
}

// Matches are replaced left to right without overlap and without rescanning the inserted text:
// "aaaa" with "aa" gives two replacements, and a replacement that contains the needle is not
// replaced again; an empty needle leaves the text unchanged.
TEST(Strings, ReplaceText) {
  const struct {
    const char *text, *find, *with, *result;
  } cases[] = {{"aXbXc", "X", "-", "a-b-c"}, {"abc", "b", "", "ac"},          {"aaa", "a", "aa", "aaaaaa"},
               {"abab", "ab", "xyz", "xyzxyz"}, {"aaaa", "aa", "b", "bb"},    {"abc", "", "z", "abc"},
               {"", "a", "b", ""},            {"hello", "ll", "LL", "heLLo"}, {"aba", "a", "aba", "abababa"}};
  for (const auto& c : cases) {
    EXPECT_STREQ(ReplaceText(c.text, c.find, c.with).Text(), c.result) << c.text << " / " << c.find << " / " << c.with;
  }
  EXPECT_STREQ(ReplaceText(StrValue("a.b"), StrValue("."), StrValue("::")).Text(), "a::b");
}

// Only ASCII letters and digits stay as they are; every other byte is escaped in lowercase hex,
// and each byte above 127 becomes two escapes.
TEST(Strings, UrlEncode) {
  const struct {
    const char *text, *encoded;
  } cases[] = {{"a b/c", "a%20b%2fc"}, {"\xE9", "%c3%a9"},  {"\x80", "%c2%80"}, {"\xFF", "%c3%bf"},
               {"AZaz09", "AZaz09"},   {"-_.~+", "%2d%5f%2e%7e%2b"}};
  for (const auto& c : cases) EXPECT_STREQ(UrlEncode(c.text).Text(), c.encoded) << c.text;
}

// Decoding turns + into a space and accepts both hex cases; "%zzx" yields "zx", cut-off escapes
// vanish, complete multi-byte sequences here give one byte or a space, the four-byte, stray and
// cut-off sequences give nothing, and %00 gives an embedded zero.
TEST(Strings, UrlDecode) {
  const struct {
    const char* text;
    std::string decoded;
  } cases[] = {{"%c3%a9", "\xE9"},      {"a+b%41", "a bA"}, {"%C3%A9", "\xE9"},    {"%zzx", "zx"},
               {"ab%4", "ab"},          {"ab%", "ab"},      {"%e2%82%ac", " "},    {"%c5%93", " "},
               {"x%c3", "x"},           {"%80y", "y"},      {"%f0%9f%98%80", ""},  {"%00x", std::string("\0x", 2)},
               {"%e0%83%a9", "\xE9"}};
  for (const auto& c : cases) EXPECT_EQ(Bytes(UrlDecode(c.text)), c.decoded) << c.text;
}

TEST(Strings, UrlRoundTripKeepsEveryByte) {
  StrValue all;
  // All 256 byte values must survive encoding and decoding, and the encoded text must hold neither
  // 0x80 nor 0xFF as a raw byte.
  for (int byte = 0; byte < 256; ++byte) all.AppendChar(static_cast<char>(byte));
  const StrValue encoded = UrlEncode(all);
  EXPECT_EQ(FindAnyOf(encoded, "\x80\xFF"), -1);
  EXPECT_EQ(Bytes(UrlDecode(encoded)), Bytes(all));
}

TEST(Strings, StripControlTail) {
  // Trailing control bytes are stripped while a trailing space and inner control bytes stay; a
  // trailing zero byte is stripped too, taking the length from 2 to 1.
  EXPECT_STREQ(StripControlTail("line\r\n").Text(), "line");
  EXPECT_EQ(StripControlTail("\t\x01").Length(), 0u);
  EXPECT_STREQ(StripControlTail("a\tb ").Text(), "a\tb ");
  StrValue zero_tail("x");
  zero_tail.AppendChar('\0');
  EXPECT_EQ(StripControlTail(zero_tail).Length(), 1u);
}

}  // namespace
}  // namespace qbx
