// The frame-slot wait: holds each presented frame to the frame period.
//
// Kept apart from the window and the real clock so that its catch-up rules
// can be exercised with a simulated clock.
#pragma once

namespace qbx {

struct FrameSlotHooks {
  virtual ~FrameSlotHooks() = default;
  virtual bool Pump() = 0;  // false when the message pump reports the end
  virtual double Now() = 0;
  virtual void Sleep(int ms) = 0;
  // Waits up to ms milliseconds for a message to arrive (returning early
  // when one does). Without a way to wait, the loop polls.
  virtual void WaitForMessages(double ms) { (void)ms; }
};

// Frame period from a frame rate: 1000 / rate, or 2 ms for no positive rate.
double FramePeriodFor(int rate);

// Waits for the frame slot starting at next_frame_time and moves
// next_frame_time on by the period. Returns 0 when Pump reports the end.
int FrameSlotWait(double period, double* next_frame_time, FrameSlotHooks& hooks);

}  // namespace qbx
