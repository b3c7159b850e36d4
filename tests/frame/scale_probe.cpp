// A program for the scaling tests. It draws a black frame with one pixel at
// (10, 20) and one at (639, 479), both in kMark, reports what the runtime
// reads back ("getpixel A B" for (10, 20) and (11, 20), "screenshot OK"
// after saving the frame to $TMPDIR/frame.png), then presents frames for
// ever, printing "mouse X Y" whenever the mouse moves and "frame N".
// Its argument text is printed as "args ..."; containing "device" it reads
// the mouse as a device (relative movement), else the system pointer;
// containing "fullscreen" it asks for full screen first.
#include <cstdio>
#include <string>

#include "frame/frame_loop.h"
#include "frame/settings.h"
#include "frame/startup.h"
#include "frame/window.h"
#include "gfx2d/pixel_transfer.h"
#include "gfx2d/primitives.h"
#include "gfx2d/screen.h"
#include "input/input.h"
#include "platform/platform.h"

namespace {
constexpr int kMark = 0x20C0F0;  // red F0, green C0, blue 20

void ProbeSettings() {
  qbx::Settings().hide_mouse = qbx::ArgumentText().find("device") != std::string::npos;
}

void Draw() {
  qbx::ClearScreen(0);
  qbx::DrawRect(10, 20, 1, 1, kMark);
  qbx::DrawRect(639, 479, 1, 1, kMark);
}

void ProbeMain() {
  const std::string args = qbx::ArgumentText();
  std::printf("args %s\n", args.c_str());
  if (args.find("fullscreen") != std::string::npos) {
    qbx::SetScreen(640, 480, 1);
    std::printf("fullscreen %d\n", qbx::IsFullScreen());
  }
  Draw();
  std::printf("getpixel %d %d\n", qbx::GetPixel(10, 20), qbx::GetPixel(11, 20));
  const bool saved = qbx::SaveScreenshot((qbx::platform::TempFolder() + "frame.png").c_str());
  std::printf("screenshot %s\n", saved ? "OK" : "failed");
  std::fflush(stdout);
  int mx = -1, my = -1;
  for (long frame = 1;; ++frame) {
    Draw();
    qbx::ShowScreen();
    const qbx::MouseReading m = qbx::MouseState();
    if (m.x != mx || m.y != my) {
      mx = m.x;
      my = m.y;
      std::printf("mouse %d %d\n", mx, my);
    }
    std::printf("frame %ld\n", frame);
    std::fflush(stdout);
  }
}
}  // namespace

int main(int argc, char** argv) { qbx::RunApplication(argc, argv, ProbeMain, ProbeSettings); }
