// A small tile editor for the frame-skip test: 20 x 15 cells of 32 x 32
// pictures (red and green in a checkerboard), a line of text and a white
// cursor at the pointer. A click paints the cell under the pointer blue;
// typing "t" loads a yellow picture into the red cells' slot. Every 30
// frames it prints how many frames the runtime has not drawn again.
#include <cstdint>
#include <cstdio>

#include "core/str_value.h"
#include "core/value_array.h"
#include "frame/app_main.h"
#include "frame/frame_loop.h"
#include "gfx2d/draw_queue.h"
#include "gfx2d/font.h"
#include "gfx2d/primitives.h"
#include "gfx2d/screen.h"
#include "gfx2d/sprite_draw.h"
#include "gfx2d/sprite_slots.h"
#include "input/input.h"

namespace {

void SolidSprite(int32_t slot, int32_t colour, int size) {
  qbx::ValueArray<int32_t> pixels;
  qbx::DimArray(pixels, size * size);
  for (int i = 0; i < size * size; ++i) pixels[i] = static_cast<int32_t>(0xFF000000u | colour);
  qbx::ArrayToSprite(pixels, slot, size, size);
}

}  // namespace

void AppMain() {
  SolidSprite(1, 0x0000FF, 32);
  SolidSprite(2, 0x00FF00, 32);
  SolidSprite(3, 0xFF0000, 32);
  SolidSprite(9, 0xFFFFFF, 8);
  int cells[15][20];
  for (int r = 0; r < 15; ++r) {
    for (int c = 0; c < 20; ++c) cells[r][c] = (r + c) % 2 + 1;
  }
  qbx::ClearScreen(0x404040);
  bool was_down = false;
  for (long frame = 1;; ++frame) {
    const qbx::MouseReading m = qbx::MouseState();
    if (m.left && !was_down && m.x >= 0 && m.x < 640 && m.y >= 0 && m.y < 480) {
      cells[m.y / 32][m.x / 32] = 3;
    }
    was_down = m.left != 0;
    if (qbx::InKey() == "t") SolidSprite(1, 0x00FFFF, 32);
    for (int r = 0; r < 15; ++r) {
      for (int c = 0; c < 20; ++c) qbx::StretchSprite(cells[r][c], c * 32, r * 32, 32, 32);
    }
    qbx::PrintText(qbx::StrValue("tiles"), 4, 4, 0);
    qbx::DrawSprite(9, m.x, m.y);
    qbx::ShowScreen();
    if (frame % 30 == 0) {
      std::printf("skipped %lld\n", static_cast<long long>(qbx::SkippedFrames()));
      std::fflush(stdout);
    }
  }
}
