// Sound effects: sounds loaded into 4096 numbered slots, each able to play
// the same sound up to four times at once. A playing copy is named by its
// channel handle, slot * 256 + copy.
//
// The sound manager is created at start-up and released by the end path.
// Without a sound device every command fails quietly: loads set status 3,
// PlaySound returns -1, nothing plays. Depends on the platform layer's sound
// output and on sound_data.h for reading files.
#pragma once

#include <cstdint>
#include <string>

namespace qbx {

inline constexpr int32_t kSoundSlotCount = 4096;
inline constexpr int32_t kMaxSoundCopies = 4;

// Loads a sound file (WAV, Ogg or FLAC, from disk or the data pack) into
// slot with max(1, min(copies, 4)) copies, releasing what the slot held.
// A slot outside 0..4095 sets status 7 and loads nothing; a file that cannot
// be found or read, or no sound device, sets status 3.
void LoadSound(const char* file_name, int32_t slot, int32_t copies);

// Plays the slot's sound once. pan -1 (left) .. 1 (right), volume 0 .. 1.
// If the copy played last still plays, the next copy is taken, and if that
// one plays too it starts again; a sound with one copy that still plays
// ignores the call. Returns the channel handle, or -1 when nothing was
// started (empty slot, a one-copy sound still playing, no device). A slot
// outside the table sets status 7 and returns -1.
int32_t PlaySound(int32_t slot, double pan, double volume);

// True while the copy a channel handle names plays. A handle whose slot is
// beyond the table sets status 7.
bool SoundPlaying(int32_t channel);

// Stops the copy and rewinds it; a copy number beyond the slot's copies
// stops all of them. A negative handle does nothing. True when stopped.
bool StopSound(int32_t channel);

// Stops and rewinds every copy of every slot.
void StopAllSounds();

// Start-up and end path. CreateSoundManager builds the slot table and opens
// the default output device; false (with the reason) when there is no
// device, in which case the table still exists and every command fails
// quietly. DestroySoundManager frees every slot and closes the device.
bool CreateSoundManager(std::string* error);
void DestroySoundManager();

}  // namespace qbx
