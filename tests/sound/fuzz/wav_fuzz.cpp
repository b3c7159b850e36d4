// libFuzzer target for the WAV reader. Whatever it accepts must be something
// the output device can take: one or two channels, 8 or 16 bits, a rate in
// range and whole frames that were inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sound/sound_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qbx::SoundData sound;
  if (qbx::ReadWav(data, size, &sound) != qbx::WavResult::kPcm) return 0;
  const size_t frame = static_cast<size_t>(sound.channels) * (sound.bits / 8);
  const bool sane = (sound.channels == 1 || sound.channels == 2) &&
                    (sound.bits == 8 || sound.bits == 16) && sound.rate >= qbx::kMinSoundRate &&
                    sound.rate <= qbx::kMaxSoundRate && !sound.samples.empty() &&
                    sound.samples.size() % frame == 0 && sound.samples.size() <= size;
  if (!sane) std::abort();
  return 0;
}
