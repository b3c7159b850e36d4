// Clocks on the platform's counter (see clock.h).
#include "frame/clock.h"

#include <cstdint>

#include "platform/platform.h"

namespace qbx {
namespace {
int g_high_resolution = 0;
double g_frequency = 0;
double g_base = 0;
TimeMarks g_marks;
}  // namespace

void InitTimer() {
  g_high_resolution = 0;
  uint64_t freq = platform::CounterFrequency();
  if (static_cast<int64_t>(freq) > 0) {
    g_frequency = static_cast<double>(freq);
    g_high_resolution = 1;
  }
}

double TimerMs() {
  if (g_high_resolution) {
    // Scale in integers first, as the precision of the counter is the point.
    double value = static_cast<double>(platform::CounterValue() * 1000ull) / g_frequency;
    if (g_base == 0) {
      g_base = value;
      return 0;
    }
    return value - g_base;
  }
  double ticks = platform::TickCount();
  if (g_base == 0) g_base = ticks;
  return ticks - g_base;
}

double ElapsedMs() { return TimerMs() - g_marks.startup; }

double FrameTimeMs() {
  double d = g_marks.current_frame - g_marks.previous_frame;
  return d <= 0 ? 1 : d;
}

void SleepMs(double ms) { platform::SleepMs(static_cast<int>(ms)); }

TimeMarks& Marks() { return g_marks; }

void SetAllMarks(double now) { g_marks = TimeMarks{now, now, now}; }

}  // namespace qbx
