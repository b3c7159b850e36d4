// The editor's palette and painting rules, without a window.
#include <gtest/gtest.h>

#include "editor.h"
#include "level.h"

namespace zandrel {
namespace {

TEST(Palette, ClicksSelectInStepsOf25) {
  struct Case {
    double x;
    char code;
  } cases[] = {{0, '1'}, {23, '1'}, {24, '1'}, {48, '1'}, {49, '2'}, {73, '2'},
               {374, 'X'}, {398, 'X'}, {399, 0}, {600, 0}};
  for (const Case& c : cases) EXPECT_EQ(PaletteChoice(c.x), c.code) << c.x;
}

TEST(Painting, CellsChangeInPlaceAndGrowOnlyAtTheEnd) {
  Level& level = CurrentLevel();
  level.width = 4;
  level.height = 2;
  level.rows[1] = "1234";
  PaintCell(1.6, 1.9, 'o');
  EXPECT_STREQ(level.rows[1].Text(), "1o34");
  PaintCell(4.0, 1.0, 'C');  // at the width: appended, not drawn but saved
  EXPECT_STREQ(level.rows[1].Text(), "1o34C");
  PaintCell(1, 100, 'C');  // outside the row array: ignored
  PaintCell(1, -0.5, 'C');  // rounds toward zero to row 0
  EXPECT_STREQ(level.rows[0].Text(), "C");
}

TEST(Tiles, CodesMapToTheirSlots) {
  EXPECT_EQ(TileSlot('1'), 3);
  EXPECT_EQ(TileSlot('7'), 9);
  EXPECT_EQ(TileSlot('c'), 10);
  EXPECT_EQ(TileSlot('T'), 15);
  EXPECT_EQ(TileSlot('X'), -1);
  EXPECT_EQ(TileSlot('e'), -1);
}

}  // namespace
}  // namespace zandrel
