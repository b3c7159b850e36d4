// Drawing a frame of the editor (see editor_draw.h). Depends on the
// runtime's sprite, primitive and text drawing, and on the editor's state,
// level and palette.
#include "editor_draw.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/str_value.h"
#include "dialogs.h"
#include "document.h"
#include "editor_state.h"
#include "gfx2d/font.h"
#include "gfx2d/primitives.h"
#include "gfx2d/sprite_draw.h"
#include "gfx2d/sprite_slots.h"
#include "level.h"
#include "level_edit.h"
#include "palette.h"

namespace zandrel {
namespace {

constexpr int kBarColour = 0x4000;           // dark green
constexpr int kObjectColour = 0xc80000;      // blue 200
constexpr int kMarkColour = 0x3ce6ff;        // the marker's yellow
constexpr int kChosenColour = 0xffffff;
constexpr int kGridColour = 0x505050;
constexpr int kHelpColour = 0x201010;        // dark blue
constexpr int kChar = 8;                     // width of a character of the font
// The codes drawn one cell high.
constexpr char kFlatTiles[] = {'1', '2', '3', '4', '5', '6', '7', 'b', 'C', 'P', 'T', 'X'};

// Pictures, loaded into slots 0..17 in this order.
constexpr const char* kPictures[] = {
    "images/level2.jpg",      "images/overlay.png",    "images/x.png",
    "images/stoneshadow.png", "images/stoneplate.png", "images/dirtblk.jpg",
    "images/sod.png",         "images/catwalk.png",    "images/dstone.png",
    "images/lstone.png",      "images/pipe.png",       "images/toil.png",
    "images/term.png",        "images/crate.jpg",      "images/metalshadow1.png",
    "images/stoneshadow.png", "images/palette_e.png",  "images/palette_x.png",
};

constexpr const char* kHelp[] = {
    "Zandrel controls",
    "",
    "First button          paint the chosen tile",
    "Second button         clear a cell (\"o\")",
    "Shift + drag          fill a rectangle (second button: clear it)",
    "F + click             flood fill the region under the pointer",
    "O + click             place an object, or rename the one there",
    "O + drag, O + 2nd     move an object, delete an object",
    "Palette, 1-9, 0       choose a tile",
    "Mouse wheel           zoom 100 / 50 / 25 %",
    "Arrows, window edges  scroll       Home, End  level start, end",
    "G                     grid on / off",
    "Ctrl+Z                undo         Ctrl+Y, Ctrl+Shift+Z  redo",
    "SAVE, Ctrl+S          save",
    "Ctrl+Shift+S          save as (or the second button on SAVE)",
    "NEW, LOAD, R          new level, load a level, resize it",
    "Esc, corner at right  quit (asks to save changes first)",
    "F1, H                 this help (Esc or a click closes it)",
};

int Px(double v) { return static_cast<int>(v); }  // toward zero, as drawing takes it

void Text(const std::string& text, int x, int y) { qbx::PrintText(qbx::StrValue(text.c_str()), x, y, 0); }

void Frame(int x, int y, int w, int h, int thickness, int colour) {
  qbx::DrawRect(x, y, w, thickness, colour);
  qbx::DrawRect(x, y + h - thickness, w, thickness, colour);
  qbx::DrawRect(x, y, thickness, h, colour);
  qbx::DrawRect(x + w - thickness, y, thickness, h, colour);
}

// The screen rectangle of a cell: its edges are those of its neighbours, so
// tiles leave no gaps at any zoom.
struct Box {
  int x, y, w, h;
};
Box CellBox(const FrameView& v, double col, double row, int rows_high = 1) {
  const int x0 = Px(ColumnLeft(col, v.camera, v.tile)), x1 = Px(ColumnLeft(col + 1, v.camera, v.tile));
  const int y0 = Px(RowTop(row, v.camera, v.tile)), y1 = Px(RowTop(row + rows_high, v.camera, v.tile));
  return Box{x0, y0, x1 - x0, y1 - y0};
}

// Tiles of one code: each a stretched sprite (or, for "X", a black
// rectangle). The renderer batches them, so thousands on screen cost one
// draw, and an unchanged screen is recognised and not drawn again.
class TileBatch {
 public:
  explicit TileBatch(char code) : slot_(TileSlot(code)), block_(code == 'X') {}

  void Add(const Box& b) const {
    if (b.w <= 0 || b.h <= 0) return;
    if (slot_ >= 0) {
      qbx::StretchSprite(slot_, b.x, b.y, b.w, b.h);
    } else if (block_) {
      qbx::DrawRect(b.x, b.y, b.w, b.h, 0);
    }
  }

 private:
  int slot_;
  bool block_;
};

void DrawLevel(const FrameView& v) {
  const Level& level = CurrentLevel();
  const int width = static_cast<int>(std::clamp(level.width, 0.0, double{kMaxRowLength}));
  const int height = static_cast<int>(std::clamp(level.height, 0.0, double{kMaxRows}));
  qbx::StretchSprite(kBackgroundSlot, Px(ColumnLeft(0, v.camera, v.tile)), Px(RowTop(0, v.camera, v.tile)),
                     Px(width * v.tile), Px(height * v.tile));
  // Only what is on the screen, each picture's tiles in one batch. Tall
  // tiles first, row by row, so that the tile below each one covers its
  // lower half as in a plain row-by-row drawing; then the others, which
  // never overlap.
  const CellSpan cols = VisibleColumns(v.camera, v.tile, width);
  const CellSpan rows = VisibleRows(v.camera, v.tile, height);
  const auto draw_rows = [&](int first, int last, char group, int rows_high) {
    TileBatch batch(group);
    for (int r = first; r <= last; ++r) {
      const qbx::StrValue& text = level.rows[r];
      const int end = std::min(cols.last, static_cast<int>(text.Length()) - 1);
      for (int col = cols.first; col <= end; ++col) {
        if (text.Text()[col] == group) batch.Add(CellBox(v, col, r, rows_high));
      }
    }
  };
  for (int r = rows.first; r <= rows.last; ++r) {
    for (const char tall : {'c', 't'}) draw_rows(r, r, tall, 2);
  }
  for (const char group : kFlatTiles) draw_rows(rows.first, rows.last, group, 1);
  if (Editor().grid) {
    const Box first = CellBox(v, cols.first, rows.first), last = CellBox(v, cols.last, rows.last);
    const int right = last.x + last.w, bottom = last.y + last.h;
    for (int col = cols.first; col <= cols.last + 1; ++col) {
      const int x = Px(ColumnLeft(col, v.camera, v.tile));
      qbx::DrawRect(x, first.y, 1, bottom - first.y, kGridColour);
    }
    for (int r = rows.first; r <= rows.last + 1; ++r) {
      const int y = Px(RowTop(r, v.camera, v.tile));
      qbx::DrawRect(first.x, y, right - first.x, 1, kGridColour);
    }
  }
}

void DrawObjects(const FrameView& v) {
  const Level& level = CurrentLevel();
  const Tools& tools = Editor().tools;
  for (int i = 0; i < ObjectCount(level); ++i) {
    // Drawn at its position as the file has it (fractions truncated like
    // every drawing coordinate).
    const Box b = CellBox(v, level.obj_x[i] - 10, level.obj_y[i] - 10);
    qbx::DrawRect(b.x, b.y, b.w, b.h, kObjectColour);
    if (v.tile >= kTile / 2.0) qbx::PrintText(qbx::StrValue(i), b.x + b.w / 2 - 4, b.y + b.h / 2 - 4, 0);
    if (tools.gesture() == Tools::Gesture::kDrag && tools.dragged() == i) {
      const Cell to = tools.current();
      const Box t = CellBox(v, to.col, to.row);
      Frame(t.x, t.y, t.w, t.h, 2, kObjectColour);
    }
  }
}

void DrawToolPreview(const FrameView& v) {
  const Tools& tools = Editor().tools;
  if (tools.gesture() != Tools::Gesture::kRect) return;
  const Cell a = tools.start(), b = tools.current();
  const Box from = CellBox(v, std::min(a.col, b.col), std::min(a.row, b.row));
  const Box to = CellBox(v, std::max(a.col, b.col), std::max(a.row, b.row));
  Frame(from.x, from.y, to.x + to.w - from.x, to.y + to.h - from.y, 2, kMarkColour);
}

void DrawIcon(char code, int x, int y, int size) {
  const int slot = IconSlot(code);
  if (slot >= 0) qbx::StretchSprite(slot, x, y, size, size);
}

void DrawBars(const FrameView& v) {
  EditorState& s = Editor();
  qbx::DrawRect(0, 0, 640, 60, kBarColour);
  qbx::DrawRect(0, 430, 640, 50, kBarColour);
  qbx::DrawRect(545, 445, 40, 20, 0);
  Text("NEW", 550, 450);
  qbx::DrawRect(45, 445, 40, 20, 0);
  Text("SAVE", 50, 450);
  qbx::DrawRect(95, 445, 40, 20, 0);
  Text("LOAD", 100, 450);
  DrawIcon(s.tile, 595, 435, 40);
  for (int k = 0; k < kPaletteSize; ++k) DrawIcon(kTileSelector[k], kPaletteLeft + k * kTile, kPaletteTop, kTile);
  if (const int chosen = PaletteIndexOf(s.tile); chosen >= 0)
    Frame(kPaletteLeft + chosen * kTile - 2, kPaletteTop - 2, kTile + 4, kTile + 4, 2, kChosenColour);

  std::string status = "Zoom " + std::to_string(ZoomPercent(s.zoom)) + "%   Tool: " + v.tool;
  if (s.grid) status += "   Grid";
  Text(status, 5, 40);
  Text("F1: help", 640 - 8 * kChar - 5, 40);

  // Coordinates, then the file, above the buttons; the message below them.
  if (v.over_level) Text(FitText(std::string(qbx::StrValue(v.cell_x).Text()) + "," +
                                     qbx::StrValue(v.cell_y).Text(), 25), 5, 434);
  Text(FitText(FileLine(), (590 - 215) / kChar), 215, 434);
  if (!s.message.empty()) Text(FitText(s.message, (590 - 5) / kChar), 5, 469);
}

void DrawMarker(const FrameView& v) {
  if (v.over_level) {
    // Over the level the marker covers the cell that painting changes.
    const Box b = CellBox(v, std::floor(v.cell_x), std::floor(v.cell_y));
    qbx::StretchSprite(kMarkerSlot, b.x, b.y, b.w, b.h);
    Frame(b.x, b.y, b.w, b.h, 1, kMarkColour);
  } else {
    qbx::DrawSprite(kMarkerSlot, Px(v.mouse_x - kTile), Px(v.mouse_y));
  }
}

void DrawHelp() {
  const int lines = static_cast<int>(std::size(kHelp));
  const int top = 70, height = 20 + lines * 14;
  qbx::DrawRect(20, top, 600, height, kHelpColour);
  Frame(20, top, 600, height, 2, kChosenColour);
  for (int i = 0; i < lines; ++i) Text(kHelp[i], 32, top + 12 + i * 14);
}

}  // namespace

void LoadPictures() {
  for (int slot = 0; slot < static_cast<int>(std::size(kPictures)); ++slot) qbx::LoadSprite(kPictures[slot], slot);
}

void DrawFrame(const FrameView& v) {
  DrawLevel(v);
  DrawObjects(v);
  DrawToolPreview(v);
  DrawBars(v);
  if (Editor().help) DrawHelp();
  DrawMarker(v);
}

}  // namespace zandrel
