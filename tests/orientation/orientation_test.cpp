// Orientation maps between the logical screen and the physical window.
#include <gtest/gtest.h>

#include "gfx2d/orientation.h"

namespace qbx {
namespace {

constexpr int W = 800, H = 600;

TEST(Orientation, ViewportRectangleOfAQuarterTurn) {
  // 100 x 50 at the logical origin of a turned 800 x 600 window: 50 wide,
  // 100 high, at the right edge; GL counts y from the bottom (600 - 0 - 100).
  Rect r = LogicalRectToPhysical(1, W, H, Rect{0, 0, 100, 50});
  EXPECT_EQ(r.x, 750);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.w, 50);
  EXPECT_EQ(r.h, 100);
  EXPECT_EQ(H - r.y - r.h, 500);
}

TEST(Orientation, PointMapsAreInversesAndCornersLandOnCorners) {
  struct Case {
    int o;
    Point logical_origin_on_screen;
  } cases[] = {{0, {0, 0}}, {1, {W - 1, 0}}, {2, {W - 1, H - 1}}, {3, {0, H - 1}}};
  for (const Case& c : cases) {
    Point p = LogicalToPhysical(c.o, W, H, Point{0, 0});
    EXPECT_EQ(p.x, c.logical_origin_on_screen.x) << "o=" << c.o;
    EXPECT_EQ(p.y, c.logical_origin_on_screen.y) << "o=" << c.o;
    for (Point q : {Point{0, 0}, Point{17, 5}, Point{599, 399}}) {
      Point back = PhysicalToLogical(c.o, W, H, LogicalToPhysical(c.o, W, H, q));
      EXPECT_EQ(back.x, q.x) << "o=" << c.o;
      EXPECT_EQ(back.y, q.y) << "o=" << c.o;
    }
  }
}

TEST(Orientation, VectorsTurnByQuarterTurns) {
  struct Case {
    int o;
    double x, y;
  } cases[] = {{0, 1, 2}, {1, -2, 1}, {2, -1, -2}, {3, 2, -1}};
  for (const Case& c : cases) {
    double x = 1, y = 2;
    TurnVector(c.o, &x, &y);
    EXPECT_EQ(x, c.x) << "o=" << c.o;
    EXPECT_EQ(y, c.y) << "o=" << c.o;
  }
}

}  // namespace
}  // namespace qbx
