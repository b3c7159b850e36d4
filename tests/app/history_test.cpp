// Undo history: steps, undo and redo, the saved mark, and the memory bound.
#include <gtest/gtest.h>

#include <string>

#include "history.h"
#include "level.h"
#include "level_edit.h"

namespace zandrel {
namespace {

void MakeLevel(Level& level, int width, int height, char code) {
  level.width = width;
  level.height = height;
  for (int r = 0; r < height; ++r) level.rows[r] = std::string(width, code).c_str();
}

std::string Row(const Level& level, int r) { return level.rows[r].Text(); }

TEST(History, EachStepUndoesAndRedoesWholeAndANewEditDropsTheRedoSteps) {
  Level level;
  MakeLevel(level, 6, 4, '1');
  History h;
  EXPECT_FALSE(h.Modified());

  h.Begin(level);  // a stroke over two rows
  PaintCell(level, 1, 0, 'C');
  PaintCell(level, 2, 1, 'C');
  EXPECT_TRUE(h.End(level));
  h.Begin(level);  // a fill
  FillRect(level, {0, 2}, {5, 3}, 'b');
  EXPECT_TRUE(h.End(level));
  h.Begin(level);  // nothing changed: no step
  EXPECT_FALSE(h.End(level));
  EXPECT_EQ(h.UndoSteps(), 2u);

  ASSERT_TRUE(h.Undo(level));
  EXPECT_EQ(Row(level, 2), "111111");
  EXPECT_EQ(Row(level, 0), "1C1111");
  ASSERT_TRUE(h.Undo(level));
  EXPECT_EQ(Row(level, 0), "111111");
  EXPECT_EQ(Row(level, 1), "111111");
  EXPECT_FALSE(h.Undo(level));
  ASSERT_TRUE(h.Redo(level));
  EXPECT_EQ(Row(level, 1), "11C111");
  EXPECT_EQ(h.RedoSteps(), 1u);

  h.Begin(level);
  PaintCell(level, 5, 3, 'X');
  h.End(level);
  EXPECT_EQ(h.RedoSteps(), 0u);
  EXPECT_FALSE(h.Redo(level));
  EXPECT_EQ(Row(level, 2), "111111");
  EXPECT_EQ(Row(level, 3), "11111X");
}

TEST(History, SizeObjectsAndRowLengthsComeBackToo) {
  Level level;
  MakeLevel(level, 4, 2, '1');
  level.rows[50] = "kept beyond the height";
  AddObject(level, {1, 1}, "door");
  History h;
  h.Begin(level);
  std::string error;
  ASSERT_TRUE(ResizeLevel(level, 2, 3, &error));
  AddObject(level, {0, 2}, "lamp");
  DeleteObject(level, 0);
  h.End(level);
  ASSERT_TRUE(h.Undo(level));
  EXPECT_EQ(level.width, 4);
  EXPECT_EQ(level.height, 2);
  EXPECT_EQ(Row(level, 0), "1111");
  EXPECT_EQ(Row(level, 2), "");
  EXPECT_EQ(Row(level, 50), "kept beyond the height");
  EXPECT_EQ(level.object_count, 1);
  EXPECT_STREQ(level.obj_name[0].Text(), "door");
  EXPECT_EQ(level.obj_x[0], 11);
  ASSERT_TRUE(h.Redo(level));
  EXPECT_EQ(Row(level, 2), "11");
  EXPECT_STREQ(level.obj_name[0].Text(), "lamp");
  EXPECT_EQ(level.object_count, 1);
}

TEST(History, TheSavedMarkFollowsUndoRedoAndIsLostWithTheStepsAfterIt) {
  Level level;
  MakeLevel(level, 3, 1, '1');
  History h;
  const auto paint = [&](double col, char code) {
    h.Begin(level);
    PaintCell(level, col, 0, code);
    h.End(level);
  };
  paint(0, 'a');
  EXPECT_TRUE(h.Modified());
  h.MarkSaved();
  EXPECT_FALSE(h.Modified());
  paint(1, 'b');
  EXPECT_TRUE(h.Modified());
  h.Undo(level);
  EXPECT_FALSE(h.Modified());  // back where the file is
  h.Undo(level);
  EXPECT_TRUE(h.Modified());
  h.Redo(level);
  EXPECT_FALSE(h.Modified());
  h.Undo(level);
  paint(2, 'c');  // the saved state can no longer be reached
  h.Undo(level);
  EXPECT_TRUE(h.Modified());

  h.Clear(false);  // a new level, never saved
  EXPECT_TRUE(h.Modified());
  EXPECT_EQ(h.UndoSteps(), 0u);
  h.Clear(true);  // a level loaded
  EXPECT_FALSE(h.Modified());
}

TEST(History, KeepsAtLeastAThousandStepsAndBeyondThemOnlyWhatFitsTheBudget) {
  Level level;
  MakeLevel(level, 1000, 1, '1');
  History h(100 * 1024);  // far less than 1000 steps of whole rows take
  // Steps 0..999 paint cell i with "b" or "a", steps 1000..1099 paint the
  // first hundred cells again with "c".
  const auto step = [&](int i) {
    h.Begin(level);
    PaintCell(level, i % 1000, 0, i >= 1000 ? 'c' : (i % 2 ? 'a' : 'b'));
    EXPECT_TRUE(h.End(level));
  };
  for (int i = 0; i < 1000; ++i) step(i);
  EXPECT_EQ(h.UndoSteps(), 1000u);
  for (int i = 1000; i < 1100; ++i) step(i);
  EXPECT_EQ(h.UndoSteps(), History::kMinSteps);
  EXPECT_LE(h.Bytes(), size_t{5} << 20);
  // All the way back: to the state after step 99, the oldest one dropped.
  while (h.Undo(level)) {
  }
  std::string expected(1000, '1');
  for (int i = 0; i < 100; ++i) expected[i] = i % 2 ? 'a' : 'b';
  EXPECT_EQ(Row(level, 0), expected);
}

}  // namespace
}  // namespace zandrel
