// Runtime status, the fatal hand-over and the math helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "core/math.h"
#include "core/status.h"

namespace qbx {
namespace {

TEST(RuntimeStatus, StartsAsSuccess) {
  // The threadsafe style runs the check in a newly started copy of the test binary, so the status
  // seen there is the one the program starts with, untouched by tests that ran earlier in this
  // process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process
  EXPECT_EXIT(std::exit(StatusText() == "0000 success" && Status().line == 0 ? 0 : 1),
              testing::ExitedWithCode(0), "");
}

// Codes without a text of their own (4, 8, 21, 12345) all read "unknown error"; the number is
// padded to four digits, and 12345 shows that wider codes are printed in full.
TEST(RuntimeStatus, TextsForEveryCode) {
  const struct {
    uint32_t code;
    const char* text;
  } cases[] = {{0, "0000 success"},     {3, "0003 no such file"},   {7, "0007 out of memory"},
               {8, "0008 unknown error"}, {9, "0009 out of bounds"}, {20, "0020 out of data"},
               {21, "0021 unknown error"}, {4, "0004 unknown error"}, {12345, "12345 unknown error"}};
  for (const auto& c : cases) {
    SetStatus(c.code);
    EXPECT_STREQ(StatusText().Text(), c.text);
  }
  ClearStatus();
}

TEST(RuntimeStatus, SettingACodeTakesTheLineMarker) {
  SetLineMarker(120, 7);
  // SetStatus copies the current line marker into the status line, and that copy does not follow
  // later changes to the marker.
  SetStatus(3);
  EXPECT_EQ(Status().line, 120);
  EXPECT_EQ(LineMarker(), 120);
  EXPECT_EQ(SecondMarker(), 7);
  SetLineMarker(200, 0);
  ClearStatus();
  EXPECT_EQ(Status().code, 0u);
  EXPECT_EQ(Status().line, 120);  // clearing leaves the line alone
  SetLineMarker(0, 0);
}

int g_handler_calls = 0;

// The handler itself calls FatalEnd, and that nested call has to return instead of handing over
// again, so the handler runs once and the status ends up holding the nested code.
TEST(RuntimeStatus, FatalEndHandsOverOnceAndReturnsOnReentry) {
  g_handler_calls = 0;
  SetFatalHandler([] {
    ++g_handler_calls;
    FatalEnd(kStatusAssertion);  // a failure while the program ends
  });
  FatalEnd(kStatusOutOfBounds);
  EXPECT_EQ(g_handler_calls, 1);
  EXPECT_EQ(Status().code, kStatusAssertion);
  FatalEnd(kStatusNoSuchFile);  // the end is over, so it hands over again
  EXPECT_EQ(g_handler_calls, 2);
  SetFatalHandler(nullptr);
  ClearStatus();
}

TEST(RuntimeStatus, FatalEndWithoutHandlerEndsTheProcess) {
  // With no handler the process exits with the status code itself as its exit code and writes
  // "status 20" to stderr.
  EXPECT_EXIT(FatalEnd(kStatusOutOfData), testing::ExitedWithCode(20), "status 20");
}

TEST(Math, DegreesAndGuards) {
  EXPECT_EQ(Sine(90), 1.0);
  EXPECT_EQ(Cosine(180), -1.0);
  EXPECT_NEAR(Sine(30), 0.5, 1e-15);
  EXPECT_NEAR(Tangent(45), 1.0, 1e-15);
  EXPECT_DOUBLE_EQ(ArcTangent(1, 1), 45.0);
  // The result follows the signs of both arguments as atan2 does, with the first argument as the y
  // side: (1, -1) lies in the second quadrant, at 135 degrees.
  EXPECT_DOUBLE_EQ(ArcTangent(1, -1), 135.0);
  EXPECT_DOUBLE_EQ(ArcSine(0.5), 30.0);
  EXPECT_DOUBLE_EQ(ArcCosine(0.5), 60.0);
  // Arguments outside [-1, 1] are clamped to the nearest end rather than giving NaN: 1.5 yields 90
  // and -2.0 yields 180.
  EXPECT_EQ(ArcSine(1.5), 90.0);
  EXPECT_EQ(ArcSine(-1.0), -90.0);
  EXPECT_EQ(ArcCosine(-2.0), 180.0);
  EXPECT_EQ(ArcCosine(1.0), 0.0);
  EXPECT_TRUE(std::isnan(SquareRoot(-1)));
  EXPECT_EQ(SquareRoot(2.25), 1.5);
  EXPECT_DOUBLE_EQ(Logarithm(std::exp(2.0)), 2.0);
  EXPECT_EQ(Power(2, 10), 1024.0);
}

TEST(Math, Remainders) {
  const struct {
    int32_t a, b, r;
  } cases[] = {{-7, 3, -1}, {7, 3, 1}, {7, -3, 1}, {7, 0, 0}, {INT_MIN, -1, 0}, {INT_MIN, 3, -2}};
  for (const auto& c : cases) EXPECT_EQ(IntRemainder(c.a, c.b), c.r) << c.a << " % " << c.b;
  // RealRemainder follows the same rules: 0 for a zero divisor and the dividend's sign, so -5.5 by
  // 2 leaves -1.5.
  EXPECT_EQ(RealRemainder(5.5, 0), 0.0);
  EXPECT_EQ(RealRemainder(5.5, 2), 1.5);
  EXPECT_EQ(RealRemainder(-5.5, 2), -1.5);
}

}  // namespace
}  // namespace qbx
