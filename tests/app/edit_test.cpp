// Level edits: painting, rectangles, flood fills, resizing and objects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "level.h"
#include "level_edit.h"

namespace zandrel {
namespace {

// Sets level to the given rows (and empties the rest) and width.
void SetRows(Level& level, const std::vector<std::string>& rows, int width) {
  level.width = width;
  level.height = static_cast<double>(rows.size());
  // Every one of the kMaxRows rows is assigned, those past the given ones to the empty string, so
  // nothing a previous case left beyond the height shows through.
  for (int r = 0; r < kMaxRows; ++r) level.rows[r] = r < static_cast<int>(rows.size()) ? rows[r].c_str() : "";
}

std::vector<std::string> Rows(const Level& level) {
  std::vector<std::string> out;
  for (int r = 0; r < level.height; ++r) out.push_back(level.rows[r].Text());
  return out;
}

// PaintCell truncates both coordinates toward zero, so (1.6, 1.9) lands on column 1 of row 1, and
// it returns whether the cell's code changed. A cell at or past the end of a row is appended
// rather than padded: row 0 is empty, yet painting column 1 leaves just "C".
TEST(Painting, CellsChangeInPlaceAndGrowOnlyAtTheEnd) {
  Level level;
  SetRows(level, {"", "1234"}, 4);
  EXPECT_TRUE(PaintCell(level, 1.6, 1.9, 'o'));
  EXPECT_STREQ(level.rows[1].Text(), "1o34");
  EXPECT_FALSE(PaintCell(level, 1.2, 1.0, 'o'));  // no change
  PaintCell(level, 4.0, 1.0, 'C');  // at the width: appended, not drawn but saved
  EXPECT_STREQ(level.rows[1].Text(), "1o34C");
  EXPECT_FALSE(PaintCell(level, 1, 100, 'C'));  // outside the row array: ignored
  PaintCell(level, 1, -0.5, 'C');  // rounds toward zero to row 0
  EXPECT_STREQ(level.rows[0].Text(), "C");
}

// Each pair checks CellsBetween end to end: both ends included, one cell per step along the longer
// axis, and no step more than one cell in either axis. For {-2, 4} to {2, -6} the differences are
// 4 and 10, so 11 cells are expected; equal ends give one cell.
TEST(Painting, ALineOfCellsLeavesNoGaps) {
  for (const auto& [a, b] : std::vector<std::pair<Cell, Cell>>{
           {{0, 0}, {7, 3}}, {{5, 9}, {0, 0}}, {{3, 3}, {3, 3}}, {{-2, 4}, {2, -6}}}) {
    const std::vector<Cell> cells = CellsBetween(a, b);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.front(), a);
    EXPECT_EQ(cells.back(), b);
    const size_t longest = static_cast<size_t>(std::max(std::abs(b.col - a.col), std::abs(b.row - a.row)));
    EXPECT_EQ(cells.size(), longest + 1);
    for (size_t i = 1; i < cells.size(); ++i) {
      EXPECT_LE(std::abs(cells[i].col - cells[i - 1].col), 1);
      EXPECT_LE(std::abs(cells[i].row - cells[i - 1].row), 1);
    }
  }
}

// The corners {3, 3} and {1, 1} span 3 by 3 cells, all nine counted, the two cells row 2 gains
// among them. In the second level the rectangle is clipped to columns 2..3 and rows 0..1, four
// cells, and column 1 of the one-character row 1 becomes "e".
TEST(Fills, ARectangleTakesEitherCornerOrderIsClippedAndReachesShortRows) {
  Level level;
  SetRows(level, {"11111", "11111", "11", "11111"}, 5);
  EXPECT_EQ(FillRect(level, {3, 3}, {1, 1}, 'C'), 9);  // row 2 gains the two cells it lacked
  EXPECT_EQ(Rows(level), (std::vector<std::string>{"11111", "1CCC1", "1CCC", "1CCC1"}));
  // Past the level's edges nothing is written; a gap in a short row is empty.
  SetRows(level, {"1111", "1"}, 4);
  EXPECT_EQ(FillRect(level, {2, -3}, {9, 9}, 'b'), 4);
  EXPECT_EQ(Rows(level), (std::vector<std::string>{"11bb", "1ebb"}));
}

// FloodFill returns how many cells changed and spreads only up, down, left and right. In the ring
// case the 13 border cells of code 1 are reached from {0, 3}, but the inner 1 at {2, 2} is not.
// Cells missing from short rows count as one region: from {3, 1} they give 3 + 2 = 5 cells, while
// a fill of the existing 1s leaves those rows short.
TEST(Fills, AFloodFillsTheFourConnectedRegionOfTheSeedsCode) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int width;
    Cell seed;
    char code;
    int changed;
    std::vector<std::string> after;
  } cases[] = {
      {"a region with a diagonal neighbour left out", {"1122", "1212", "2211"}, 4, {0, 0}, 'C', 3,
       {"CC22", "C212", "2211"}},
      {"a cell walled in, its diagonals alike", {"11111", "12221", "12121", "11211"}, 5, {2, 2}, 'o', 1,
       {"11111", "12221", "12o21", "11211"}},
      {"the ring around it", {"11111", "12221", "12121", "11211"}, 5, {0, 3}, 'b', 13,
       {"bbbbb", "b222b", "b212b", "bb2bb"}},
      {"the seed holds the code already", {"121"}, 3, {1, 0}, '2', 0, {"121"}},
      {"the seed outside the level", {"121"}, 3, {3, 0}, 'C', 0, {"121"}},
      {"missing cells of short rows fill as one run", {"1111", "1", "11"}, 4, {3, 1}, 'e', 5,
       {"1111", "1eee", "11ee"}},
      {"missing cells the fill does not reach stay missing", {"1111", "1", "11"}, 4, {0, 0}, 'X', 7,
       {"XXXX", "X", "XX"}},
  };
  for (const Case& c : cases) {
    Level level;
    SetRows(level, c.rows, c.width);
    EXPECT_EQ(FloodFill(level, c.seed, c.code), c.changed) << c.name;
    EXPECT_EQ(Rows(level), c.after) << c.name;
  }
}

// Row 50 is replaced after SetRows so one middle cell holds 2; the fill from the corner must
// change the other 9999 cells of the 100 by 100 grid.
TEST(Fills, TenThousandCellsAtOnce) {
  Level level;
  SetRows(level, std::vector<std::string>(100, std::string(100, '1')), 100);
  level.rows[50] = (std::string(50, '1') + "2" + std::string(49, '1')).c_str();
  EXPECT_EQ(FloodFill(level, {0, 0}, 'C'), 9999);
  EXPECT_EQ(CellCode(level, 50, 50), '2');
  EXPECT_EQ(CellCode(level, 99, 99), 'C');
}

// Growing to 5 by 4 pads rows with 1 and brings row 3, which lay beyond the old height, into the
// level cut to five characters. Shrinking to 2 by 1 empties row 1, so growing to 3 by 2 rebuilds
// it entirely from 1s.
TEST(Resize, RowsAreCutOrFilledWithOnesAndRowsPastTheHeightEmptied) {
  Level level;
  SetRows(level, {"123", "4", "567"}, 3);
  level.rows[3] = "beyond";
  std::string error;
  ASSERT_TRUE(ResizeLevel(level, 5, 4, &error)) << error;
  EXPECT_EQ(Rows(level), (std::vector<std::string>{"12311", "41111", "56711", "beyon"}));
  ASSERT_TRUE(ResizeLevel(level, 2, 1, &error));
  EXPECT_EQ(Rows(level), (std::vector<std::string>{"12"}));
  EXPECT_STREQ(level.rows[1].Text(), "");
  ASSERT_TRUE(ResizeLevel(level, 3, 2, &error));
  EXPECT_EQ(Rows(level), (std::vector<std::string>{"121", "111"}));

  ASSERT_TRUE(ResizeLevel(level, kMaxRowLength, kMaxRows, &error));
  EXPECT_EQ(level.rows[kMaxRows - 1].Length(), static_cast<uint32_t>(kMaxRowLength));
  for (const auto& [w, h, says] : std::vector<std::tuple<double, double, std::string>>{
           {1023, 2, "the width 1023 is outside 0..1022"},
           {2, 101, "the height 101 is outside 0..100"},
           {-1, 2, "the width -1 is outside"},
           {NAN, 2, "the width nan is outside"}}) {
    Level before;
    SetRows(before, {"12"}, 2);
    error.clear();
    EXPECT_FALSE(ResizeLevel(before, w, h, &error));
    EXPECT_NE(error.find(says), std::string::npos) << error;
    EXPECT_EQ(Rows(before), (std::vector<std::string>{"12"}));
    EXPECT_EQ(before.width, 2);
  }
}

// Objects are stored at cell plus 10, so {2, 3} becomes (12, 13). ObjectAt truncates its
// coordinates, (2.0, 3.9) finding cell (2, 3), and when two objects share a cell the higher index
// wins. Deleting index 0 moves lamp down and empties the freed name.
TEST(Objects, PlacedMovedFoundAndDeletedUpToTen) {
  Level level;
  SetRows(level, {"1111"}, 4);
  EXPECT_EQ(AddObject(level, {2, 3}, "door"), 0);
  EXPECT_EQ(level.obj_x[0], 12);  // drawn on column x - 10, row y - 10
  EXPECT_EQ(level.obj_y[0], 13);
  EXPECT_EQ(AddObject(level, {5, 5}, "lamp"), 1);
  EXPECT_EQ(ObjectAt(level, 2.0, 3.9), 0);
  EXPECT_EQ(ObjectAt(level, 5.5, 5.5), 1);
  EXPECT_EQ(ObjectAt(level, 3.0, 3.0), -1);
  MoveObject(level, 1, {2, 3});  // now on top of the first: the later one is found
  EXPECT_EQ(ObjectAt(level, 2.5, 3.5), 1);
  DeleteObject(level, 0);
  EXPECT_EQ(level.object_count, 1);
  EXPECT_STREQ(level.obj_name[0].Text(), "lamp");
  EXPECT_STREQ(level.obj_name[1].Text(), "");
  for (int i = 1; i < kMaxObjects; ++i) EXPECT_EQ(AddObject(level, {i, 0}, "x"), i);
  EXPECT_EQ(AddObject(level, {0, 0}, "eleventh"), -1);
  EXPECT_EQ(ObjectCount(level), kMaxObjects);
  level.object_count = -2;  // as a file may say: no objects
  EXPECT_EQ(ObjectCount(level), 0);
  EXPECT_EQ(ObjectAt(level, 2.5, 3.5), -1);
}

}  // namespace
}  // namespace zandrel
