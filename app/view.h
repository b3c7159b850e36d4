// The view over the level: zoom, the camera (the scroll position in tiles,
// CameraX and CameraY of level.h), where cells are drawn, which cell the
// pointer paints, and how far the camera may scroll. Pure maths, no drawing.
//
// At 100 % a tile is 25 pixels, column col is drawn at x = (col - 1 -
// camera x) * 25 and row r at y = (r - camera y) * 25, and the pointer at
// (x, y) paints the cell (x / 25 + camera x, y / 25 + camera y): the cell
// under the top-left corner of the mouse marker, which is drawn one tile
// left of the pointer. Zooming keeps all of it with a smaller tile.
#pragma once

namespace zandrel {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
// The level is painted between the bars: below the top bar, above the
// bottom one.
inline constexpr int kTopBarHeight = 60;
inline constexpr int kBottomBarTop = 430;

inline constexpr int kZoomCount = 3;  // 100, 50 and 25 %
// Tile size in pixels at zoom step 0 (100 %), 1 (50 %) or 2 (25 %).
double TileSize(int zoom);
int ZoomPercent(int zoom);

struct Camera {
  double x = 0, y = 0;
};

// The cell coordinates (with fractions) that the pointer paints.
double PointerCellX(double pointer_x, const Camera& c, double tile);
double PointerCellY(double pointer_y, const Camera& c, double tile);
// Window position of a column's left edge and a row's top edge.
double ColumnLeft(double col, const Camera& c, double tile);
double RowTop(double row, const Camera& c, double tile);

// How far the camera may go for a level of the given size: 5 tiles of
// margin around the level, so every cell can be painted. At 100 % the lower
// bounds are -5 and -5, as ever; the upper ones are never below 0.
struct ScrollBounds {
  double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
};
ScrollBounds BoundsFor(double width, double height, double tile);
Camera Clamped(Camera c, const ScrollBounds& b);
// Scrolling moves the same 5 pixels a frame at every zoom.
double ScrollStep(double tile);

// The camera after a zoom from one tile size to another that keeps the
// cell under the pointer under the pointer.
Camera ZoomedAbout(const Camera& c, double pointer_x, double pointer_y, double from_tile,
                   double to_tile);
// The level's origin: cell (0, 0) at the top-left corner of the painting
// area. The level's end: its last cell at the bottom-right corner.
Camera OriginCamera(double tile);
Camera EndCamera(double width, double height, double tile);

// The columns and rows with any part on the screen (tall tiles reach one row
// further down, so the row above the screen counts), clipped to 0..count-1;
// first > last when none.
struct CellSpan {
  int first = 0, last = -1;
};
CellSpan VisibleColumns(const Camera& c, double tile, int width);
CellSpan VisibleRows(const Camera& c, double tile, int height);

}  // namespace zandrel
