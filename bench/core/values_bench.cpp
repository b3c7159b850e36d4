// StrValue and number text against std::string and snprintf on the same
// machine: byte appends, mixed concatenation and number-to-text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/str_value.h"

namespace {

// Each iteration of the append benchmarks builds a text of this many bytes, one at a time.
constexpr int kBytes = 1000000;

void BM_AppendByte_StrValue(benchmark::State& state) {
  // The text is created inside the loop, so every iteration measures growth from empty.
  for (auto _ : state) {
    qbx::StrValue text;
    // i & 15 cycles the byte through 16 letters, from 'a' to 'p'.
    for (int i = 0; i < kBytes; ++i) text.AppendChar(static_cast<char>('a' + (i & 15)));
    benchmark::DoNotOptimize(text.Text());
  }
}
BENCHMARK(BM_AppendByte_StrValue)->Unit(benchmark::kMillisecond);

void BM_AppendByte_StdString(benchmark::State& state) {
  for (auto _ : state) {
    std::string text;
    for (int i = 0; i < kBytes; ++i) text.push_back(static_cast<char>('a' + (i & 15)));
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_AppendByte_StdString)->Unit(benchmark::kMillisecond);

// "player: 1234 / 0.75" style lines: text, an int and a real.
void BM_Concat_StrValue(benchmark::State& state) {
  // The name is built once, outside the timed loop, so only the concatenation is measured.
  const qbx::StrValue name("player");
  int score = 0;
  for (auto _ : state) {
    // The chain adds a C string, an int and a double to a StrValue. For score 3 this gives
    // "player: 3 / 0.75".
    const qbx::StrValue line = name + ": " + score + " / " + (score * 0.25);
    benchmark::DoNotOptimize(line.Text());
    // score changes every iteration, so each line formats different numbers.
    ++score;
  }
}
BENCHMARK(BM_Concat_StrValue);

void BM_Concat_StdString(benchmark::State& state) {
  const std::string name("player");
  int score = 0;
  for (auto _ : state) {
    char real[32];
    // "%.10g" writes at most ten significant digits, which fits in 32 bytes with the sign and
    // exponent.
    std::snprintf(real, sizeof real, "%.10g", score * 0.25);
    const std::string line = name + ": " + std::to_string(score) + " / " + real;
    benchmark::DoNotOptimize(line.data());
    ++score;
  }
}
BENCHMARK(BM_Concat_StdString);

void BM_RealText_StrValue(benchmark::State& state) {
  double value = 0.1;
  for (auto _ : state) {
    const qbx::StrValue text(value);
    benchmark::DoNotOptimize(text.Text());
    // Stepping by 1.37 gives 0.1, 1.47, 2.84 and so on, so each iteration converts a different
    // value with fractional digits.
    value += 1.37;
  }
}
BENCHMARK(BM_RealText_StrValue);

void BM_RealText_Snprintf(benchmark::State& state) {
  double value = 0.1;
  for (auto _ : state) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    benchmark::DoNotOptimize(text);
    value += 1.37;
  }
}
BENCHMARK(BM_RealText_Snprintf);

}  // namespace
