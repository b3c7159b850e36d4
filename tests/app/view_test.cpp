// The view: palette clicks, zoom about the pointer, scroll bounds that
// reach every cell, Home and End.
#include <gtest/gtest.h>

#include <cmath>

#include "palette.h"
#include "view.h"

namespace zandrel {
namespace {

TEST(Palette, EachIconIsSelectedFromItsLeftEdgeToItsRightEdge) {
  for (int k = 0; k < kPaletteSize; ++k) {
    const double left = kPaletteLeft + k * kTile, right = left + kTile - 1;
    for (double x : {left, left + 0.5, right, right + 0.9}) {
      for (double y : {0.0, 5.0, 29.0}) EXPECT_EQ(PaletteIndexAt(x, y), k) << x << "," << y;
    }
  }
  for (auto [x, y] : {std::pair{4.9, 10.0}, {380.0, 10.0}, {600.0, 10.0}, {100.0, 30.0}, {100.0, -1.0}})
    EXPECT_EQ(PaletteIndexAt(x, y), -1) << x << "," << y;
  EXPECT_EQ(kTileSelector[PaletteIndexAt(374, 10)], 'X');
  EXPECT_EQ(DigitTile(1), '1');
  EXPECT_EQ(DigitTile(9), 'b');
  EXPECT_EQ(DigitTile(0), 't');
  EXPECT_EQ(IconSlot('e'), kEmptyIconSlot);
  EXPECT_EQ(IconSlot('X'), kBlockIconSlot);
  EXPECT_EQ(IconSlot('T'), 15);
  EXPECT_EQ(IconSlot('o'), -1);
}

TEST(View, AtFullSizeTheCellsSitWhereTheyAlwaysHave) {
  const Camera c{2, 3};
  EXPECT_EQ(TileSize(0), 25);
  EXPECT_EQ(PointerCellX(110, c, 25), 110 / 25.0 + 2);
  EXPECT_EQ(ColumnLeft(4, c, 25), (4 - 1 - 2) * 25);
  EXPECT_EQ(RowTop(5, c, 25), (5 - 3) * 25);
  const ScrollBounds b = BoundsFor(40, 16, 25);
  EXPECT_EQ(b.min_x, -5);
  EXPECT_DOUBLE_EQ(b.min_y, -5);
  // The scroll position a save goes back to stays within reach.
  EXPECT_EQ(Clamped(Camera{0, 0}, BoundsFor(3, 2, 25)).x, 0);
  EXPECT_EQ(Clamped(Camera{0, 0}, BoundsFor(3, 2, 6.25)).y, 0);
}

// For every zoom and size, the first and the last cell lie under a pointer
// position in the painting area, away from the window edges that scroll,
// with the camera Home or End put it at; a level larger than the window has
// its last cell in reach at the far bounds too.
TEST(View, EveryCellCanBeReachedAtEveryZoom) {
  const auto reachable = [](int col, int row, const Camera& c, double tile) {
    for (int x = 1; x < kScreenWidth; ++x) {
      if (std::floor(PointerCellX(x, c, tile)) != col) continue;
      for (int y = kTopBarHeight + 1; y < kBottomBarTop; ++y)
        if (std::floor(PointerCellY(y, c, tile)) == row) return true;
    }
    return false;
  };
  for (int zoom = 0; zoom < kZoomCount; ++zoom) {
    const double tile = TileSize(zoom);
    for (auto [w, h] : {std::pair{1022, 99}, {1022, 100}, {1, 1}, {40, 16}, {200, 99}, {30, 5}}) {
      const ScrollBounds b = BoundsFor(w, h, tile);
      EXPECT_TRUE(reachable(0, 0, Clamped(OriginCamera(tile), b), tile)) << w << "x" << h << " @" << tile;
      EXPECT_TRUE(reachable(w - 1, h - 1, Clamped(EndCamera(w, h, tile), b), tile)) << w << "x" << h << " @" << tile;
      EXPECT_TRUE(reachable(0, 0, Camera{b.min_x, b.min_y}, tile)) << w << "x" << h << " @" << tile;
      if (b.max_x > 0 && b.max_y > 0) {
        EXPECT_TRUE(reachable(w - 1, h - 1, Camera{b.max_x, b.max_y}, tile)) << w << "x" << h << " @" << tile;
      }
      // Five tiles of margin, no more.
      EXPECT_NEAR(PointerCellX(kScreenWidth, Camera{b.max_x, 0}, tile), std::max(w + 5.0, kScreenWidth / tile), 1e-9);
      EXPECT_NEAR(PointerCellY(kTopBarHeight, Camera{0, b.min_y}, tile), -2.6, 1e-9);
    }
  }
}

TEST(View, ZoomKeepsTheCellUnderThePointer) {
  const Camera c{7.4, -2};
  for (auto [from, to] : {std::pair{0, 1}, {1, 2}, {2, 0}}) {
    const double a = TileSize(from), b = TileSize(to);
    const Camera z = ZoomedAbout(c, 333, 222, a, b);
    EXPECT_NEAR(PointerCellX(333, z, b), PointerCellX(333, c, a), 1e-9);
    EXPECT_NEAR(PointerCellY(222, z, b), PointerCellY(222, c, a), 1e-9);
  }
  EXPECT_EQ(ZoomPercent(2), 25);
  EXPECT_DOUBLE_EQ(ScrollStep(TileSize(0)), 0.2);
  EXPECT_DOUBLE_EQ(ScrollStep(TileSize(2)), 0.8);
}

TEST(View, OnlyTheColumnsAndRowsOnTheScreenAreVisited) {
  for (double tile : {25.0, 6.25}) {
    const Camera c{100.3, 20.5};
    const CellSpan cols = VisibleColumns(c, tile, 1022), rows = VisibleRows(c, tile, 99);
    // The column before the first and the one after the last are off the
    // screen, and the span holds at most one column more than fits.
    EXPECT_LE(ColumnLeft(cols.first, c, tile), 0);
    EXPECT_GE(ColumnLeft(cols.last + 1, c, tile), kScreenWidth);
    EXPECT_LE(cols.last - cols.first + 1, kScreenWidth / tile + 2);
    // A row's tall tiles reach into the row below, so the row before the
    // first ends above the screen even with one.
    EXPECT_LE(RowTop(rows.first + 1, c, tile), 0);
    EXPECT_GE(RowTop(rows.last + 1, c, tile), kScreenHeight);
    EXPECT_LE(rows.last - rows.first + 1, kScreenHeight / tile + 3);
  }
  const CellSpan none = VisibleColumns(Camera{2000, 0}, 25, 1022);
  EXPECT_GT(none.first, none.last);
}

}  // namespace
}  // namespace zandrel
