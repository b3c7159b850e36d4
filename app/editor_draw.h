// Drawing one frame of the editor: the level and its objects at the zoom
// of the view, the grid, what a tool is about to do, the two bars with the
// NEW, SAVE and LOAD buttons, the current tile, the palette with the chosen
// tile framed, the file line, coordinates and message, the mouse marker and
// the help overlay. Only draws; everything it shows is handed in.
#pragma once

#include "view.h"

namespace zandrel {

// Loads the pictures into their slots (palette.h), once at start.
void LoadPictures();

struct FrameView {
  Camera camera;
  double tile = 25;
  double mouse_x = 0, mouse_y = 0;
  bool over_level = false;  // the pointer paints a cell: show it and its coordinates
  double cell_x = 0, cell_y = 0;  // the pointer's cell coordinates
  const char* tool = "paint";
};

void DrawFrame(const FrameView& view);

}  // namespace zandrel
