// Hearing what the runtime plays, without a sound card: OpenAL Soft's wave
// backend writes its mix to a file named in a configuration file (given by
// ALSOFT_CONF). The mix is 32-bit float stereo at 22050 Hz without dither or
// limiter, so silence is exactly 0 and levels can be measured to a hundredth
// of a decibel. The library reads its configuration once per process, so a
// process has one output file, which every device opened rewrites.
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "child_process.h"

namespace qbx::test {

inline constexpr int kCaptureRate = 22050;

// The configuration text that sends the mix to out_path.
inline std::string WaveOutputConfig(const std::string& out_path) {
  return "[general]\n"
         "drivers = wave\n"
         "channels = stereo\n"
         "sample-type = float32\n"
         "frequency = 22050\n"
         "period_size = 256\n"
         "periods = 4\n"
         "stereo-mode = speakers\n"
         "hrtf = false\n"
         "output-limiter = false\n"
         "dither = false\n"
         "[wave]\n"
         "file = " + out_path + "\n";
}

struct Capture {
  int rate = 0;
  int channels = 0;
  std::vector<float> left, right;
  size_t frames() const { return left.size(); }
  double Seconds(size_t frames) const { return static_cast<double>(frames) / rate; }
};

// Reads the mix once the device is closed (the backend writes the sizes
// into the header when it stops).
inline Capture ReadCapture(const std::string& path) {
  Capture c;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return c;
  c.rate = info.samplerate;
  c.channels = info.channels;
  std::vector<float> all(static_cast<size_t>(info.frames * info.channels));
  const sf_count_t got = sf_readf_float(f, all.data(), info.frames);
  sf_close(f);
  for (sf_count_t i = 0; i < got && info.channels == 2; ++i) {
    c.left.push_back(all[2 * i]);
    c.right.push_back(all[2 * i + 1]);
  }
  return c;
}

// A stretch of sound: frames [begin, end) where either side is not silent,
// with gaps shorter than min_gap seconds bridged (a tone crosses zero).
struct Burst {
  size_t begin = 0, end = 0;
};

inline std::vector<Burst> Bursts(const Capture& c, double min_gap = 0.04) {
  std::vector<Burst> out;
  const size_t gap = static_cast<size_t>(min_gap * c.rate);
  for (size_t i = 0; i < c.frames(); ++i) {
    if (std::fabs(c.left[i]) <= 1e-7f && std::fabs(c.right[i]) <= 1e-7f) continue;
    if (!out.empty() && i - out.back().end <= gap) {
      out.back().end = i + 1;
    } else {
      out.push_back({i, i + 1});
    }
  }
  return out;
}

// RMS level in dB of full scale over [begin, end); -1000 for exact silence.
inline double LevelDb(const std::vector<float>& side, size_t begin, size_t end) {
  double sum = 0;
  for (size_t i = begin; i < end && i < side.size(); ++i) sum += double(side[i]) * side[i];
  if (sum == 0 || end <= begin) return -1000;
  return 10 * std::log10(sum / static_cast<double>(end - begin));
}

// The middle of a burst, away from where voices start and stop.
inline Burst Middle(const Burst& b, double keep = 0.6) {
  const size_t len = b.end - b.begin;
  const size_t cut = static_cast<size_t>(len * (1 - keep) / 2);
  return {b.begin + cut, b.end - cut};
}

// Zero crossings per second on one side, for comparing pitches.
inline double CrossingsPerSecond(const Capture& c, const std::vector<float>& side, const Burst& b) {
  int crossings = 0;
  for (size_t i = b.begin + 1; i < b.end; ++i) {
    if ((side[i - 1] < 0) != (side[i] < 0)) ++crossings;
  }
  return crossings / c.Seconds(b.end - b.begin);
}

// The level of a full-scale-fraction sine tone, in dB of full scale.
inline double SineDb(double amplitude) { return 20 * std::log10(amplitude / std::sqrt(2.0)); }

}  // namespace qbx::test
