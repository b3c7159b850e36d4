// Whole-process benchmark of text and rectangles: characters per second
// drawn by PrintText in 80-character lines, and how many DrawRect calls fit
// in one 60 fps frame (16.7 ms of drawing, finished with glFinish).
// Needs a display; `make bench` gives it a virtual one when there is none.
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/str_value.h"
#include "frame/app_main.h"
#include "frame/clock.h"
#include "frame/end_program.h"
#include "frame/frame_loop.h"
#include "gfx2d/font.h"
#include "gfx2d/primitives.h"

void AppMain() {
  qbx::LimitFps(0);
  const qbx::StrValue line(std::string(80, 'W').c_str());
  // Text: 60 lines of 80 characters per frame, 60 frames.
  double text_ms = 0;
  long chars = 0;
  for (int frame = 0; frame < 60; ++frame) {
    double a = qbx::TimerMs();
    for (int i = 0; i < 60; ++i) qbx::PrintText(line, 0, (i * 8) % 480, 0);
    glFinish();
    text_ms += qbx::TimerMs() - a;
    chars += 60 * 80;
    qbx::ShowScreen();
  }
  std::printf("PrintText, 80-character lines: %.0f characters per second\n",
              chars / (text_ms / 1000));

  // Rectangles of 32 x 32 across the screen until 16.7 ms are used up.
  double best = 0;
  for (int frame = 0; frame < 20; ++frame) {
    double a = qbx::TimerMs();
    long n = 0;
    while (qbx::TimerMs() - a < 1000.0 / 60) {
      for (int i = 0; i < 100; ++i, ++n)
        qbx::DrawRect(static_cast<int>((n * 37) % 608), static_cast<int>((n * 53) % 448), 32, 32,
                      static_cast<int>(n * 2654435761u) & 0xFFFFFF);
      glFinish();
    }
    best = std::max(best, static_cast<double>(n));
    qbx::ShowScreen();
  }
  std::printf("DrawRect 32 x 32: %.0f calls in one 60 fps frame (best of 20 frames)\n", best);
  std::fflush(stdout);
  qbx::EndProgram();
}
