// The palette: the tile codes the editor paints, the picture slot of each,
// where their icons sit in the top bar and which icon a click selects.
// Pure rules, no drawing; the drawing is in editor_draw.cpp.
#pragma once

namespace zandrel {

inline constexpr int kTile = 25;  // pixels of a tile at 100 %

// Icon k of the palette selects character k.
inline constexpr const char* kTileSelector = "1234567cbtCPTeX";
inline constexpr int kPaletteSize = 15;

// Icon k is drawn at (kPaletteLeft + k * kTile, kPaletteTop), kTile square.
inline constexpr int kPaletteLeft = 5;
inline constexpr int kPaletteTop = 5;

// Picture slots: 0 the level background, 2 the mouse marker, 3..15 the
// tiles (TileSlot), and the two palette pictures of the codes that have no
// tile picture: "e" (empty, draws nothing in the level) and "X" (a black
// block).
inline constexpr int kBackgroundSlot = 0;
inline constexpr int kMarkerSlot = 2;
inline constexpr int kEmptyIconSlot = 16;
inline constexpr int kBlockIconSlot = 17;

// Sprite slot that draws a tile code in the level, or -1 for codes drawn
// otherwise ("X") or not at all.
int TileSlot(char code);
// Slot of the code's palette icon: its tile picture, or the icon pictures
// of "e" and "X"; -1 for codes outside the palette.
int IconSlot(char code);
// Tall tiles reach into the cell below.
bool IsTallTile(char code);

// The icon under the pointer at window (x, y): 0..kPaletteSize - 1, or -1.
// The click area is each icon's drawn square, over the whole height of the
// palette row from the top of the window.
int PaletteIndexAt(double x, double y);
// Position of a code in the palette, or -1.
int PaletteIndexOf(char code);
// The tile the number keys pick: 1..9 the first nine icons, 0 the tenth.
char DigitTile(int digit);

}  // namespace zandrel
