// ValueArray: sizing and capacity rounding, access and its bounds report,
// re-sizing that keeps elements, pushing, copying and sorting.
#include "core/value_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/debug_out.h"
#include "core/status.h"

namespace qbx {
namespace {

// Builds a StrValue from a std::string's text, up to its first zero byte.
StrValue Text(const std::string& s) { return StrValue(s.c_str()); }

// Number arrays hold 8 * (elements / 8 + 1) elements, so 10 gives 16, a fresh 16 gives 24 and 0
// gives 8; text arrays step by 64 and give up their storage entirely at size 0.
TEST(ValueArray, SizingRoundsCapacityByKind) {
  ValueArray<double> numbers;
  DimArray(numbers, 10);
  EXPECT_EQ(numbers.Capacity(), 16);
  EXPECT_EQ(numbers.Size(0), 10);
  EXPECT_EQ(numbers.Dimensions(), 1);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(numbers[i], 0.0);

  DimArray(numbers, 16);  // fits: the storage stays
  EXPECT_EQ(numbers.Capacity(), 16);
  ValueArray<double> sixteen;
  DimArray(sixteen, 16);
  EXPECT_EQ(sixteen.Capacity(), 24);
  // Sizing a number array to 0 gives up its 16 elements for a fresh 8 and leaves no dimensions in
  // use.
  DimArray(numbers, 0);
  EXPECT_EQ(numbers.Capacity(), 8);
  EXPECT_EQ(numbers.Dimensions(), 0);

  ValueArray<StrValue> texts;
  DimArray(texts, 1);
  EXPECT_EQ(texts.Capacity(), 64);
  DimArray(texts, 0);
  EXPECT_EQ(texts.Capacity(), 0);
  EXPECT_EQ(texts.Elements(), nullptr);

  ValueArray<int32_t> ints;
  // 3 * 4 * 2 = 24 elements, rounded up to 32 by the same steps of 8.
  DimArray(ints, 3, 4, 2);
  EXPECT_EQ(ints.Capacity(), 32);  // 24 elements
  EXPECT_EQ(ints.Dimensions(), 3);
}

// Sizing again within capacity keeps the storage but zeroes all 24 elements, including those the
// old shape never used.
TEST(ValueArray, ResizingWithinCapacityReusesAndClearsStorage) {
  ValueArray<int32_t> ints;
  DimArray(ints, 20);
  const int32_t* storage = ints.Elements();
  for (int32_t i = 0; i < 20; ++i) ints[i] = i + 1;
  DimArray(ints, 12, 2);
  EXPECT_EQ(ints.Elements(), storage);
  for (int32_t i = 0; i < 24; ++i) EXPECT_EQ(ints.Elements()[i], 0) << i;

  ValueArray<StrValue> texts;
  DimArray(texts, 3);
  texts[1] = "a text with its own buffer";
  const char* buffer = texts[1].Text();
  // For texts the same step empties each element while keeping its buffer.
  DimArray(texts, 2);
  EXPECT_EQ(texts[1].Length(), 0u);
  EXPECT_EQ(texts[1].Text(), buffer);  // emptied, buffer kept
}

// A negative index has the size added once: -1 reads element 9, -10 element 0, and anything below
// -10 stays out of bounds.
TEST(ValueArray, OneIndexWrapsOnce) {
  ValueArray<double> a;
  DimArray(a, 10);
  for (int32_t i = 0; i < 10; ++i) a[i] = i * 1.5;
  EXPECT_EQ(a[-1], 13.5);
  EXPECT_EQ(a[-10], 0.0);
  const ValueArray<double>& view = a;
  EXPECT_EQ(view[9], 13.5);
}

// Element (i, j) sits at i + j * 3, and a dimension the array does not use has stride 0; (-1, 3)
// wraps the first index to 2 and lands at 2 + 3 * 3 = 11, while a[2] shows element 2 untouched.
TEST(ValueArray, SeveralIndicesFirstVaryingFastest) {
  ValueArray<int32_t> a;
  DimArray(a, 3, 4);
  EXPECT_EQ(a.Stride(0), 3);
  EXPECT_EQ(a.Stride(1), 12);
  EXPECT_EQ(a.Stride(2), 0);
  a(2, 1) = 7;
  EXPECT_EQ(a.Elements()[5], 7);
  a(-1, 3) = 8;  // only the first index wraps
  EXPECT_EQ(a.Elements()[11], 8);
  EXPECT_EQ(a[2], 0);

  ValueArray<double> cube;
  DimArray(cube, 2, 3, 4, 5);
  cube(1, 2, 3, 4) = 1.0;
  // The strides here are 1, 2, 2 * 3 = 6 and 6 * 4 = 24.
  EXPECT_EQ(cube.Elements()[1 + 2 * 2 + 3 * 6 + 4 * 24], 1.0);
  EXPECT_EQ(cube.Dimensions(), 4);
}

TEST(ValueArray, ArrayBounds) {
  ValueArray<double> a;
  DimArray(a, 7);
  // ArrayBounds gives the size of a dimension, and 0 for a dimension not in use or a negative one.
  EXPECT_EQ(ArrayBounds(a, 0), 7);
  EXPECT_EQ(ArrayBounds(a, 1), 0);
  EXPECT_EQ(ArrayBounds(a, 4), 0);
  EXPECT_EQ(ArrayBounds(a, -1), 0);
  DimArray(a, 2, 3, 4, 5);
  EXPECT_EQ(ArrayBounds(a, 3), 5);
}

// The report's lines as the debug output sees them.
std::string g_debug_text;
int g_ends = 0;

// Routes debug output into g_debug_text and replaces the fatal end with a counter, so a bounds
// failure reports and returns instead of ending the process; TearDown undoes both and clears the
// status for the next test.
class BoundsReport : public testing::Test {
 protected:
  void SetUp() override {
    g_debug_text.clear();
    g_ends = 0;
    SetDebugSink([](const char* text) { g_debug_text += text; });
    SetFatalHandler([] { ++g_ends; });  // as while the program is already ending
  }
  void TearDown() override {
    SetDebugSink(nullptr);
    SetFatalHandler(nullptr);
    ClearStatus();
  }
};

TEST_F(BoundsReport, GoesToDebugOutputAndStderrThenEnds) {
  ValueArray<double> a;
  DimArray(a, 10);
  testing::internal::CaptureStderr();
  // Reading past the end writes the sizes and the indices, each right-aligned in four columns, to
  // stderr and, with a TX prefix on each line, to the debug output; it sets the out-of-bounds
  // status, ends once and reads 0.
  const double read = a[12];
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "bounds: [  10]\naccess: [  12]\n");
  EXPECT_EQ(g_debug_text, "TXbounds: [  10]\nTXaccess: [  12]\n");
  EXPECT_EQ(Status().code, kStatusOutOfBounds);
  EXPECT_EQ(g_ends, 1);
  EXPECT_EQ(read, 0.0);
}

TEST_F(BoundsReport, ShowsEveryUsedDimensionAndEveryIndex) {
  ValueArray<StrValue> a;
  DimArray(a, 3, 4);
  testing::internal::CaptureStderr();
  // Each of these writes is out of range in one index and is discarded; the second index never
  // wraps, so -1 there is out of bounds.
  a(0, 4) = "not stored";
  a(3, 0) = "nor this";
  a(0, -1) = "only the first index wraps";
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "bounds: [   3][   4]\naccess: [   0][   4]\n"
            "bounds: [   3][   4]\naccess: [   3][   0]\n"
            "bounds: [   3][   4]\naccess: [   0][  -1]\n");
  EXPECT_EQ(g_ends, 3);
  for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(a.Elements()[i].Length(), 0u) << i;

  // An index into a dimension the array does not use must be 0.
  ValueArray<int32_t> line;
  DimArray(line, 10);
  testing::internal::CaptureStderr();
  // The report lists as many indices as the access gave, even beyond the array's one used
  // dimension.
  line(0, 1) = 5;
  line(0, 0, 0, 1) = 5;
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "bounds: [  10]\naccess: [   0][   1]\nbounds: [  10]\naccess: [   0][   0][   0][   1]\n");
  // Zeros in the unused dimensions are in range.
  EXPECT_EQ(line(9, 0, 0, 0), 0);
}

// In a real fatal end the exit code is the status code 9; a[-11] wraps once to -1 and is reported
// as -1, and an array never sized or sized to 0 reports empty bounds.
TEST(ValueArrayDeath, OutOfBoundsEndsTheProgram) {
  ValueArray<double> a;
  DimArray(a, 10);
  EXPECT_EXIT(a[12] = 1, testing::ExitedWithCode(9), "^bounds: \\[  10\\]\naccess: \\[  12\\]\n");
  EXPECT_EXIT(a[-11] = 1, testing::ExitedWithCode(9), "^bounds: \\[  10\\]\naccess: \\[  -1\\]\n");
  ValueArray<StrValue> never_sized;
  EXPECT_EXIT(never_sized[0] = "x", testing::ExitedWithCode(9), "^bounds: \naccess: \\[   0\\]\n");
  DimArray(a, 0);
  EXPECT_EXIT(a[0] = 1, testing::ExitedWithCode(9), "^bounds: \naccess: \\[   0\\]\n");
}

// 65536 * 65536 is 2^32 elements, beyond the int32 range, and 2147483647 text elements fail as
// well; both end with exit code 7.
TEST(ValueArrayDeath, SizingBeyondWhatAnArrayHoldsIsOutOfMemory) {
  ValueArray<double> a;
  EXPECT_EXIT(DimArray(a, 65536, 65536), testing::ExitedWithCode(7), "");
  ValueArray<StrValue> texts;
  EXPECT_EXIT(DimArray(texts, 2147483647), testing::ExitedWithCode(7), "");
}

// RedimArray keeps the elements up to the smaller size and empties the new ones; text capacity
// steps by 64, so 200 gives 256 and a later 2 brings it back to 64.
TEST(ValueArray, RedimKeepsTexts) {
  const char* kWords[] = {"one", "two", "three", "four", "five"};
  ValueArray<StrValue> a;
  DimArray(a, 5);
  for (int32_t i = 0; i < 5; ++i) a[i] = kWords[i];

  RedimArray(a, 8);
  EXPECT_EQ(a.Size(0), 8);
  for (int32_t i = 0; i < 5; ++i) EXPECT_STREQ(a[i].Text(), kWords[i]);
  for (int32_t i = 5; i < 8; ++i) EXPECT_EQ(a[i].Length(), 0u);

  RedimArray(a, 3);
  EXPECT_EQ(a.Size(0), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_STREQ(a[i].Text(), kWords[i]);
  RedimArray(a, 5);  // what was cut off does not come back
  EXPECT_EQ(a[3].Length(), 0u);
  EXPECT_EQ(a[4].Length(), 0u);

  RedimArray(a, 200);
  EXPECT_EQ(a.Capacity(), 256);
  EXPECT_STREQ(a[2].Text(), "three");
  RedimArray(a, 2);
  EXPECT_EQ(a.Capacity(), 64);
  EXPECT_STREQ(a[1].Text(), "two");
}

TEST(ValueArray, RedimKeepsTheCommonPartOfEveryShape) {
  ValueArray<StrValue> grid;
  DimArray(grid, 3, 2);
  for (int32_t j = 0; j < 2; ++j) {
    for (int32_t i = 0; i < 3; ++i) grid(i, j) = Concat(i, Concat(",", j));
  }
  // Elements keep their index pairs, not their flat positions: the first stride grows from 3 to 4,
  // so each kept element lands at a new flat position.
  RedimArray(grid, 4, 3);
  for (int32_t j = 0; j < 3; ++j) {
    for (int32_t i = 0; i < 4; ++i) {
      const bool kept = i < 3 && j < 2;
      EXPECT_STREQ(grid(i, j).Text(), kept ? Concat(i, Concat(",", j)).Text() : "") << i << "," << j;
    }
  }
  RedimArray(grid, 2);  // down to one dimension: the first column stays
  EXPECT_EQ(grid.Dimensions(), 1);
  EXPECT_STREQ(grid[1].Text(), "1,0");

  ValueArray<double> box;
  DimArray(box, 2, 2, 2);
  box(1, 1, 1) = 8;
  box(0, 0, 1) = 5;
  // The same holds in three dimensions: (0, 0, 1) moves from flat position 4 to flat position 9.
  RedimArray(box, 3, 3, 3);
  EXPECT_EQ(box(1, 1, 1), 8);
  EXPECT_EQ(box(0, 0, 1), 5);
  EXPECT_EQ(box(2, 2, 2), 0);
}

// Unlike DimArray to 0, RedimArray to 0 keeps the 16-element storage while clearing every size and
// dimension.
TEST(ValueArray, RedimBelowOneEmptiesButKeepsStorage) {
  ValueArray<int32_t> a;
  DimArray(a, 5, 2);
  const int32_t* storage = a.Elements();
  RedimArray(a, 0);
  EXPECT_EQ(a.Size(0), 0);
  EXPECT_EQ(a.Size(1), 0);
  EXPECT_EQ(a.Dimensions(), 0);
  EXPECT_EQ(a.Elements(), storage);
  EXPECT_EQ(a.Capacity(), 16);
}

// Each push appends one element to a one-dimensional text array, and the capacity is the next
// multiple of 64 above the size, so the 64th element moves it to 128.
TEST(ValueArray, PushGrowsTextArraysIn64ElementSteps) {
  ValueArray<StrValue> a;
  DimArray(a, 1);
  a[0] = "first";
  for (int32_t push = 1; push <= 62; ++push) DimPush(a, Concat("item ", push));
  EXPECT_EQ(a.Size(0), 63);
  EXPECT_EQ(a.Capacity(), 64);
  DimPush(a, "sixty-third");
  EXPECT_EQ(a.Size(0), 64);
  EXPECT_EQ(a.Capacity(), 128);
  EXPECT_STREQ(a[0].Text(), "first");
  EXPECT_STREQ(a[62].Text(), "item 62");
  EXPECT_STREQ(a[-1].Text(), "sixty-third");

  ValueArray<StrValue> fresh;  // never sized
  // A push onto an array that was never sized makes it one-dimensional with one element.
  DimPush(fresh, "alone");
  EXPECT_EQ(fresh.Size(0), 1);
  EXPECT_EQ(fresh.Dimensions(), 1);
  EXPECT_STREQ(fresh[0].Text(), "alone");

  // A value taken from the array itself, while the storage moves.
  ValueArray<StrValue> self;
  DimArray(self, 63);
  self[5] = "copied";
  // The pushed value refers into the storage that this very push moves from 64 to 128 elements, so
  // it has to be read before the old storage goes.
  DimPush(self, self[5]);
  EXPECT_EQ(self.Capacity(), 128);
  EXPECT_STREQ(self[63].Text(), "copied");

  // A thousand pushes keep the 64-element steps all the way; cut back to a
  // hundred and pushed again, every text is where it was put.
  ValueArray<StrValue> many;
  for (int32_t push = 1; push <= 1000; ++push) {
    DimPush(many, Concat("text ", push));
    // (push & ~63) + 64 is the multiple of 64 above the size: 63 gives 64, 64 gives 128 and 1000
    // gives 1024.
    ASSERT_EQ(many.Capacity(), (push & ~63) + 64) << push;
  }
  // Cutting to 100 brings the capacity down to 128, and 700 elements then need (700 & ~63) + 64 =
  // 704.
  RedimArray(many, 100);
  EXPECT_EQ(many.Capacity(), 128);
  for (int32_t push = 101; push <= 700; ++push) DimPush(many, Concat("again ", push));
  EXPECT_EQ(many.Capacity(), 704);
  for (int32_t i = 0; i < 700; ++i) {
    ASSERT_STREQ(many[i].Text(), Concat(i < 100 ? "text " : "again ", i + 1).Text()) << i;
  }

  ValueArray<double> numbers;
  // Number arrays take pushes too, starting from an array that was never sized.
  for (int i = 0; i < 100; ++i) DimPush(numbers, i * 0.5);
  EXPECT_EQ(numbers.Size(0), 100);
  EXPECT_EQ(numbers[99], 49.5);
}

// Pushing onto a two-dimensional array ends the process with exit code 8.
TEST(ValueArrayDeath, PushOntoSeveralDimensionsIsFatal) {
  ValueArray<StrValue> grid;
  DimArray(grid, 2, 2);
  EXPECT_EXIT(DimPush(grid, "x"), testing::ExitedWithCode(8), "");
}

// The first argument is the element count and the rest are the values in order; missing values
// leave 0 and extra ones are ignored.
TEST(ValueArray, DimDataStoresItsValues) {
  ValueArray<double> a;
  DimData(a, 3, 1.5, 2, -3);
  EXPECT_EQ(a.Size(0), 3);
  EXPECT_EQ(a[0], 1.5);
  EXPECT_EQ(a[1], 2.0);
  EXPECT_EQ(a[2], -3.0);
  DimData(a, 4, 7, 8);  // fewer values than elements
  EXPECT_EQ(a[1], 8.0);
  EXPECT_EQ(a[3], 0.0);
  DimData(a, 1, 9, 10, 11);  // more values than elements
  EXPECT_EQ(a.Size(0), 1);
  EXPECT_EQ(a[0], 9.0);
  DimData(a, 0, 1);
  EXPECT_EQ(a.Size(0), 0);

  ValueArray<StrValue> words;
  DimData(words, 2, "red", "green");
  EXPECT_STREQ(words[1].Text(), "green");
}

// CopyArray gives the target the source's shape and its own copy of each text, replacing its old
// 50 elements; copying an array onto itself keeps it, and copying an empty int array gives the 8
// elements DimArray gives for size 0.
TEST(ValueArray, CopyArrayCopiesShapeAndElements) {
  ValueArray<StrValue> source;
  DimArray(source, 2, 3);
  source(1, 2) = "corner";
  source(0, 0) = "origin";
  ValueArray<StrValue> target;
  DimArray(target, 50);
  target[0] = "old";
  CopyArray(target, source);
  EXPECT_EQ(target.Size(0), 2);
  EXPECT_EQ(target.Size(1), 3);
  EXPECT_STREQ(target(1, 2).Text(), "corner");
  EXPECT_STREQ(target(0, 0).Text(), "origin");
  EXPECT_NE(target(0, 0).Text(), source(0, 0).Text());

  CopyArray(source, source);
  EXPECT_STREQ(source(1, 2).Text(), "corner");

  ValueArray<int32_t> empty, copy;
  CopyArray(copy, empty);
  EXPECT_EQ(copy.Size(0), 0);
  EXPECT_EQ(copy.Capacity(), 8);
}

TEST(ValueArray, SortArrayOrdersTexts) {
  std::mt19937 random(11);
  std::vector<std::string> expected;
  ValueArray<StrValue> a;
  // Words over four byte values, one of them above 127, with lengths 0 to 5, so there are many
  // duplicates and empty words; the default order must match std::sort on std::string.
  for (int i = 0; i < 2000; ++i) {
    std::string word;
    const int length = static_cast<int>(random() % 6);
    for (int k = 0; k < length; ++k) word += "aBz\xE9"[random() % 4];
    expected.push_back(word);
    DimPush(a, Text(word));
  }
  SortArray(a);
  std::sort(expected.begin(), expected.end());  // std::string orders unsigned bytes too
  for (int32_t i = 0; i < a.Size(0); ++i) ASSERT_STREQ(a[i].Text(), expected[static_cast<size_t>(i)].c_str()) << i;

  // A compare function returns negative, zero or positive like strcmp; swapping the arguments
  // sorts descending.
  SortArray(a, [](const StrValue& x, const StrValue& y) { return std::strcmp(y.Text(), x.Text()); });
  std::reverse(expected.begin(), expected.end());
  for (int32_t i = 0; i < a.Size(0); ++i) ASSERT_STREQ(a[i].Text(), expected[static_cast<size_t>(i)].c_str()) << i;
}

// The compare answers at random, so no order is checked, only that the result is a permutation:
// the 500 words, all distinct because 7919 and 1000 share no factor, must each come back exactly
// once.
TEST(ValueArray, SortArrayWithAnInconsistentCompareKeepsEveryText) {
  ValueArray<StrValue> a;
  std::vector<std::string> words;
  for (int i = 0; i < 500; ++i) {
    words.push_back(std::to_string(i * 7919 % 1000));
    DimPush(a, Text(words.back()));
  }
  // Static so that the capture-less lambda can reach it.
  static std::mt19937 coin(3);
  SortArray(a, [](const StrValue&, const StrValue&) { return static_cast<int>(coin() % 3) - 1; });
  std::vector<std::string> after;
  for (int32_t i = 0; i < a.Size(0); ++i) after.emplace_back(a[i].Text());
  std::sort(words.begin(), words.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, words);
}

}  // namespace
}  // namespace qbx
