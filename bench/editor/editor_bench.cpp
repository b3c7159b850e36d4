// Whole-process benchmark of the editor: time from process start to the
// first presented frame, CPU use while idle at 60 frames per second, and the
// frame time with a 100-row x 1000-column level where every cell holds a
// tile (the whole grid is drawn every frame, without culling).
// Needs a display; `make bench` gives it a virtual one when there is none.
// Has its own process entry so that --help answers before any window opens.
#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor.h"
#include "cpu_time.h"
#include "frame/app_main.h"
#include "frame/clock.h"
#include "frame/end_program.h"
#include "frame/frame_loop.h"
#include "frame/startup.h"
#include "level.h"

namespace {
const auto g_process_start = std::chrono::steady_clock::now();

constexpr char kHelp[] =
    "usage: bench_editor\n"
    "Runs the Zandrel editor and prints three figures: the time from process\n"
    "start to the first presented frame, the CPU used while the demo level sits\n"
    "idle at 60 frames per second (for QBX_BENCH_IDLE_SECONDS, default 10), and\n"
    "the time to draw a 100 x 1000 level with a tile in every cell.\n"
    "Needs a display: without one, run it through tests/with-xvfb (make bench\n"
    "does).\n";

}  // namespace

void AppMain() {
  zandrel::StartEditor();
  zandrel::EditorFrame();
  qbx::ShowScreen();
  const double first = std::chrono::duration<double, std::milli>(
                           std::chrono::steady_clock::now() - g_process_start).count();
  std::printf("process start to first presented frame: %.1f ms\n", first);

  const char* seconds_env = std::getenv("QBX_BENCH_IDLE_SECONDS");
  const double idle_ms = (seconds_env ? std::atof(seconds_env) : 10.0) * 1000;
  double cpu0 = qbx::bench::CpuSeconds(), t0 = qbx::TimerMs();
  long frames = 0;
  while (qbx::TimerMs() - t0 < idle_ms) {
    zandrel::EditorFrame();
    qbx::ShowScreen();
    ++frames;
  }
  double wall = (qbx::TimerMs() - t0) / 1000;
  std::printf("idle editor (demo level): %ld frames in %.2f s, CPU %.1f%% of one core\n", frames,
              wall, 100 * (qbx::bench::CpuSeconds() - cpu0) / wall);

  // Every cell of a 100 x 1000 grid holds a tile.
  zandrel::Level& level = zandrel::CurrentLevel();
  level.width = 1000;
  level.height = 99;
  const std::string codes = "1234567CPTb";
  for (int r = 0; r < 100; ++r) {
    std::string row(1000, '1');
    for (int c = 0; c < 1000; ++c) row[c] = codes[(r + c) % codes.size()];
    level.rows[r] = row.c_str();
  }
  qbx::LimitFps(0);  // no frame pacing: measure the work itself
  const int kFrames = 60;
  double draw_ms = 0;
  for (int i = 0; i < kFrames; ++i) {
    double a = qbx::TimerMs();
    zandrel::EditorFrame();
    glFinish();
    draw_ms += qbx::TimerMs() - a;
    qbx::ShowScreen();
  }
  std::printf("100 x 1000 level: %.1f ms per frame to draw (%.1f fps; 60 fps needs 16.7 ms)\n",
              draw_ms / kFrames, 1000.0 / (draw_ms / kFrames));
  std::fflush(stdout);
  qbx::EndProgram();
}

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string arg = argv[1];
    if (argc == 2 && (arg == "--help" || arg == "-h")) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    std::fprintf(stderr, "bench_editor: takes no arguments\n%s", kHelp);
    return 2;
  }
  qbx::RunApplication(argc, argv, AppMain);
}
