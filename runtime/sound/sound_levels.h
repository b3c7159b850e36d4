// Volume and pan of a sound effect as heard: the attenuation law the sound
// commands promise, and the per-side gains that realise it on an output
// device with separate left and right gains. Pure arithmetic; no device.
#pragma once

#include <cstdint>

namespace qbx {

// Full silence, in hundredths of a decibel.
inline constexpr int32_t kSilentAttenuation = -10000;

struct SoundLevels {
  int32_t volume = 0;       // attenuation in hundredths of a dB: 0 .. -10000
  int32_t pan = 0;          // -10000 (full left) .. 10000 (full right)
  double left_gain = 1.0;   // linear amplitude factors, 0 .. 1
  double right_gain = 1.0;
};

// volume 0..1 (1 is full level) and pan -1..1 (out-of-range values clamped,
// NaN taken as 0). The volume becomes v = whole hundredths, 0..100, and the
// attenuation truncate(log10(v / 100) * 2000), or silence for v = 0. The pan
// becomes truncate(pan * 10000) and attenuates only the opposite side, by
// its value in hundredths of a decibel; both sides at 0 dB for pan 0. A side
// attenuated to -10000 or beyond is silent.
SoundLevels SoundLevelsFor(double pan, double volume);

}  // namespace qbx
