// Whole-process benchmark of the frame loop: a program on the runtime that
// presents cleared frames at 60 per second and reports the frame intervals
// (600 frames) and the CPU time the idle loop takes over 10 seconds.
// Needs a display; `make bench` gives it a virtual one when there is none.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cpu_time.h"
#include "frame/app_main.h"
#include "frame/clock.h"
#include "frame/end_program.h"
#include "frame/frame_loop.h"
#include "gfx2d/renderer.h"


void AppMain() {
  const char* seconds_env = std::getenv("QBX_BENCH_IDLE_SECONDS");
  const double idle_seconds = seconds_env ? std::atof(seconds_env) : 10.0;
  qbx::ClearScreen(0);
  for (int i = 0; i < 30; ++i) qbx::ShowScreen();  // settle

  std::vector<double> intervals;
  double last = qbx::TimerMs();
  for (int i = 0; i < 600; ++i) {
    qbx::ShowScreen();
    double now = qbx::TimerMs();
    intervals.push_back(now - last);
    last = now;
  }
  double sum = 0;
  for (double d : intervals) sum += d;
  std::printf("frame interval over 600 frames: mean %.3f ms, worst %.3f ms, best %.3f ms\n",
              sum / intervals.size(), *std::max_element(intervals.begin(), intervals.end()),
              *std::min_element(intervals.begin(), intervals.end()));

  double cpu0 = qbx::bench::CpuSeconds();
  double t0 = qbx::TimerMs();
  long frames = 0;
  while (qbx::TimerMs() - t0 < idle_seconds * 1000) {
    qbx::ShowScreen();
    ++frames;
  }
  double wall = (qbx::TimerMs() - t0) / 1000;
  double cpu = qbx::bench::CpuSeconds() - cpu0;
  std::printf("idle 60 fps loop: %ld frames in %.2f s (%.2f fps), CPU %.2f s = %.1f%% of one core\n",
              frames, wall, frames / wall, cpu, 100 * cpu / wall);
  std::fflush(stdout);
  qbx::EndProgram();
}
