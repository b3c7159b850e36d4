// The editor loop: one frame of Zandrel per ShowScreen. Draws the level,
// its objects, the two bars with the NEW, SAVE and LOAD buttons, the current
// tile and the palette; scrolls at the window edges; paints with the first
// mouse button and clears with the second.
#pragma once

#include <string>

#include "core/str_value.h"

namespace zandrel {

inline constexpr int kTile = 25;

// The palette: index k selects character k.
inline constexpr const char* kTileSelector = "1234567cbtCPTeX";

// Sprite slot that draws a tile code, or -1 for codes drawn otherwise.
int TileSlot(char code);

// Palette entry under a click at window x in the palette bar; 0 when the
// click lies beyond the palette.
char PaletteChoice(double mouse_x);

// Sets the cell (tx, ty) (tile coordinates, fractions allowed) of the
// current level to code, as painting does; cells outside the row array
// are left alone.
void PaintCell(double tx, double ty, char code);

// The `newb` routine: asks for width and height and fills a new level.
void newb();

// The start steps: the level, the pictures, the call-by-name table.
void StartEditor();
// Draws one frame and handles the mouse, up to (not including) ShowScreen.
void EditorFrame();
// Runs the editor; never returns.
void RunEditor();

}  // namespace zandrel
