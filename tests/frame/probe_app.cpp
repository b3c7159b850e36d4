// A small program on the runtime for the start-up and frame-loop tests. Its
// argument text picks what it does:
//   frames COLOUR   clear to COLOUR (decimal) and present frames for ever,
//                   printing "frame N" each frame and the centre pixel once
//   end             end through EndProgram right after start-up
//   fullscreen      ask for full screen, report the result and end
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/app_main.h"
#include "frame/clock.h"
#include "frame/end_program.h"
#include "frame/frame_loop.h"
#include "frame/named_calls.h"
#include "frame/settings.h"
#include "frame/window.h"
#include "gfx2d/renderer.h"
#include "platform/platform.h"

namespace {
void OnPause() { std::puts("callback pause"); std::fflush(stdout); }
void OnResume() { std::puts("callback resume"); std::fflush(stdout); }
const qbx::NamedCall kCalls[] = {
    {OnPause, "QBX_ON_PAUSE"}, {OnResume, "QBX_ON_RESUME"}, {nullptr, nullptr}};
}  // namespace

void AppMain() {
  qbx::RegisterNamedCalls(kCalls);
  std::string args = qbx::ArgumentText();
  std::printf("cmdline %s\nargs %s\ncwd %s\n", qbx::CommandLine().c_str(), args.c_str(),
              qbx::platform::CurrentDirectory().c_str());
  std::fflush(stdout);
  if (args == "end") qbx::EndProgram();
  if (args == "fullscreen") {
    qbx::SetScreen(640, 480, 1);
    std::printf("fullscreen %d\n", qbx::IsFullScreen());
    qbx::EndProgram();
  }
  int colour = 0;
  if (args.rfind("frames ", 0) == 0) colour = std::atoi(args.c_str() + 7);
  qbx::ClearScreen(colour);
  for (long frame = 1;; ++frame) {
    qbx::ShowScreen();
    if (frame == 3) {
      unsigned char px[4] = {};
      glReadPixels(320, 240, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
      std::printf("pixel %d %d %d\n", px[0], px[1], px[2]);
    }
    std::printf("frame %ld\n", frame);
    std::fflush(stdout);
  }
}
