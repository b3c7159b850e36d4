// Console line reading from standard input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "child_process.h"
#include "frame/debug.h"

namespace qbx {
namespace {

TEST(Console, ReadsLinesInPiecesOfAtMost4094Bytes) {
  test::TempDir tmp;
  std::string long_line(5000, 'x');
  test::WriteFile(tmp.File("in.txt"), "hello\n" + long_line + "\nlast");
  // Standard input is reopened on the file, so ConsoleReadLine reads these bytes; the final "last"
  // has no newline and still comes back as a line.
  ASSERT_NE(std::freopen(tmp.File("in.txt").c_str(), "r", stdin), nullptr);
  EXPECT_STREQ(ConsoleReadLine().Text(), "hello");
  // The 5000-byte line is split, not cut short: 4094 bytes first, then the remaining 906.
  EXPECT_EQ(ConsoleReadLine().Length(), 4094u);
  EXPECT_EQ(ConsoleReadLine().Length(), 5000u - 4094u);
  EXPECT_STREQ(ConsoleReadLine().Text(), "last");
  EXPECT_TRUE(ConsoleReadLine().IsEmpty());  // end of input
}

}  // namespace
}  // namespace qbx
