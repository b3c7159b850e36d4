// Sound in a whole program: the sound manager is there once start-up has
// finished and is released by the end path (which completes the output),
// and a machine without a sound device runs the program all the same.
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "sound_fixtures.h"
#include "wave_capture.h"

namespace qbx::test {
namespace {

const std::string kProbe = std::string(QBX_BIN_DIR) + "/qbx_sound_probe";

TEST(SoundProgram, PlaysAfterStartUpAndTheEndPathClosesTheDevice) {
  TempDir tmp;
  WriteFile(tmp.File("alsoft.conf"), WaveOutputConfig(tmp.File("mix.wav")));
  WriteFile(tmp.File("tone.wav"), ToneWav(22050, 0.3, 440, 0.5));
  Child child({kProbe, tmp.File("tone.wav")}, tmp.path(), "/", {"ALSOFT_CONF=" + tmp.File("alsoft.conf")});
  ASSERT_EQ(child.Wait(30), 0) << child.Stderr();
  EXPECT_NE(child.Stdout().find("status 0\nchannel 256\n"), std::string::npos) << child.Stdout();
  // A device left open would be reported by the library as the process ends.
  EXPECT_EQ(child.Stderr().find("not closed"), std::string::npos) << child.Stderr();
  const std::string log = ReadFile(tmp.File("ErrorLog.txt"));
  EXPECT_EQ(log.find("no sound"), std::string::npos) << log;
  EXPECT_LT(log.find("Shutdown QBX\n"), log.find("qbx is shut down\n")) << log;

  // The wave file is complete only once the device was closed.
  const Capture c = ReadCapture(tmp.File("mix.wav"));
  const std::vector<Burst> bursts = Bursts(c);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_NEAR(c.Seconds(bursts[0].end - bursts[0].begin), 0.3, 0.04);
}

TEST(SoundProgram, RunsSilentWithoutASoundDevice) {
  TempDir tmp;
  WriteFile(tmp.File("tone.wav"), ToneWav(22050, 0.3, 440, 0.5));
  Child child({kProbe, tmp.File("tone.wav")}, tmp.path(), "/",
              {"ALSOFT_DRIVERS=no-such-output", "ALSOFT_CONF=/dev/null"});
  ASSERT_EQ(child.Wait(30), 0) << child.Stderr();
  EXPECT_NE(child.Stdout().find("status 3\nchannel -1\n"), std::string::npos) << child.Stdout();
  const std::string log = ReadFile(tmp.File("ErrorLog.txt"));
  const size_t no_sound = log.find("no sound: no sound output device\n");
  ASSERT_NE(no_sound, std::string::npos) << log;
  EXPECT_LT(no_sound, log.find("Init Finalized\n"));
  EXPECT_NE(log.find("qbx is shut down\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace qbx::test
