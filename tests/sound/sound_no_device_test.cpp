// Without a sound device the program runs silent: the sound manager still
// exists, every command fails quietly and nothing else breaks. The device is
// taken away by naming an output driver that does not exist, which the
// library reads once per process: hence a process of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "child_process.h"
#include "core/status.h"
#include "platform/platform.h"
#include "sound/sound.h"
#include "sound_fixtures.h"

namespace qbx {
namespace {

class NoSoundDevice : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("ALSOFT_DRIVERS", "no-such-output", 1);
    setenv("ALSOFT_CONF", "/dev/null", 1);
  }
  void SetUp() override { test::WriteFile(tone_, test::ToneWav(22050, 0.2, 440, 0.5)); }
  void TearDown() override { DestroySoundManager(); }

  test::TempDir dir_;
  std::string tone_ = dir_.File("tone.wav");
};

TEST_F(NoSoundDevice, EveryCommandFailsQuietly) {
  std::string error;
  EXPECT_FALSE(CreateSoundManager(&error));
  EXPECT_FALSE(error.empty());

  ClearStatus();
  LoadSound(tone_.c_str(), 1, 2);
  EXPECT_EQ(Status().code, 3u);
  ClearStatus();
  EXPECT_EQ(PlaySound(1, 0, 1), -1);
  EXPECT_FALSE(SoundPlaying(256));
  EXPECT_FALSE(StopSound(256));
  EXPECT_FALSE(StopSound(256 + 100));
  StopAllSounds();
  EXPECT_EQ(Status().code, 0u);
  // Arguments are still checked.
  LoadSound(tone_.c_str(), 4096, 1);
  EXPECT_EQ(Status().code, 7u);

  EXPECT_EQ(platform::AudioCreateClip(1, 16, 22050, "\0\0\0\0", 4), 0u);
  EXPECT_EQ(platform::AudioPlay(1, 1.0f, 1.0f), 0u);
}

TEST_F(NoSoundDevice, CommandsBeforeStartOrAfterTheEndFailQuietly) {
  DestroySoundManager();
  ClearStatus();
  LoadSound(tone_.c_str(), 1, 1);
  EXPECT_EQ(Status().code, 3u);
  EXPECT_EQ(PlaySound(1, 0, 1), -1);
  EXPECT_FALSE(SoundPlaying(256));
  EXPECT_FALSE(StopSound(256));
  StopAllSounds();
}

}  // namespace
}  // namespace qbx
