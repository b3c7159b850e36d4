// The sound commands as heard: every test plays through OpenAL Soft into a
// wave file (see wave_capture.h) and measures the samples: levels in dB,
// silent sides, how long each sound lasted. Timings come from the test's
// own clock, so a loaded machine only widens what is measured, and every
// duration is checked with a margin of a few mixing periods.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
#include "core/status.h"
#include "sound/sound.h"
#include "sound_fixtures.h"
#include "wave_capture.h"

namespace qbx {
namespace {

using test::Burst;
using test::Capture;
using test::SineDb;

constexpr double kToneSeconds = 0.4;
constexpr double kAmplitude = 0.5;
constexpr double kTimeMargin = 0.04;  // seconds, for where a play or stop lands
constexpr double kLevelMargin = 0.05;  // dB

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A tone as 8-bit unsigned WAV, amplitude exactly kAmplitude of full scale.
std::string EightBitToneWav() {
  std::string samples;
  for (int16_t s : test::Tone(22050, kToneSeconds, 440, 1.0)) {
    samples.push_back(static_cast<char>(128 + std::lround(s / 32767.0 * kAmplitude * 128)));
  }
  test::FmtFields f;
  f.bits = 8;
  return test::Wav(f, samples);
}

class SoundOutputTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir;
    test::WriteFile(File("alsoft.conf"), test::WaveOutputConfig(File("mix.wav")));
    setenv("ALSOFT_CONF", File("alsoft.conf").c_str(), 1);
    unsetenv("ALSOFT_DRIVERS");
    test::WriteFile(File("tone.wav"), test::ToneWav(22050, kToneSeconds, 440, kAmplitude));
    test::WriteFile(File("high.wav"), test::ToneWav(22050, kToneSeconds, 880, kAmplitude));
    test::WriteFile(File("tone8.wav"), EightBitToneWav());
    // Stereo: the right side at half the left's amplitude, to tell them apart.
    test::WriteFile(File("stereo.wav"), test::ToneWav(22050, kToneSeconds, 440, kAmplitude, 2, kAmplitude / 2));
    ASSERT_TRUE(test::WriteWithSndfile(File("tone.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050,
                                       test::Tone(22050, kToneSeconds, 440, kAmplitude)));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(CreateSoundManager(&error)) << error;
    ClearStatus();
  }
  void TearDown() override { DestroySoundManager(); }

  static std::string File(const std::string& name) { return dir_->File(name); }

  // Closes the device, which completes the wave file, and reads it.
  Capture Finish() {
    DestroySoundManager();
    Capture c = test::ReadCapture(File("mix.wav"));
    EXPECT_EQ(c.rate, test::kCaptureRate);
    EXPECT_EQ(c.channels, 2);
    return c;
  }

  static void WaitEnd(int32_t channel) {
    ASSERT_TRUE(test::WaitUntil([&] { return !SoundPlaying(channel); }, 5.0));
  }

  // Plays a slot to its end and leaves a gap of silence after it.
  static void PlayThrough(int32_t slot, double pan, double volume) {
    const int32_t channel = PlaySound(slot, pan, volume);
    ASSERT_EQ(channel, slot * 256);
    WaitEnd(channel);
    test::SleepSeconds(0.1);
  }

  static void ExpectSeconds(const Capture& c, const Burst& b, double seconds) {
    EXPECT_NEAR(c.Seconds(b.end - b.begin), seconds, kTimeMargin);
  }
  // A copy stopped about 0.1 s after its start: where the start lands in
  // the mixer depends on how busy the machine is, so what counts is that
  // the sound ended well before the tone's own end.
  static void ExpectCutShort(const Capture& c, const Burst& b) {
    EXPECT_GT(c.Seconds(b.end - b.begin), 0.01);
    EXPECT_LT(c.Seconds(b.end - b.begin), kToneSeconds - 0.1);
  }

  static test::TempDir* dir_;
};

test::TempDir* SoundOutputTest::dir_ = nullptr;

TEST_F(SoundOutputTest, VolumeHalfIsSixDecibelsDownAndBelowAHundredthSilent) {
  LoadSound(File("tone.wav").c_str(), 1, 1);
  ASSERT_EQ(Status().code, 0u);
  PlayThrough(1, 0, 1.0);
  PlayThrough(1, 0, 0.5);
  PlayThrough(1, 0, 0.009);  // plays, but nothing is heard
  const Capture c = Finish();
  const std::vector<Burst> bursts = test::Bursts(c);
  ASSERT_EQ(bursts.size(), 2u);
  const Burst full = test::Middle(bursts[0]), half = test::Middle(bursts[1]);
  // Volume 1 is the file's own level: no attenuation and no panning law.
  EXPECT_NEAR(test::LevelDb(c.left, full.begin, full.end), SineDb(kAmplitude), kLevelMargin);
  EXPECT_NEAR(test::LevelDb(c.right, full.begin, full.end), SineDb(kAmplitude), kLevelMargin);
  EXPECT_NEAR(test::LevelDb(c.left, full.begin, full.end) - test::LevelDb(c.left, half.begin, half.end),
              6.02, 0.01);
  EXPECT_NEAR(test::LevelDb(c.right, full.begin, full.end) - test::LevelDb(c.right, half.begin, half.end),
              6.02, 0.01);
  for (const Burst& b : bursts) ExpectSeconds(c, b, kToneSeconds);
}

TEST_F(SoundOutputTest, PanSilencesOrAttenuatesTheOtherSide) {
  constexpr double kSilent = -1000;
  const double mono = SineDb(kAmplitude), right_of_stereo = SineDb(kAmplitude / 2);
  const struct {
    const char* file;
    double pan;
    double left_db, right_db;
  } cases[] = {
      {"tone.wav", 1, kSilent, mono},
      {"tone.wav", 2, kSilent, mono},
      {"tone.wav", -0.5, mono, mono - 50},
      {"tone8.wav", 1, kSilent, mono},
      {"tone8.wav", -1, mono, kSilent},
      {"stereo.wav", 0, mono, right_of_stereo},
      {"stereo.wav", -1, mono, kSilent},
      {"stereo.wav", 0.5, mono - 50, right_of_stereo},
  };
  int32_t slot = 20;
  for (const auto& c : cases) {
    LoadSound(File(c.file).c_str(), slot, 1);
    ASSERT_EQ(Status().code, 0u) << c.file;
    PlayThrough(slot++, c.pan, 1.0);
  }
  const Capture capture = Finish();
  const std::vector<Burst> bursts = test::Bursts(capture);
  ASSERT_EQ(bursts.size(), std::size(cases));
  for (size_t i = 0; i < bursts.size(); ++i) {
    SCOPED_TRACE(testing::Message() << cases[i].file << " pan " << cases[i].pan);
    const Burst m = test::Middle(bursts[i]);
    const double left = test::LevelDb(capture.left, m.begin, m.end);
    const double right = test::LevelDb(capture.right, m.begin, m.end);
    // Silence is exact: not a sample of the other side leaks through.
    if (cases[i].left_db == kSilent) {
      EXPECT_EQ(left, kSilent);
    } else {
      EXPECT_NEAR(left, cases[i].left_db, kLevelMargin);
    }
    if (cases[i].right_db == kSilent) {
      EXPECT_EQ(right, kSilent);
    } else {
      EXPECT_NEAR(right, cases[i].right_db, kLevelMargin);
    }
  }
}

TEST_F(SoundOutputTest, OneCopyIgnoresASecondPlayAndTwoCopiesRestartTheFirst) {
  LoadSound(File("tone.wav").c_str(), 3, 1);
  EXPECT_EQ(PlaySound(3, 0, 1), 3 * 256);
  test::SleepSeconds(0.1);
  EXPECT_EQ(PlaySound(3, 0, 1), -1);
  EXPECT_TRUE(SoundPlaying(3 * 256));  // undisturbed
  WaitEnd(3 * 256);
  test::SleepSeconds(0.1);

  LoadSound(File("tone.wav").c_str(), 5, 2);
  const double t0 = Now();
  EXPECT_EQ(PlaySound(5, 0, 1), 5 * 256);
  test::SleepSeconds(0.1);
  EXPECT_EQ(PlaySound(5, 0, 1), 5 * 256 + 1);
  test::SleepSeconds(0.1);
  const double t2 = Now();
  EXPECT_EQ(PlaySound(5, 0, 1), 5 * 256);  // both play: the first starts again
  EXPECT_TRUE(StopSound(5 * 256 + 1));     // leaves the restarted copy alone
  test::SleepSeconds(kToneSeconds - 0.1);
  EXPECT_TRUE(SoundPlaying(5 * 256));      // past its first play's end
  WaitEnd(5 * 256);

  const Capture c = Finish();
  const std::vector<Burst> bursts = test::Bursts(c);
  ASSERT_EQ(bursts.size(), 2u);
  ExpectSeconds(c, bursts[0], kToneSeconds);
  ExpectSeconds(c, bursts[1], (t2 - t0) + kToneSeconds);
  // After the restart one copy sounds, at the tone's own level: the first
  // play did not go on beside it.
  const size_t restart = bursts[1].begin + static_cast<size_t>((t2 - t0 + kTimeMargin) * c.rate);
  const size_t end = bursts[1].end - static_cast<size_t>(kTimeMargin * c.rate);
  EXPECT_NEAR(test::LevelDb(c.left, restart, end), SineDb(kAmplitude), kLevelMargin);
}

TEST_F(SoundOutputTest, CopiesAreClampedToOneToFour) {
  const struct {
    int32_t copies;
    std::vector<int32_t> copy_of_each_play;  // -1: the play is refused
  } cases[] = {
      {0, {0, -1}},
      {-3, {0, -1}},
      {1, {0, -1}},
      {3, {0, 1, 2, 0}},
      {4, {0, 1, 2, 3, 0}},
      {9, {0, 1, 2, 3, 0}},
  };
  int32_t slot = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "copies " << c.copies);
    LoadSound(File("tone.wav").c_str(), slot, c.copies);
    for (int32_t copy : c.copy_of_each_play) {
      EXPECT_EQ(PlaySound(slot, 0, 0.1), copy < 0 ? -1 : slot * 256 + copy);
    }
    StopSound(slot * 256 + 255);
    ++slot;
  }
}

TEST_F(SoundOutputTest, StopSoundStopsAndRewinds) {
  LoadSound(File("tone.wav").c_str(), 2, 2);
  const int32_t first = PlaySound(2, 0, 1);
  test::SleepSeconds(0.1);
  EXPECT_TRUE(StopSound(first));
  EXPECT_FALSE(SoundPlaying(first));
  test::SleepSeconds(0.1);
  PlayThrough(2, 0, 1);  // the same copy, from its start again

  // A copy number beyond the slot's copies stops them all.
  EXPECT_EQ(PlaySound(2, 0, 1), 2 * 256);
  EXPECT_EQ(PlaySound(2, 0, 1), 2 * 256 + 1);
  test::SleepSeconds(0.1);
  EXPECT_TRUE(StopSound(2 * 256 + 200));
  EXPECT_FALSE(SoundPlaying(2 * 256));
  EXPECT_FALSE(SoundPlaying(2 * 256 + 1));
  test::SleepSeconds(0.1);

  LoadSound(File("high.wav").c_str(), 3, 1);
  EXPECT_EQ(PlaySound(2, 0, 1), 2 * 256 + 1);  // the copy played last is free again
  EXPECT_EQ(PlaySound(3, 0, 1), 3 * 256);
  test::SleepSeconds(0.1);
  StopAllSounds();
  EXPECT_FALSE(SoundPlaying(2 * 256 + 1));
  EXPECT_FALSE(SoundPlaying(3 * 256));
  EXPECT_FALSE(StopSound(-1));
  EXPECT_FALSE(SoundPlaying(-1));
  EXPECT_EQ(Status().code, 0u);

  const Capture c = Finish();
  const std::vector<Burst> bursts = test::Bursts(c);
  ASSERT_EQ(bursts.size(), 4u);
  ExpectCutShort(c, bursts[0]);
  ExpectSeconds(c, bursts[1], kToneSeconds);
  ExpectCutShort(c, bursts[2]);
  ExpectCutShort(c, bursts[3]);
}

TEST_F(SoundOutputTest, SlotsBeyondTheTableSetStatusSeven) {
  const std::string tone = File("tone.wav");
  const struct {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"LoadSound 4096", [&] { LoadSound(tone.c_str(), 4096, 1); }},
      {"LoadSound -1", [&] { LoadSound(tone.c_str(), -1, 1); }},
      {"PlaySound 4096", [] { EXPECT_EQ(PlaySound(4096, 0, 1), -1); }},
      {"SoundPlaying 4096", [] { EXPECT_FALSE(SoundPlaying(4096 * 256)); }},
      {"StopSound 4096", [] { EXPECT_FALSE(StopSound(4096 * 256 + 1)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearStatus();
    c.call();
    EXPECT_EQ(Status().code, 7u);
  }
  // An empty slot plays nothing and is no error.
  ClearStatus();
  EXPECT_EQ(PlaySound(4095, 0, 1), -1);
  EXPECT_FALSE(SoundPlaying(4095 * 256));
  EXPECT_EQ(Status().code, 0u);
}

TEST_F(SoundOutputTest, LoadingReplacesWhatTheSlotHeldAndABadFileLeavesItEmpty) {
  LoadSound(File("tone.wav").c_str(), 6, 1);
  const int32_t old = PlaySound(6, 0, 1);
  test::SleepSeconds(0.1);
  LoadSound(File("high.wav").c_str(), 6, 1);  // stops the old sound
  EXPECT_FALSE(SoundPlaying(old));
  test::SleepSeconds(0.1);
  PlayThrough(6, 0, 1);

  test::WriteFile(File("cut.wav"), test::ReadFile(File("tone.wav")).substr(0, 1000));
  for (const char* bad : {"missing.wav", "cut.wav"}) {
    SCOPED_TRACE(bad);
    LoadSound(File("tone.wav").c_str(), 6, 1);
    ClearStatus();
    LoadSound(File(bad).c_str(), 6, 1);
    EXPECT_EQ(Status().code, 3u);
    EXPECT_EQ(PlaySound(6, 0, 1), -1);
  }

  const Capture c = Finish();
  const std::vector<Burst> bursts = test::Bursts(c);
  ASSERT_EQ(bursts.size(), 2u);
  ExpectCutShort(c, bursts[0]);
  ExpectSeconds(c, bursts[1], kToneSeconds);
  // The second sound is the new file's: twice the pitch.
  EXPECT_NEAR(test::CrossingsPerSecond(c, c.left, test::Middle(bursts[1])), 2 * 880, 20);
}

TEST_F(SoundOutputTest, AnOggFileSoundsLikeTheWavItWasMadeFrom) {
  LoadSound(File("tone.wav").c_str(), 7, 1);
  LoadSound(File("tone.ogg").c_str(), 8, 1);
  ASSERT_EQ(Status().code, 0u);
  PlayThrough(7, 0, 1);
  PlayThrough(8, 0, 1);
  const Capture c = Finish();
  const std::vector<Burst> bursts = test::Bursts(c);
  ASSERT_EQ(bursts.size(), 2u);
  const Burst wav = test::Middle(bursts[0]), ogg = test::Middle(bursts[1]);
  EXPECT_NEAR(test::LevelDb(c.left, ogg.begin, ogg.end), test::LevelDb(c.left, wav.begin, wav.end), 0.2);
  EXPECT_NEAR(test::CrossingsPerSecond(c, c.left, ogg), test::CrossingsPerSecond(c, c.left, wav), 10);
  ExpectSeconds(c, bursts[1], c.Seconds(bursts[0].end - bursts[0].begin));
}

}  // namespace
}  // namespace qbx
