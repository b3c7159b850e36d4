// Prints the size of the start-up font, then ends.
#include <cstdio>

#include "frame/app_main.h"
#include "frame/end_program.h"
#include "gfx2d/font.h"

void AppMain() {
  int32_t w = 0, h = 0;
  qbx::GetFontSize(&w, &h);
  std::printf("font %d x %d\n", w, h);
  qbx::EndProgram();
}
