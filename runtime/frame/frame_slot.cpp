// Frame-slot wait (see frame_slot.h). Sleeps only while more than 7 ms
// remain and wakes 3 ms early; the last 1 to 3 ms keep taking messages as
// they come, waiting for them rather than polling, so input stays responsive
// without overshooting the slot or spinning.
#include "frame/frame_slot.h"

namespace qbx {

double FramePeriodFor(int rate) { return rate > 0 ? 1000.0 / rate : 2.0; }

int FrameSlotWait(double period, double* next_frame_time, FrameSlotHooks& hooks) {
  double now = 0;
  for (;;) {
    if (!hooks.Pump()) return 0;
    now = hooks.Now();
    double remaining = *next_frame_time - now;
    if (remaining > 7) {
      hooks.Sleep(static_cast<int>(remaining - 3));
      remaining -= 3;
      if (remaining > 1) continue;
      now += remaining;
    } else if (remaining > 1) {
      hooks.WaitForMessages(remaining - 1);
      continue;
    }
    break;
  }
  if (period <= 0) return 1;
  *next_frame_time += period;
  if (now > *next_frame_time) *next_frame_time += period;
  if (now > *next_frame_time) *next_frame_time = now + period;
  return 1;
}

}  // namespace qbx
