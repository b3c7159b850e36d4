// Inline data tables: reading into each target kind and reading past the end.
#include "core/data_table.h"

#include <gtest/gtest.h>

#include "core/status.h"

namespace qbx {
namespace {

TEST(DataTable, ReadsItemsIntoEveryTargetKind) {
  static constexpr DataItem kItems[] = {1.5, "2.75x", -3.9, "hello", 7, 0.1, 1e10, "  12abc"};
  DataTable table(kItems);
  RestoreData(table);
  int32_t whole = 0;
  double real = 0;
  StrValue text;
  ReadData(whole);
  EXPECT_EQ(whole, 1);
  ReadData(real);
  EXPECT_EQ(real, 2.75);
  ReadData(whole);
  EXPECT_EQ(whole, -3);  // toward zero
  ReadData(text);
  EXPECT_STREQ(text.Text(), "hello");
  ReadData(text);
  EXPECT_STREQ(text.Text(), "7");
  ReadData(text);
  EXPECT_STREQ(text.Text(), "0.1");
  ReadData(whole);
  EXPECT_EQ(whole, 2147483647);  // held within the int range
  ReadData(whole);
  EXPECT_EQ(whole, 12);

  RestoreData(table);
  ReadData(real);
  EXPECT_EQ(real, 1.5);
}

TEST(DataTable, ReadingPastTheEndIsOutOfData) {
  static constexpr DataItem kItems[] = {1, 2, 3};
  DataTable table(kItems);
  RestoreData(table);
  double real = 0;
  for (int i = 0; i < 3; ++i) ReadData(real);
  EXPECT_EQ(real, 3);
  EXPECT_EXIT(ReadData(real), testing::ExitedWithCode(20), "status 20");

  // When the end is already in progress the read returns, target untouched.
  SetFatalHandler([] {});
  StrValue text("kept");
  int32_t whole = 5;
  ReadData(text);
  ReadData(whole);
  EXPECT_STREQ(text.Text(), "kept");
  EXPECT_EQ(whole, 5);
  EXPECT_EQ(Status().code, kStatusOutOfData);
  SetFatalHandler(nullptr);
  ClearStatus();
}

TEST(DataTable, ReadingWithoutATableIsOutOfData) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, no table chosen
  double real = 0;
  EXPECT_EXIT(ReadData(real), testing::ExitedWithCode(20), "status 20");
}

}  // namespace
}  // namespace qbx
