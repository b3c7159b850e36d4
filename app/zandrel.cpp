// Zandrel, the tile level editor. For now its main loop presents cleared
// frames until the editor proper replaces it.
#include "frame/app_main.h"
#include "frame/frame_loop.h"
#include "gfx2d/renderer.h"

void AppMain() {
  qbx::ClearScreen(0x402010);
  for (;;) qbx::ShowScreen();
}
