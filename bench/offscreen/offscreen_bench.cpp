// Full-screen pixel transfer per second: GrabSprite of the whole window
// (upright and turned a quarter, which takes the read-back path with the
// key probe) and SaveScreenshot as PNG into the temporary folder. Each
// grab ends with glFinish so the GL's work is inside the time. The runtime
// is started by this executable's own main, before the benchmarks run.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "frame/startup.h"
#include "gfx2d/orientation.h"
#include "gfx2d/pixel_transfer.h"
#include "gfx2d/primitives.h"
#include "gfx2d/renderer.h"
#include "gfx2d/sprite_slots.h"
#include "platform/platform.h"

namespace {

void DrawScene() {
  qbx::Renderer()->Reset2DState();
  qbx::ClearScreen(0x202020);
  for (int i = 0; i < 64; ++i) {
    qbx::DrawRect((i * 37) % 600, (i * 53) % 440, 40, 30, 0x10101 * (i * 4) + 0x0000FF);
  }
}

void BM_GrabSpriteFullScreen(benchmark::State& state) {
  qbx::SetOrientation(static_cast<int>(state.range(0)));
  DrawScene();
  int w = 0, h = 0;
  qbx::GetScreenSize(&w, &h);
  for (auto _ : state) {
    qbx::GrabSprite(1, 0, 0, w, h);
    glFinish();
  }
  state.counters["grabs_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  qbx::FreeSprite(1);
  qbx::SetOrientation(0);
}
BENCHMARK(BM_GrabSpriteFullScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveScreenshotPng(benchmark::State& state) {
  DrawScene();
  const std::string name = qbx::platform::TempFolder() + "qbx_bench_shot.png";
  for (auto _ : state) {
    if (!qbx::SaveScreenshot(name.c_str())) {
      state.SkipWithError("screenshot not written");
      break;
    }
  }
  state.counters["screenshots_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  std::remove(name.c_str());
}
BENCHMARK(BM_SaveScreenshotPng)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!qbx::RuntimeStart(qbx::kShowDefault, "offscreen benchmark")) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fflush(stdout);
  std::_Exit(0);
}
