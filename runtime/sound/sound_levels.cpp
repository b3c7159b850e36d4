// Volume and pan law (see sound_levels.h).
#include "sound/sound_levels.h"

#include <algorithm>
#include <cmath>

namespace qbx {
namespace {

double GainOf(int32_t attenuation) {
  if (attenuation <= kSilentAttenuation) return 0.0;
  return std::pow(10.0, attenuation / 2000.0);
}

}  // namespace

SoundLevels SoundLevelsFor(double pan, double volume) {
  SoundLevels levels;
  if (std::isnan(pan)) pan = 0.0;
  if (std::isnan(volume)) volume = 0.0;
  levels.pan = static_cast<int32_t>(std::clamp(pan, -1.0, 1.0) * 10000.0);
  const int32_t v = static_cast<int32_t>(std::clamp(volume * 100.0, 0.0, 100.0));
  levels.volume = v >= 1 ? static_cast<int32_t>(std::log10(v / 100.0) * 2000.0) : kSilentAttenuation;
  // A positive pan takes the left side down, a negative one the right.
  const int32_t left = levels.volume - std::max(levels.pan, 0);
  const int32_t right = levels.volume + std::min(levels.pan, 0);
  levels.left_gain = GainOf(left);
  levels.right_gain = GainOf(right);
  return levels;
}

}  // namespace qbx
