// The mouse tools, frame by frame, on a level and its history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history.h"
#include "level.h"
#include "level_edit.h"
#include "tools.h"
#include "view.h"

namespace zandrel {
namespace {

// A 12 x 8 level of "1" at 100 % with the camera at 0: the pointer at
// (x, y) paints cell (x / 25, y / 25); rows 3 to 16 lie in the painting area.
class ToolsTest : public ::testing::Test {
 protected:
  Level level;
  History history;
  Tools tools;
  std::string message;
  bool left_before = false, right_before = false;

  void SetUp() override {
    level.width = 12;
    level.height = 8;
    for (int r = 0; r < 8; ++r) level.rows[r] = std::string(12, '1').c_str();
  }
  ToolRequest Frame(double x, double y, bool left, bool right = false, const char* keys = "") {
    PointerInput in;
    in.x = x;
    in.y = y;
    in.left = left;
    in.right = right;
    in.left_pressed = left && !left_before;
    in.right_pressed = right && !right_before;
    left_before = left;
    right_before = right;
    const std::string k = keys;
    in.shift = k.find('S') != std::string::npos;
    in.fill_key = k.find('F') != std::string::npos;
    in.object_key = k.find('O') != std::string::npos;
    return tools.Frame(in, Camera{}, 25, 'C', level, history, &message);
  }
  // The pointer's position for a cell (its middle).
  static double At(int cell) { return cell * 25 + 12; }
  std::string Row(int r) const { return level.rows[r].Text(); }
};

TEST_F(ToolsTest, AStrokePaintsEveryCellThePointerPassedAndIsOneStep) {
  Frame(At(1), At(3), true);
  Frame(At(6), At(5), true);  // a jump of five cells in one frame
  Frame(At(6), At(5), false);
  EXPECT_EQ(Row(3), "1CC111111111");
  EXPECT_EQ(Row(4), "111CC1111111");
  EXPECT_EQ(Row(5), "11111CC11111");
  EXPECT_EQ(history.UndoSteps(), 1u);
  history.Undo(level);
  EXPECT_EQ(Row(3), std::string(12, '1'));
  EXPECT_EQ(Row(4), std::string(12, '1'));
}

TEST_F(ToolsTest, TheBarsAreNeverPaintedNotEvenByTheSecondButton) {
  Frame(At(2), 440, false, true);  // the bottom bar: the second button clears nothing
  Frame(At(2), 440, false, false);
  Frame(At(2), 50, true);  // the top bar
  Frame(At(2), 50, false);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(Row(r), std::string(12, '1')) << r;
  EXPECT_EQ(history.UndoSteps(), 0u);
  // Started below the bar, a stroke of the second button clears.
  Frame(At(2), At(7), false, true);
  Frame(At(2), At(7), false, false);
  EXPECT_EQ(Row(7), "11o111111111");
}

TEST_F(ToolsTest, ShiftDragFillsTheRectangleOnRelease) {
  Frame(At(8), At(6), true, false, "S");
  Frame(At(5), At(4), true, false, "S");
  EXPECT_EQ(tools.gesture(), Tools::Gesture::kRect);
  EXPECT_EQ(Row(5), std::string(12, '1'));  // nothing before the release
  Frame(At(5), At(4), false);
  EXPECT_EQ(Row(3), std::string(12, '1'));
  for (int r = 4; r <= 6; ++r) EXPECT_EQ(Row(r), "11111CCCC111") << r;
  EXPECT_EQ(Row(7), std::string(12, '1'));
  EXPECT_EQ(history.UndoSteps(), 1u);
}

TEST_F(ToolsTest, FClickFillsTheRegionAsOneStep) {
  level.rows[5] = "222222222222";
  Frame(At(3), At(6), true, false, "F");
  Frame(At(3), At(6), false);
  EXPECT_EQ(Row(5), "222222222222");
  EXPECT_EQ(Row(6), std::string(12, 'C'));
  EXPECT_EQ(Row(7), std::string(12, 'C'));
  EXPECT_EQ(Row(4), std::string(12, '1'));
  EXPECT_EQ(history.UndoSteps(), 1u);
}

TEST_F(ToolsTest, ObjectsArePlacedMovedRenamedAndDeletedWithO) {
  ToolRequest r = Frame(At(4), At(5), true, false, "O");
  EXPECT_EQ(r.kind, ToolRequest::kNameNewObject);  // the editor asks for the name
  EXPECT_EQ(r.cell, (Cell{4, 5}));
  Frame(At(4), At(5), false, false, "O");
  AddObject(level, r.cell, "door");

  Frame(At(4), At(5), true, false, "O");  // drag it two cells right
  Frame(At(6), At(5), true, false, "O");
  r = Frame(At(6), At(5), false, false, "O");
  EXPECT_EQ(r.kind, ToolRequest::kNone);
  EXPECT_EQ(ObjectCell(level, 0), (Cell{6, 5}));
  EXPECT_EQ(history.UndoSteps(), 1u);

  Frame(At(6), At(5), true, false, "O");  // a click on it: rename
  r = Frame(At(6), At(5), false, false, "O");
  EXPECT_EQ(r.kind, ToolRequest::kRenameObject);
  EXPECT_EQ(r.object, 0);

  Frame(At(6), At(5), false, true, "O");  // the second button deletes
  Frame(At(6), At(5), false, false, "O");
  EXPECT_EQ(ObjectCount(level), 0);
  history.Undo(level);
  EXPECT_EQ(ObjectCount(level), 1);

  for (int i = 1; i < kMaxObjects; ++i) AddObject(level, Cell{i, 7}, "x");
  r = Frame(At(1), At(4), true, false, "O");
  EXPECT_EQ(r.kind, ToolRequest::kNone);
  EXPECT_EQ(message, "A level holds at most 10 objects");
}

TEST_F(ToolsTest, FinishingAStrokeEndsItsStep) {
  Frame(At(1), At(3), true);
  tools.Finish(level, history);
  EXPECT_EQ(history.UndoSteps(), 1u);
  Frame(At(2), At(3), true);  // still held: no new stroke until a new press
  EXPECT_EQ(Row(3), "1C1111111111");
}

}  // namespace
}  // namespace zandrel
