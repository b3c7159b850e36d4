// A program on the runtime for the sound start-up and end-path tests: it
// loads the sound file named by its argument text into slot 1, reports the
// status and the channel of one play, presents frames while the sound plays
// (at most two seconds) and ends through EndProgram.
#include <cstdio>
#include <string>

#include "core/status.h"
#include "frame/app_main.h"
#include "frame/clock.h"
#include "frame/end_program.h"
#include "frame/frame_loop.h"
#include "frame/settings.h"
#include "sound/sound.h"

void AppMain() {
  const std::string file = qbx::ArgumentText();
  qbx::LoadSound(file.c_str(), 1, 1);
  std::printf("status %u\n", qbx::Status().code);
  const int32_t channel = qbx::PlaySound(1, 0, 1);
  std::printf("channel %d\n", channel);
  std::fflush(stdout);
  const double start = qbx::TimerMs();
  while (qbx::SoundPlaying(channel) && qbx::TimerMs() - start < 2000) qbx::ShowScreen();
  qbx::EndProgram();
}
