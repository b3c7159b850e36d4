// Sound slots and the sound commands (see sound.h). A slot holds one clip of
// sample data on the device and up to four copies of it; each copy
// remembers the voice of its last play, which is how the commands ask
// whether it still plays and stop it.
#include <array>
#include <memory>

#include "core/status.h"
#include "platform/platform.h"
#include "sound/sound.h"
#include "sound/sound_data.h"
#include "sound/sound_levels.h"

namespace qbx {
namespace {

struct SoundSlot {
  int32_t copies = 0;  // 0 while the slot is empty
  int32_t last = 0;    // the copy played last
  uint32_t clip = 0;
  std::array<uint64_t, kMaxSoundCopies> voices{};
};

std::unique_ptr<std::array<SoundSlot, kSoundSlotCount>> g_slots;

bool InTable(int32_t slot) { return slot >= 0 && slot < kSoundSlotCount; }

// The slot of a channel handle; status 7 and null when beyond the table.
SoundSlot* SlotOfChannel(int32_t channel) {
  const int32_t slot = channel / 256;
  if (!InTable(slot)) {
    SetStatus(kStatusOutOfMemory);
    return nullptr;
  }
  return g_slots ? &(*g_slots)[slot] : nullptr;
}

bool CopyPlaying(const SoundSlot& s, int32_t copy) {
  return platform::AudioVoicePlaying(s.voices[copy]);
}

bool StopCopy(SoundSlot& s, int32_t copy) { return platform::AudioStopVoice(s.voices[copy]); }

void ReleaseSlot(SoundSlot& s) {
  platform::AudioDeleteClip(s.clip);
  s = SoundSlot{};
}

}  // namespace

void LoadSound(const char* file_name, int32_t slot, int32_t copies) {
  if (!InTable(slot)) {
    SetStatus(kStatusOutOfMemory);
    return;
  }
  if (!g_slots || !platform::AudioReady()) {
    SetStatus(kStatusNoSuchFile);
    return;
  }
  SoundSlot& s = (*g_slots)[slot];
  ReleaseSlot(s);
  SoundData data;
  if (!LoadSoundFile(file_name, &data)) {
    SetStatus(kStatusNoSuchFile);
    return;
  }
  s.clip = platform::AudioCreateClip(data.channels, data.bits, data.rate, data.samples.data(),
                                     data.samples.size());
  if (s.clip == 0) {
    SetStatus(kStatusNoSuchFile);
    return;
  }
  s.copies = copies < 1 ? 1 : copies > kMaxSoundCopies ? kMaxSoundCopies : copies;
}

int32_t PlaySound(int32_t slot, double pan, double volume) {
  if (!InTable(slot)) {
    SetStatus(kStatusOutOfMemory);
    return -1;
  }
  if (!g_slots) return -1;
  SoundSlot& s = (*g_slots)[slot];
  if (s.copies == 0) return -1;
  int32_t copy = s.last;
  if (CopyPlaying(s, copy)) {
    if (s.copies == 1) return -1;  // the one copy goes on undisturbed
    copy = (copy + 1) % s.copies;
    if (CopyPlaying(s, copy)) StopCopy(s, copy);
  }
  const SoundLevels levels = SoundLevelsFor(pan, volume);
  const uint64_t voice = platform::AudioPlay(s.clip, static_cast<float>(levels.left_gain),
                                             static_cast<float>(levels.right_gain));
  if (voice == 0) return -1;
  s.voices[copy] = voice;
  s.last = copy;
  return slot * 256 + copy;
}

bool SoundPlaying(int32_t channel) {
  if (channel < 0) return false;
  SoundSlot* s = SlotOfChannel(channel);
  const int32_t copy = channel % 256;
  return s && copy < s->copies && CopyPlaying(*s, copy);
}

bool StopSound(int32_t channel) {
  if (channel < 0) return false;
  SoundSlot* s = SlotOfChannel(channel);
  if (!s || s->copies == 0) return false;
  const int32_t copy = channel % 256;
  if (copy < s->copies) return StopCopy(*s, copy);
  bool stopped = true;
  for (int32_t c = 0; c < s->copies; ++c) stopped = StopCopy(*s, c) && stopped;
  return stopped;
}

void StopAllSounds() {
  if (!g_slots) return;
  for (SoundSlot& s : *g_slots) {
    for (int32_t c = 0; c < s.copies; ++c) StopCopy(s, c);
  }
}

bool CreateSoundManager(std::string* error) {
  if (!g_slots) g_slots = std::make_unique<std::array<SoundSlot, kSoundSlotCount>>();
  return platform::AudioOpen(error);
}

void DestroySoundManager() {
  if (g_slots) {
    for (SoundSlot& s : *g_slots) ReleaseSlot(s);
    g_slots.reset();
  }
  platform::AudioClose();
}

}  // namespace qbx
