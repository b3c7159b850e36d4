// Frame-slot wait and command-line rules, on a simulated clock.
#include <gtest/gtest.h>

#include <vector>

#include "frame/frame_slot.h"
#include "frame/settings.h"

namespace qbx {
namespace {

// A clock that moves only when the loop sleeps or polls.
struct SimClock : FrameSlotHooks {
  double t = 0;
  double poll_cost = 0.25;  // each poll of the clock takes a little time
  int pumps = 0;
  int pump_limit = -1;  // pump reports the end after this many calls
  std::vector<int> sleeps;
  bool Pump() override {
    ++pumps;
    return pump_limit < 0 || pumps <= pump_limit;
  }
  double Now() override {
    double now = t;
    t += poll_cost;
    return now;
  }
  void Sleep(int ms) override {
    sleeps.push_back(ms);
    t += ms;
  }
};

constexpr double kP = 1000.0 / 60;

TEST(FrameSlot, LateFramesCatchUpOrRestart) {
  struct Case {
    double late;
    double expected_next_offset;  // from the old next frame time N
    bool from_now;
  } cases[] = {
      {13, kP, false},      // late by less than a period: no gap
      {20, 2 * kP, false},  // late by more than one period: skip a slot
      {40, kP, true},       // late by more than two: restart from now
  };
  for (const Case& c : cases) {
    SimClock clock;
    const double n = 1000;
    clock.t = n + c.late;
    double next = n;
    ASSERT_EQ(FrameSlotWait(kP, &next, clock), 1);
    EXPECT_TRUE(clock.sleeps.empty()) << "late " << c.late;
    double expected = c.from_now ? n + c.late + kP : n + c.expected_next_offset;
    EXPECT_DOUBLE_EQ(next, expected) << "late " << c.late;
  }
}

TEST(FrameSlot, EarlyFrameSleepsThenPollsTheLastMilliseconds) {
  SimClock clock;
  clock.t = 1000;
  double next = 1016;
  ASSERT_EQ(FrameSlotWait(kP, &next, clock), 1);
  // 16 ms remain: one sleep of 13 ms (woken 3 ms early), then polling.
  ASSERT_EQ(clock.sleeps.size(), 1u);
  EXPECT_EQ(clock.sleeps[0], 13);
  EXPECT_GE(clock.t, 1015.0);   // never released before the last 1 ms
  EXPECT_LT(clock.t, 1016.5);
  EXPECT_DOUBLE_EQ(next, 1016 + kP);
}

TEST(FrameSlot, NoSleepWhenSevenOrFewerMillisecondsRemain) {
  SimClock clock;
  clock.t = 1000;
  double next = 1007;
  ASSERT_EQ(FrameSlotWait(kP, &next, clock), 1);
  EXPECT_TRUE(clock.sleeps.empty());
  EXPECT_GT(clock.pumps, 1);  // busy-polled with messages pumped
}

// A clock whose message queue can be waited on: a wait ends at the next
// message's arrival or after the time asked for.
struct WaitingClock : SimClock {
  std::vector<double> arrivals;  // times at which a message comes in
  std::vector<double> waits;
  void WaitForMessages(double ms) override {
    waits.push_back(ms);
    double until = t + ms;
    for (double a : arrivals) {
      if (a > t && a < until) until = a;
    }
    t = until;
  }
};

TEST(FrameSlot, LastMillisecondsWaitForMessagesInsteadOfPolling) {
  struct Case {
    double remaining;
    std::vector<double> arrivals;  // after the start
  } cases[] = {{16, {}}, {5, {}}, {16, {14.2, 14.5}}, {2.5, {}}};
  for (const Case& c : cases) {
    WaitingClock clock;
    clock.t = 1000;
    for (double a : c.arrivals) clock.arrivals.push_back(1000 + a);
    double next = 1000 + c.remaining;
    ASSERT_EQ(FrameSlotWait(kP, &next, clock), 1);
    // Released in the last millisecond before the slot, never after it.
    EXPECT_GE(clock.t, 1000 + c.remaining - 1.25) << c.remaining;
    EXPECT_LE(clock.t, 1000 + c.remaining + 0.25) << c.remaining;
    // Every wait stops by the last millisecond; the loop pumps once per
    // wait and per message, not in a spin.
    for (double w : clock.waits) EXPECT_LE(w, c.remaining - 1) << c.remaining;
    EXPECT_LE(clock.pumps, 3 + static_cast<int>(c.arrivals.size()) * 2) << c.remaining;
    EXPECT_FALSE(clock.waits.empty()) << c.remaining;
    EXPECT_DOUBLE_EQ(next, 1000 + c.remaining + kP);
  }
}

TEST(FrameSlot, PumpEndStopsTheWaitAndZeroPeriodDoesNotAdvance) {
  SimClock ended;
  ended.pump_limit = 0;
  double next = 5000;
  EXPECT_EQ(FrameSlotWait(kP, &next, ended), 0);
  EXPECT_DOUBLE_EQ(next, 5000);

  SimClock clock;
  clock.t = 100;
  next = 50;
  EXPECT_EQ(FrameSlotWait(0, &next, clock), 1);
  EXPECT_DOUBLE_EQ(next, 50);
}

TEST(FrameSlot, LimitFpsPeriods) {
  EXPECT_DOUBLE_EQ(FramePeriodFor(60), 1000.0 / 60);
  EXPECT_DOUBLE_EQ(FramePeriodFor(0), 2.0);
  EXPECT_DOUBLE_EQ(FramePeriodFor(-5), 2.0);
  // LimitFps truncates its number argument first.
  EXPECT_DOUBLE_EQ(FramePeriodFor(static_cast<int>(59.9)), 1000.0 / 59);
  // Full screen re-derives the rate from the period: 1000/(1000/60) is just
  // below 60.
  EXPECT_EQ(static_cast<int>(1000.0 / FramePeriodFor(60)), 59);
}

TEST(CommandLine, StoredWholeAndArgumentsSkipTheProgramName) {
  struct Case {
    std::vector<const char*> argv;
    const char* stored;
    const char* args;
  } cases[] = {
      {{"/opt/game/zandrel"}, "/opt/game/zandrel", ""},
      {{"/opt/my games/zandrel", "-x"}, "\"/opt/my games/zandrel\" -x", "-x"},
      {{"zandrel", "level one.mil", "b"}, "zandrel \"level one.mil\" b", "\"level one.mil\" b"},
      {{"zandrel", ""}, "zandrel \"\"", "\"\""},
  };
  for (const Case& c : cases) {
    StoreCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(CommandLine(), c.stored);
    EXPECT_EQ(ArgumentText(), c.args);
  }
  EXPECT_EQ(SkipProgramName("\"a b\"\t\t  -y z"), "-y z");
  EXPECT_EQ(SkipProgramName("\"unterminated"), "");
}

}  // namespace
}  // namespace qbx
