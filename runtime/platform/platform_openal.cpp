// OpenAL backend of the platform layer: the sound output device, the sample
// data it holds (clips) and the plays of that data (voices).
//
// The sound layer asks for separate left and right gains, which one OpenAL
// source cannot give: a source has one gain, and a mono source is placed by
// position with the library's own panning law. So every clip is held as two
// stereo buffers, a left feed (the clip's left or only channel on the left,
// silence on the right) and a right feed (silence on the left, the clip's
// right or only channel on the right), and every play is a pair of sources,
// one per feed, started and stopped together in one call, each with its own
// gain. Direct channels (AL_SOFT_direct_channels) keep the feeds away from
// any virtual-speaker or headphone processing, so a gain reaches its output
// channel unchanged.
//
// Sources are a scarce device resource (a few hundred), so they are not tied
// to clips: source pairs form a pool, and a play takes any pair that is not
// playing. A voice id carries the pair's index and a generation number, so a
// later play on the same pair makes older ids read as ended.
//
// Without a device (OpenAL finds no output) everything here fails quietly.
// Everything runs on the main thread; the library mixes on its own thread.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"

namespace qbx::platform {
namespace {

// Simultaneous plays; each needs two sources.
constexpr size_t kMaxVoices = 256;

struct Clip {
  ALuint feeds[2] = {};  // left feed, right feed
};

struct VoicePair {
  ALuint sources[2] = {};
  uint32_t clip = 0;
  uint32_t generation = 0;
};

struct AudioDevice {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool direct_channels = false;
  bool reports_connection = false;
  std::unordered_map<uint32_t, Clip> clips;
  uint32_t next_clip = 1;
  std::vector<VoicePair> voices;
  size_t cursor = 0;
};

AudioDevice* g_audio = nullptr;

uint64_t VoiceId(size_t index, uint32_t generation) {
  return (static_cast<uint64_t>(generation) << 32) | static_cast<uint64_t>(index + 1);
}

// The pair a voice id still names, or null when the id is stale or foreign.
VoicePair* PairOf(uint64_t voice) {
  if (!g_audio) return nullptr;
  const uint64_t index = (voice & 0xFFFFFFFFu) - 1;
  if (index >= g_audio->voices.size()) return nullptr;
  VoicePair& pair = g_audio->voices[index];
  return pair.generation == static_cast<uint32_t>(voice >> 32) ? &pair : nullptr;
}

bool SourcePlaying(ALuint source) {
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

// Stops a pair, rewinds it and lets go of its buffer.
void ResetPair(VoicePair& pair) {
  alSourceRewindv(2, pair.sources);
  alSourcei(pair.sources[0], AL_BUFFER, 0);
  alSourcei(pair.sources[1], AL_BUFFER, 0);
  pair.clip = 0;
  ++pair.generation;
}

bool NewPair(VoicePair* pair) {
  alGetError();
  alGenSources(2, pair->sources);
  if (alGetError() != AL_NO_ERROR) return false;
  for (ALuint s : pair->sources) {
    // Heard as they are: no distance, no position, no virtual speakers.
    alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(s, AL_LOOPING, AL_FALSE);
    if (g_audio->direct_channels) alSourcei(s, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  }
  return true;
}

// A pair that is not playing, from the pool or newly made; null when every
// pair plays and the device gives no more sources.
VoicePair* IdlePair(size_t* index) {
  std::vector<VoicePair>& voices = g_audio->voices;
  for (size_t n = 0; n < voices.size(); ++n) {
    const size_t i = (g_audio->cursor + n) % voices.size();
    if (!SourcePlaying(voices[i].sources[0])) {
      g_audio->cursor = (i + 1) % voices.size();
      *index = i;
      return &voices[i];
    }
  }
  if (voices.size() >= kMaxVoices) return nullptr;
  VoicePair pair;
  if (!NewPair(&pair)) return nullptr;
  voices.push_back(pair);
  *index = voices.size() - 1;
  return &voices.back();
}

bool DeviceConnected() {
  if (!g_audio->reports_connection) return true;
  ALCint connected = 1;
  alcGetIntegerv(g_audio->device, ALC_CONNECTED, 1, &connected);
  return connected != 0;
}

// One feed of a clip: the given source channel on one side of a stereo
// buffer, silence on the other.
std::vector<uint8_t> MakeFeed(const uint8_t* samples, size_t frames, int channels, int bytes_per,
                              int source_channel, int side) {
  std::vector<uint8_t> feed(frames * 2 * bytes_per);
  const uint8_t silence = bytes_per == 1 ? 0x80 : 0x00;  // 8-bit PCM is unsigned
  std::memset(feed.data(), silence, feed.size());
  const size_t in_step = static_cast<size_t>(channels) * bytes_per;
  const uint8_t* in = samples + static_cast<size_t>(source_channel) * bytes_per;
  uint8_t* out = feed.data() + static_cast<size_t>(side) * bytes_per;
  for (size_t f = 0; f < frames; ++f, in += in_step, out += 2 * bytes_per) {
    std::memcpy(out, in, bytes_per);
  }
  return feed;
}

}  // namespace

bool AudioOpen(std::string* error) {
  if (g_audio) return true;
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    if (error) *error = "no sound output device";
    return false;
  }
  const ALCint attributes[] = {ALC_MONO_SOURCES, 0, ALC_STEREO_SOURCES,
                               static_cast<ALCint>(2 * kMaxVoices), 0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    if (error) *error = "the sound output device refused a mixing context";
    return false;
  }
  g_audio = new AudioDevice;
  g_audio->device = device;
  g_audio->context = context;
  g_audio->direct_channels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
  g_audio->reports_connection = alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE;
  alListenerf(AL_GAIN, 1.0f);
  return true;
}

void AudioClose() {
  if (!g_audio) return;
  for (VoicePair& pair : g_audio->voices) {
    ResetPair(pair);
    alDeleteSources(2, pair.sources);
  }
  for (auto& [id, clip] : g_audio->clips) alDeleteBuffers(2, clip.feeds);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(g_audio->context);
  alcCloseDevice(g_audio->device);
  delete g_audio;
  g_audio = nullptr;
}

bool AudioReady() { return g_audio != nullptr; }

uint32_t AudioCreateClip(int channels, int bits, int rate, const void* samples, size_t bytes) {
  if (!g_audio || !samples) return 0;
  if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate <= 0) return 0;
  const int bytes_per = bits / 8;
  const size_t frame = static_cast<size_t>(channels) * bytes_per;
  if (bytes == 0 || bytes % frame != 0) return 0;
  const size_t frames = bytes / frame;
  // OpenAL takes sizes as ALsizei; a feed is twice a mono clip's bytes.
  if (frames > 0x3FFFFFFFu / (2u * bytes_per)) return 0;

  Clip clip;
  alGetError();
  alGenBuffers(2, clip.feeds);
  if (alGetError() != AL_NO_ERROR) return 0;
  const ALenum format = bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
  const auto* in = static_cast<const uint8_t*>(samples);
  for (int side = 0; side < 2; ++side) {
    std::vector<uint8_t> feed = MakeFeed(in, frames, channels, bytes_per, side < channels ? side : 0, side);
    alBufferData(clip.feeds[side], format, feed.data(), static_cast<ALsizei>(feed.size()), rate);
  }
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(2, clip.feeds);
    return 0;
  }
  const uint32_t id = g_audio->next_clip++;
  if (g_audio->next_clip == 0) g_audio->next_clip = 1;
  g_audio->clips[id] = clip;
  return id;
}

void AudioDeleteClip(uint32_t clip) {
  if (!g_audio) return;
  auto it = g_audio->clips.find(clip);
  if (it == g_audio->clips.end()) return;
  for (VoicePair& pair : g_audio->voices) {
    if (pair.clip == clip) ResetPair(pair);
  }
  alDeleteBuffers(2, it->second.feeds);
  g_audio->clips.erase(it);
}

uint64_t AudioPlay(uint32_t clip, float left_gain, float right_gain) {
  if (!g_audio) return 0;
  auto it = g_audio->clips.find(clip);
  if (it == g_audio->clips.end() || !DeviceConnected()) return 0;
  size_t index = 0;
  VoicePair* pair = IdlePair(&index);
  if (!pair) return 0;
  ResetPair(*pair);
  alGetError();
  const float gains[2] = {left_gain, right_gain};
  for (int side = 0; side < 2; ++side) {
    alSourcei(pair->sources[side], AL_BUFFER, static_cast<ALint>(it->second.feeds[side]));
    alSourcef(pair->sources[side], AL_GAIN, gains[side] > 0.0f ? gains[side] : 0.0f);
  }
  // Both sources start in the same mixing step, so the sides stay together.
  alSourcePlayv(2, pair->sources);
  if (alGetError() != AL_NO_ERROR) {
    ResetPair(*pair);
    return 0;
  }
  pair->clip = clip;
  return VoiceId(index, pair->generation);
}

bool AudioVoicePlaying(uint64_t voice) {
  VoicePair* pair = PairOf(voice);
  return pair && SourcePlaying(pair->sources[0]);
}

bool AudioStopVoice(uint64_t voice) {
  if (!g_audio) return false;
  // A stale id names a play that has already ended: nothing left to stop.
  if (VoicePair* pair = PairOf(voice)) alSourceRewindv(2, pair->sources);
  return true;
}

}  // namespace qbx::platform
