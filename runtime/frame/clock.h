// The runtime's clocks, in milliseconds as doubles. The first TimerMs call
// fixes the base (during window creation); ElapsedMs counts from the end of
// start-up; FrameTimeMs is the time between the last two ShowScreen calls.
#pragma once

namespace qbx {

// Chooses the high-resolution counter when it works, else the tick count.
void InitTimer();
double TimerMs();
double ElapsedMs();
double FrameTimeMs();
void SleepMs(double ms);

// The three time marks kept by start-up and the frame loop.
struct TimeMarks {
  double current_frame = 0;
  double previous_frame = 0;
  double startup = 0;
};
TimeMarks& Marks();
void SetAllMarks(double now);

}  // namespace qbx
