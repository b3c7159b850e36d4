// StrValue: storage rules, assignment, appending, the operator families and
// the buffer commands.
#include "core/str_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace qbx {
namespace {

// Five routes to an empty value, one of them a value that held text and was released, must all
// point at the shared EmptyText with capacity 0, so an empty value costs no allocation.
TEST(StrValue, EmptyValuesShareEmptyTextAndNeverAllocate) {
  StrValue fresh;
  StrValue from_empty("");
  StrValue from_null(static_cast<const char*>(nullptr));
  StrValue copy_of_empty(fresh);
  StrValue released("abc");
  released.Release();
  for (const StrValue* v : {&fresh, &from_empty, &from_null, &copy_of_empty, &released}) {
    EXPECT_EQ(v->Text(), EmptyText);
    EXPECT_EQ(v->Capacity(), 0u);
    EXPECT_EQ(v->Length(), 0u);
  }
}

// Reserve(n) gives 16 * ((n + 1) / 16 + 1): n = 15 gives 16 * 2 = 32 and n = 63 gives 16 * 5 = 80.
// A smaller request afterwards leaves the capacity as it is, and Reserve(0) on an empty value
// allocates nothing.
TEST(StrValue, ReserveGrowsInSixteenByteStepsAndNeverShrinks) {
  const struct {
    uint32_t n, capacity;
  } cases[] = {{1, 16}, {14, 16}, {15, 32}, {30, 32}, {31, 48}, {63, 80}};
  for (const auto& c : cases) {
    StrValue v;
    v.Reserve(c.n, true);
    EXPECT_EQ(v.Capacity(), c.capacity) << "n = " << c.n;
    v.Reserve(1, true);
    EXPECT_EQ(v.Capacity(), c.capacity) << "shrank after n = " << c.n;
  }
  StrValue untouched;
  untouched.Reserve(0, true);
  EXPECT_EQ(untouched.Capacity(), 0u);
}

// Appending sizes to length plus terminator, 16 * (length / 16 + 1): sixteen bytes need seventeen,
// so the capacity becomes 32.
TEST(StrValue, AppendingGrowsToTheRequestedSizeOnly) {
  StrValue v;
  v.Append("abc");
  EXPECT_EQ(v.Capacity(), 16u);
  v.Append("defghijklmnop");
  EXPECT_EQ(v.Length(), 16u);
  EXPECT_EQ(v.Capacity(), 32u);

  // One byte at a time: 16 more bytes each time the terminator no longer fits.
  StrValue bytes;
  std::string expected;
  for (uint32_t i = 1; i <= 100; ++i) {
    const char byte = static_cast<char>('a' + i % 26);
    bytes.AppendChar(byte);
    expected += byte;
    // At i = 15 the fifteen bytes and the terminator fill exactly 16; the sixteenth byte moves the
    // capacity to 32.
    ASSERT_EQ(bytes.Capacity(), 16 * (i / 16 + 1)) << "length " << i;
  }
  EXPECT_EQ(bytes.Text(), expected);
}

// The source reserved 100 bytes, yet the copy sizes from its length of 3 and gets 16; the memcmp
// over four bytes checks both the embedded zero and the terminator.
TEST(StrValue, CopyTakesCapacityFromLengthAndKeepsEmbeddedZeros) {
  StrValue source;
  source.Reserve(100, true);
  source.Append("a");
  source.AppendChar('\0');
  source.Append("b");
  const StrValue copy(source);
  EXPECT_EQ(copy.Capacity(), 16u);
  ASSERT_EQ(copy.Length(), 3u);
  EXPECT_EQ(std::memcmp(copy.Text(), "a\0b", 4), 0);
  // Comparisons and numbers read only up to the first zero byte.
  EXPECT_TRUE(copy == "a");
}

// Assigning another StrValue writes into the existing buffer when the text fits: even an empty
// source leaves capacity 16 and the same pointer, with the first byte set to zero.
TEST(StrValue, AssigningAValueReusesTheBuffer) {
  StrValue target("hello");
  const char* buffer = target.Text();
  target = StrValue();
  EXPECT_EQ(target.Capacity(), 16u);
  EXPECT_EQ(target.Length(), 0u);
  EXPECT_EQ(target.Text(), buffer);
  EXPECT_EQ(target.Text()[0], '\0');

  target = StrValue("world!");
  EXPECT_EQ(target.Text(), buffer);
  EXPECT_STREQ(target.Text(), "world!");

  // Self-assignment must leave both the text and the buffer as they were.
  StrValue& same = target;
  target = same;
  EXPECT_EQ(target.Text(), buffer);
  EXPECT_STREQ(target.Text(), "world!");
}

// Assigning a char pointer gave a new buffer here even though "hi" would fit the old one; the
// pointer into the value's own text shows the source has to be read before the old buffer is given
// up.
TEST(StrValue, AssigningPlainTextNeverReusesTheBuffer) {
  StrValue target("hello");
  const char* buffer = target.Text();
  target = "hi";
  EXPECT_NE(target.Text(), buffer);
  EXPECT_STREQ(target.Text(), "hi");
  // Plain text taken from the value itself.
  target = "abcdef";
  target = target.Text() + 2;
  EXPECT_STREQ(target.Text(), "cdef");
  target = static_cast<const char*>(nullptr);
  EXPECT_EQ(target.Text(), EmptyText);
}

// Appending a value to itself grows 14 bytes to 28 across a reallocation, so the source bytes must
// be taken before the old buffer goes; the same holds for a pointer into it, where 14 + 4 = 18
// bytes need capacity 32.
TEST(StrValue, AppendsItselfAndPartsOfItselfAcrossGrowth) {
  StrValue v("abcdefghijklmn");  // 14 bytes, capacity 16
  v.Append(v);
  EXPECT_STREQ(v.Text(), "abcdefghijklmnabcdefghijklmn");
  EXPECT_EQ(v.Length(), 28u);
  StrValue w("abcdefghijklmn");
  w += w.Text() + 10;  // "klmn", read from the buffer that growing frees
  EXPECT_STREQ(w.Text(), "abcdefghijklmnklmn");
  EXPECT_EQ(w.Capacity(), 32u);
}

// Whole doubles append without a decimal part; 0.1f prints as 0.1000000015 because its float value
// is not exactly a tenth, while the double 2.5 prints as it is.
TEST(StrValue, AppendsNumbersInTheirTextForm) {
  StrValue v("x");
  v.Append(1.0).Append(-42).Append(0.1f);
  EXPECT_STREQ(v.Text(), "x1-420.1000000015");
  v += 2.5;
  EXPECT_STREQ(v.Text(), "x1-420.10000000152.5");
}

// Each operand type appears on both sides of +, and Concat covers two char pointers and the mixed
// number and text pairs.
TEST(StrValue, ConcatenationCoversEveryPairing) {
  const StrValue abc("abc");
  const struct {
    StrValue result;
    const char* text;
  } cases[] = {
      {abc + "de", "abcde"},          {abc + abc, "abcabc"},
      {abc + 7, "abc7"},              {abc + 0.25f, "abc0.25"},
      {abc + 1.5, "abc1.5"},          {"de" + abc, "deabc"},
      {-7 + abc, "-7abc"},            {0.5f + abc, "0.5abc"},
      {2.0 + abc, "2abc"},            {Concat("de", "fg"), "defg"},
      {Concat("de", 3), "de3"},       {Concat("de", 0.1f), "de0.1000000015"},
      {Concat("de", 1e-3), "de0.001"}, {Concat(4, "de"), "4de"},
      {Concat(2.5f, "de"), "2.5de"},  {Concat(-0.5, "de"), "-0.5de"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.result.Text(), c.text);
}

// For every pair of lengths below 40, l + r must land on exactly the capacity that copying l and
// then appending r produces.
TEST(StrValue, ConcatenationCapacityIsThatOfCopyThenAppend) {
  for (uint32_t left = 0; left < 40; ++left) {
    for (uint32_t right = 0; right < 40; ++right) {
      const StrValue l(std::string(left, 'l').c_str());
      const StrValue r(std::string(right, 'r').c_str());
      StrValue stepwise(l);
      stepwise.Append(r);
      const StrValue joined = l + r;
      ASSERT_EQ(joined.Capacity(), stepwise.Capacity()) << left << " + " << right;
      ASSERT_EQ(joined.Length(), left + right);
    }
  }
  // A number on the left starts from its own reserved room.
  EXPECT_EQ((5 + StrValue("ab")).Capacity(), 32u);
  // As with the int case before it, the room reserved for the number's text decides the capacity,
  // 32 for an int and 80 for a double, though both results are only a few bytes long.
  EXPECT_EQ((1.5 + StrValue("ab")).Capacity(), 80u);
}

// Comparison is by unsigned byte: uppercase sorts before lowercase, a byte above 127 after 'z',
// "9" after "10", and an empty value equals a null pointer; Compare returns the very value strcmp
// gives.
TEST(StrValue, TextRelationsCompareUnsignedBytes) {
  const StrValue abc("abc");
  EXPECT_TRUE(abc == "abc");
  EXPECT_TRUE("abc" == abc);
  EXPECT_TRUE(abc != StrValue("abd"));
  EXPECT_TRUE(abc < "abd");
  EXPECT_TRUE("abd" > abc);
  EXPECT_TRUE(abc <= "abc");
  EXPECT_TRUE(abc >= "ab");
  EXPECT_TRUE(StrValue("B") < "a");           // case-sensitive
  EXPECT_TRUE(StrValue("\xE9") > "z");        // bytes above 127 sort last
  EXPECT_TRUE(StrValue("9") > StrValue("10"));  // as text
  EXPECT_TRUE(StrValue() == static_cast<const char*>(nullptr));
  EXPECT_EQ(Compare("abc", "abd"), std::strcmp("abc", "abd"));
  EXPECT_EQ(Compare(abc, abc), 0);
  EXPECT_GT(Compare(abc, "ab"), 0);
}

// A text compared with a number is first read as a number of the other side's type: an int side
// reads "2.9" as 2, a double side as 2.9, and text that is no number reads as 0.
TEST(StrValue, TextAgainstNumberReadsTheTextFirst) {
  const StrValue ten("10");
  EXPECT_TRUE(ten == 10);
  EXPECT_TRUE(ten == 10.0);
  EXPECT_TRUE(10 == ten);
  EXPECT_TRUE(StrValue("abc") == 0);
  EXPECT_TRUE(StrValue("9") < 10);
  EXPECT_TRUE(11.5 > StrValue("9"));
  EXPECT_TRUE(StrValue("2.5") == 2.5f);
  EXPECT_TRUE(StrValue("2.9") == 2);  // atoi stops at the point
  EXPECT_TRUE(StrValue("2.9") != 2.0);
  // NaN equals nothing, so == is false and != is true.
  EXPECT_FALSE(StrValue("1") == std::nan(""));
  EXPECT_TRUE(StrValue("1") != std::nan(""));
  EXPECT_EQ(Compare(StrValue("  -3.5e2x"), -350.0), 0);
  // Compare against a number yields -1, 0 or 1.
  EXPECT_EQ(Compare(StrValue("7"), 10), -1);
  EXPECT_EQ(Compare("70", 10.0), 1);
}

// Start is zero-based, a count of -1 runs to the end, and counts past the end are cut; a negative
// start or one at or past the length gives an empty result, and the INT_MAX and INT_MIN cases
// require start plus count not to wrap.
TEST(StrValue, SubstringBounds) {
  const StrValue text("abcdef");
  const struct {
    int32_t start, count;
    const char* result;
  } cases[] = {{2, -1, "cdef"}, {4, 10, "ef"},  {-1, 3, ""},  {6, 1, ""},  {0, 0, ""},
               {0, 6, "abcdef"}, {5, 1, "f"},   {1, 2147483647, "bcdef"},
               {2147483647, 2147483647, ""},    {-2147483647 - 1, 5, ""}};
  for (const auto& c : cases) {
    const StrValue part = text.Substring(c.start, c.count);
    EXPECT_STREQ(part.Text(), c.result) << c.start << ", " << c.count;
    EXPECT_EQ(part.Length(), std::strlen(c.result));
  }
  // Taking part of an empty value must not allocate.
  EXPECT_EQ(StrValue().Substring(0, 1).Capacity(), 0u);
}

// Positions past the end or below zero change nothing; cutting to zero keeps the 16-byte buffer
// instead of going back to EmptyText.
TEST(StrValue, TruncateAtKeepsTheBuffer) {
  StrValue v("hello");
  v.TruncateAt(10);
  v.TruncateAt(-1);
  EXPECT_STREQ(v.Text(), "hello");
  v.TruncateAt(2);
  EXPECT_STREQ(v.Text(), "he");
  v.TruncateAt(0);
  EXPECT_EQ(v.Length(), 0u);
  EXPECT_EQ(v.Capacity(), 16u);
  EXPECT_STREQ(v.Text(), "");
}

TEST(StrValue, WritableBufferAndSyncLength) {
  StrValue v;
  // WritableBuffer(20) reserves the way Reserve does, 16 * (21 / 16 + 1) = 32, and SyncLength then
  // takes the length from the first zero byte.
  char* out = v.WritableBuffer(20);
  std::strcpy(out, "from a call");
  v.SyncLength();
  EXPECT_EQ(v.Length(), 11u);
  EXPECT_EQ(v.Capacity(), 32u);

  // No terminator inside the owned bytes: cut to capacity - 1.
  std::memset(v.WritableBuffer(0), 'x', v.Capacity());
  v.SyncLength();
  EXPECT_EQ(v.Length(), 31u);
  EXPECT_EQ(v.Text()[31], '\0');

  // Even a zero-byte request gives a buffer the caller may terminate.
  StrValue empty;
  char* room = empty.WritableBuffer(0);
  // A zero-byte request still allocates, so that the terminator the caller writes never lands in
  // the shared empty text.
  EXPECT_NE(room, EmptyText);
  room[0] = '\0';
  empty.SyncLength();
  EXPECT_EQ(empty.Length(), 0u);

  StrValue never;
  // On a value that never allocated, SyncLength leaves the length at 0.
  never.SyncLength();
  EXPECT_EQ(never.Length(), 0u);
}

TEST(StrValue, ConversionsToNumbers) {
  EXPECT_EQ(StrValue("  -3.5e2x").ToDouble(), -350.0);
  EXPECT_EQ(StrValue("  -3.5e2x").ToInt(), -3);
  EXPECT_EQ(StrValue("abc").ToDouble(), 0.0);
  EXPECT_EQ(StrValue().ToInt(), 0);
}

TEST(StrValue, WideTextNarrowsToSingleBytes) {
  // Wide characters up to 0xFF become that single byte and the higher one becomes '?', so five
  // characters give five bytes; a null or empty wide text allocates nothing.
  const StrValue v(L"ab\u00e9\u4e2dz");
  EXPECT_STREQ(v.Text(), "ab\xE9?z");
  EXPECT_EQ(v.Length(), 5u);
  EXPECT_EQ(StrValue(static_cast<const wchar_t*>(nullptr)).Capacity(), 0u);
  EXPECT_EQ(StrValue(L"").Capacity(), 0u);
}

TEST(StrValue, MovingBuildsWithoutCopyingAndSwapExchangesBuffers) {
  StrValue source("moved text");
  const char* buffer = source.Text();
  // Moving hands the buffer over without copying and leaves the source as EmptyText; swap then
  // exchanges the buffers back.
  StrValue target(std::move(source));
  EXPECT_EQ(target.Text(), buffer);
  EXPECT_EQ(source.Text(), EmptyText);  // NOLINT(bugprone-use-after-move)
  swap(source, target);
  EXPECT_EQ(source.Text(), buffer);
  EXPECT_EQ(target.Capacity(), 0u);
}

}  // namespace
}  // namespace qbx
