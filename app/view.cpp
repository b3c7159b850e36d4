// View maths (see view.h).
#include "view.h"

#include <algorithm>
#include <cmath>

#include "palette.h"

namespace zandrel {
namespace {
constexpr double kMargin = 5;
constexpr double kScrollPixels = 5;  // 0.2 tile a frame at 100 %
}  // namespace

double TileSize(int zoom) { return kTile / static_cast<double>(1 << std::clamp(zoom, 0, kZoomCount - 1)); }

int ZoomPercent(int zoom) { return 100 >> std::clamp(zoom, 0, kZoomCount - 1); }

double PointerCellX(double pointer_x, const Camera& c, double tile) { return pointer_x / tile + c.x; }
double PointerCellY(double pointer_y, const Camera& c, double tile) { return pointer_y / tile + c.y; }
double ColumnLeft(double col, const Camera& c, double tile) { return (col - 1 - c.x) * tile; }
double RowTop(double row, const Camera& c, double tile) { return (row - c.y) * tile; }

ScrollBounds BoundsFor(double width, double height, double tile) {
  ScrollBounds b;
  // Left: the pointer at x 0 paints 5 tiles left of the level. Top: the
  // painting area starts as many tiles above row 0 as at 100 %.
  b.min_x = -kMargin;
  b.min_y = -kMargin + kTopBarHeight / static_cast<double>(kTile) - kTopBarHeight / tile;
  // Right and bottom: the far edge of the painting area 5 tiles past the
  // level's last column and row; never short of 0, where saving puts the
  // camera.
  b.max_x = std::max(0.0, std::max(width, 0.0) + kMargin - kScreenWidth / tile);
  b.max_y = std::max(0.0, std::max(height, 0.0) + kMargin - kBottomBarTop / tile);
  return b;
}

Camera Clamped(Camera c, const ScrollBounds& b) {
  c.x = std::clamp(c.x, b.min_x, b.max_x);
  c.y = std::clamp(c.y, b.min_y, b.max_y);
  return c;
}

double ScrollStep(double tile) { return kScrollPixels / tile; }

Camera ZoomedAbout(const Camera& c, double pointer_x, double pointer_y, double from_tile,
                   double to_tile) {
  Camera z;
  z.x = PointerCellX(pointer_x, c, from_tile) - pointer_x / to_tile;
  z.y = PointerCellY(pointer_y, c, from_tile) - pointer_y / to_tile;
  return z;
}

Camera OriginCamera(double tile) {
  // Column 0 drawn from x 0, row 0 from the bottom of the top bar.
  return Camera{-1, -kTopBarHeight / tile};
}

Camera EndCamera(double width, double height, double tile) {
  // The last column drawn up to one tile before the right edge, where the
  // pointer still paints it without scrolling; the last row just above the
  // bottom bar.
  return Camera{width - kScreenWidth / tile, height - kBottomBarTop / tile};
}

namespace {
CellSpan Span(double first, double last, int count) {
  CellSpan s;
  s.first = std::max(0, static_cast<int>(std::floor(first)));
  s.last = std::min(count - 1, static_cast<int>(std::floor(last)));
  return s;
}
}  // namespace

CellSpan VisibleColumns(const Camera& c, double tile, int width) {
  // Column col covers x from (col - 1 - c.x) * tile for one tile.
  return Span(c.x, c.x + 1 + kScreenWidth / tile, width);
}

CellSpan VisibleRows(const Camera& c, double tile, int height) {
  return Span(c.y - 1, c.y + kScreenHeight / tile, height);
}

}  // namespace zandrel
