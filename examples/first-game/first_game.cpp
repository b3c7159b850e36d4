// My first game: a ship that flies with the arrow keys.
#include <quorbix/quorbix.h>

void AppMain() {
  qbx::SetCaption("My first game");
  qbx::ClearScreen(0x402010);                 // dark blue: red + green * 256 + blue * 65536
  qbx::LoadSprite("ship.png", 1);             // from the disk, else from the program's data pack
  double x = 300, y = 220;
  for (;;) {                                  // one pass per frame; Escape ends the program
    if (qbx::KeyState(203)) x -= 4;           // key numbers: left 203, right 205, up 200, down 208
    if (qbx::KeyState(205)) x += 4;
    if (qbx::KeyState(200)) y -= 4;
    if (qbx::KeyState(208)) y += 4;
    qbx::DrawSprite(1, static_cast<int>(x), static_cast<int>(y));
    qbx::PrintText("Arrow keys fly, Escape quits", 10, 10, 0);
    qbx::ShowScreen();                        // shows the frame and waits for the next
  }
}
