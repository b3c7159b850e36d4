// ValueArray against the standard containers on the same machine: checked
// element access in a tight loop, pushing a million texts, sorting texts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/value_array.h"

namespace {

constexpr int32_t kElements = 1 << 20;

void BM_Access_ValueArray(benchmark::State& state) {
  qbx::ValueArray<double> a;
  qbx::DimArray(a, kElements);
  for (int32_t i = 0; i < kElements; ++i) a[i] = i;
  for (auto _ : state) {
    double sum = 0;
    for (int32_t i = 0; i < kElements; ++i) sum += a[i];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_Access_ValueArray);

// Here the compiler sees the vector's size: it proves every at() in range,
// drops the check and may vectorise the loop, so this sets a checked access
// against an unchecked one. The UnseenSize pairs below hide the size, as in a
// program that sizes its arrays from data: checked against checked.
void BM_Access_VectorAt(benchmark::State& state) {
  std::vector<double> v(kElements);
  for (int32_t i = 0; i < kElements; ++i) v.at(static_cast<size_t>(i)) = i;
  for (auto _ : state) {
    double sum = 0;
    for (int32_t i = 0; i < kElements; ++i) sum += v.at(static_cast<size_t>(i));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_Access_VectorAt);

[[gnu::noinline]] double SumAt(const std::vector<double>& v) {
  double sum = 0;
  for (int32_t i = 0; i < kElements; ++i) sum += v.at(static_cast<size_t>(i));
  return sum;
}

void BM_Access_VectorAtUnseenSize(benchmark::State& state) {
  std::vector<double> v(kElements);
  std::iota(v.begin(), v.end(), 0.0);
  for (auto _ : state) benchmark::DoNotOptimize(SumAt(v));
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_Access_VectorAtUnseenSize);

// Writing every element: the check without a floating-point chain around it.
void BM_Write_ValueArray(benchmark::State& state) {
  qbx::ValueArray<int32_t> a;
  qbx::DimArray(a, kElements);
  for (auto _ : state) {
    for (int32_t i = 0; i < kElements; ++i) a[i] = i * 3;
    benchmark::DoNotOptimize(a.Elements());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_Write_ValueArray);

void BM_Write_VectorAt(benchmark::State& state) {
  std::vector<int32_t> v(kElements);
  for (auto _ : state) {
    for (int32_t i = 0; i < kElements; ++i) v.at(static_cast<size_t>(i)) = i * 3;
    benchmark::DoNotOptimize(v.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_Write_VectorAt);

[[gnu::noinline]] void WriteAt(std::vector<int32_t>& v) {
  for (int32_t i = 0; i < kElements; ++i) v.at(static_cast<size_t>(i)) = i * 3;
}

void BM_Write_VectorAtUnseenSize(benchmark::State& state) {
  std::vector<int32_t> v(kElements);
  for (auto _ : state) {
    WriteAt(v);
    benchmark::DoNotOptimize(v.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_Write_VectorAtUnseenSize);

constexpr int kPushes = 1000000;

// Pushing a million copies of one text. A StrValue always has a buffer of
// its own, while std::string keeps up to 15 bytes inside itself: with the
// short text only our side allocates, with the long one both do, which
// leaves the arrays' own work to compare.
constexpr const char* kShortText = "a pushed text";
constexpr const char* kLongText = "a pushed text of some thirty bytes";

void BM_DimPush_Texts(benchmark::State& state, const char* content) {
  const qbx::StrValue text(content);
  for (auto _ : state) {
    qbx::ValueArray<qbx::StrValue> a;
    for (int i = 0; i < kPushes; ++i) qbx::DimPush(a, text);
    benchmark::DoNotOptimize(a.Elements());
  }
}
BENCHMARK_CAPTURE(BM_DimPush_Texts, short, kShortText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DimPush_Texts, long, kLongText)->Unit(benchmark::kMillisecond);

void BM_PushBack_StdStrings(benchmark::State& state, const char* content) {
  const std::string text(content);
  for (auto _ : state) {
    std::vector<std::string> v;
    for (int i = 0; i < kPushes; ++i) v.push_back(text);
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK_CAPTURE(BM_PushBack_StdStrings, short, kShortText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PushBack_StdStrings, long, kLongText)->Unit(benchmark::kMillisecond);

constexpr int kSorted = 100000;

std::vector<std::string> Words() {
  std::mt19937 random(5);
  std::vector<std::string> words;
  for (int i = 0; i < kSorted; ++i) {
    std::string word;
    const int length = 4 + static_cast<int>(random() % 12);
    for (int k = 0; k < length; ++k) word += static_cast<char>('a' + random() % 26);
    words.push_back(word);
  }
  return words;
}

void BM_SortArray_Texts(benchmark::State& state) {
  const std::vector<std::string> words = Words();
  qbx::ValueArray<qbx::StrValue> a;
  for (auto _ : state) {
    state.PauseTiming();
    qbx::DimArray(a, kSorted);
    for (int32_t i = 0; i < kSorted; ++i) a[i] = words[static_cast<size_t>(i)].c_str();
    state.ResumeTiming();
    qbx::SortArray(a);
  }
}
BENCHMARK(BM_SortArray_Texts)->Unit(benchmark::kMillisecond);

void BM_StdSort_Strings(benchmark::State& state) {
  const std::vector<std::string> words = Words();
  std::vector<std::string> v;
  for (auto _ : state) {
    state.PauseTiming();
    v = words;
    state.ResumeTiming();
    std::sort(v.begin(), v.end());
  }
}
BENCHMARK(BM_StdSort_Strings)->Unit(benchmark::kMillisecond);

}  // namespace
