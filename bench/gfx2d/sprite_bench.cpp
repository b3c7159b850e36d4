// How many 32 x 32 DrawSprite calls fit in one frame at 60 frames per
// second: batches of sprites drawn into the back buffer of the runtime's
// window and finished with glFinish, so the time includes the rasteriser's
// work (Mesa llvmpipe under Xvfb in CI). The runtime is started by this
// executable's own main, before the benchmarks run.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frame/startup.h"
#include "gfx2d/renderer.h"
#include "gfx2d/sprite_draw.h"
#include "gfx2d/sprite_slots.h"

namespace {

constexpr int kBatch = 1000;

void BM_DrawSprite32(benchmark::State& state) {
  // A keyed ring on an opaque square, so the alpha test has work to do.
  qbx::ValueArray<int32_t> pixels;
  qbx::DimArray(pixels, 32 * 32);
  for (int i = 0; i < 32 * 32; ++i) {
    const int x = i % 32 - 16, y = i / 32 - 16;
    pixels[i] = (x * x + y * y > 200) ? 0 : static_cast<int32_t>(0xFF2080E0u);
  }
  if (!qbx::ArrayToSprite(pixels, 1, 32, 32)) {
    state.SkipWithError("no sprite");
    return;
  }
  qbx::Renderer()->Reset2DState();
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) qbx::DrawSprite(1, (i * 37) % 600, (i * 53) % 440);
    glFinish();
  }
  state.counters["sprites_per_60fps_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBatch / 60.0,
                         benchmark::Counter::kIsRate);
  qbx::FreeSprite(1);
}
BENCHMARK(BM_DrawSprite32)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!qbx::RuntimeStart(qbx::kShowDefault, "sprite benchmark")) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fflush(stdout);
  std::_Exit(0);
}
