// A small program on the runtime for the start-up and frame-loop tests. Its
// argument text picks what it does:
//   frames COLOUR   clear to COLOUR (decimal) and present frames for ever,
//                   printing "frame N" each frame and the centre pixel once
//   end             end through EndProgram right after start-up
//   fullscreen      ask for full screen, report the result and end
//   quit            a quit callback that draws, writes a file and ends again
//   assert          AssertTrue(1), then AssertTrue(0)
//   breakpoint      Breakpoint(255), then an orderly end
//   names           CallByName on registered, missing and reserved names
//   run CMD         EndAndRun(CMD)
//   debugend        DebugMode on, line markers set, status 3, then an end
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/status.h"
#include "frame/app_main.h"
#include "frame/clock.h"
#include "frame/debug.h"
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
void Saved() { std::puts("saved called"); std::fflush(stdout); }

// Still able to draw and use files: nothing has been released yet.
void OnQuit() {
  qbx::ClearScreen(255);
  unsigned char px[4] = {};
  glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  std::printf("quit callback pixel %d %d %d\n", px[0], px[1], px[2]);
  if (FILE* f = std::fopen((qbx::platform::TempFolder() + "quit.txt").c_str(), "w")) {
    std::fputs("written at quit", f);
    std::fclose(f);
  }
  qbx::EndProgram();  // an end in progress: returns at once
  std::puts("second end returned");
  std::fflush(stdout);
}

const qbx::NamedCall kCalls[] = {{OnPause, "QBX_ON_PAUSE"}, {OnResume, "QBX_ON_RESUME"},
                                 {nullptr, nullptr}};
const qbx::NamedCall kSaveOnly[] = {{Saved, "saved"}, {nullptr, nullptr}};
const qbx::NamedCall kQuitCalls[] = {{OnQuit, "QBX_ON_QUIT"}, {nullptr, nullptr}};
}  // namespace

void AppMain() {
  qbx::RegisterNamedCalls(kCalls);
  std::string args = qbx::ArgumentText();
  std::printf("cmdline %s\nargs %s\ncwd %s\n", qbx::CommandLine().c_str(), args.c_str(),
              qbx::platform::CurrentDirectory().c_str());
  std::fflush(stdout);
  if (args == "end") qbx::EndProgram();
  if (args == "quit") {
    qbx::RegisterNamedCalls(kQuitCalls);
    qbx::EndProgram();
  }
  if (args == "assert") {
    qbx::AssertTrue(1);
    std::puts("after assert 1");
    std::fflush(stdout);
    qbx::AssertTrue(0);
    std::puts("after assert 0");
  }
  if (args == "breakpoint") {
    qbx::Breakpoint(255);
    qbx::ShowScreen();
    qbx::EndProgram();
  }
  if (args == "names") {
    qbx::RegisterNamedCalls(kSaveOnly);
    const char* names[] = {"saved", "Saved", "QBX_ON_QUIT", "QBX_WIN32_MSG", "QBX_ON_RESUME"};
    for (const char* n : names) std::printf("call %s %d\n", n, qbx::CallByName(qbx::StrValue(n)));
    std::fflush(stdout);
    qbx::EndProgram();
  }
  if (args == "debugend") {
    qbx::Settings().debug_mode = 1;
    qbx::SetLineMarker(42, 7);
    qbx::SetStatus(3);
    qbx::EndProgram();
  }
  if (args.rfind("run ", 0) == 0) qbx::EndAndRun(args.c_str() + 4);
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
