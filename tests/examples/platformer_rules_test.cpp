// The platformer example's own rules, without a display: its level reader
// on real files (good ones, and broken ones that must give a reason, never
// end the program) and the player's moves against a tile grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "child_process.h"
#include "level.h"
#include "player.h"

namespace platformer {
namespace {

using qbx::test::TempDir;
using qbx::test::WriteFile;

// A level file as the editor writes it: rows, then objects (x, y as the
// editor stores them, name).
struct Placed {
  int x, y;
  std::string name;
};
std::string LevelText(int width, const std::vector<std::string>& rows, const std::vector<Placed>& objects = {}) {
  std::string t = "a\r\nb\r\nc\r\n" + std::to_string(width) + "\r\n" + std::to_string(rows.size()) + "\r\n";
  for (const std::string& r : rows) t += r + "\r\n";
  t += "*\r\n" + std::to_string(objects.size()) + "\r\n";
  for (const Placed& o : objects) t += std::to_string(o.x) + "\r\n" + std::to_string(o.y) + "\r\n" + o.name + "\r\n0\r\n*\r\n";
  return t;
}

Level Load(const std::string& text) {
  TempDir dir;
  WriteFile(dir.File("l.mil"), text);
  Level level;
  std::string error;
  EXPECT_TRUE(LoadLevel(dir.File("l.mil").c_str(), &level, &error)) << error;
  return level;
}

TEST(PlatformerLevel, ReadsRowsAndObjectsAsTheEditorWritesThem) {
  const Level level = Load(LevelText(4, {"eeee", "e1ce", "44"}, {{12, 11, "start"}, {13, 10, "goal"}}));
  ASSERT_EQ(level.width, 4);
  ASSERT_EQ(level.height, 3);
  EXPECT_EQ(level.rows[2], "44ee");  // a short row is filled with empty cells
  EXPECT_TRUE(level.Solid(1, 1));
  EXPECT_FALSE(level.Solid(2, 1));   // the pipe is scenery
  EXPECT_TRUE(level.Solid(-1, 0));   // the sides are walls
  EXPECT_TRUE(level.Solid(4, 0));
  EXPECT_FALSE(level.Solid(0, -1));  // above and below is open
  EXPECT_FALSE(level.Solid(0, 3));
  ASSERT_NE(level.Find("start"), nullptr);
  EXPECT_EQ(level.Find("start")->col, 2);
  EXPECT_EQ(level.Find("start")->row, 1);
  EXPECT_EQ(level.Find("goal")->col, 3);
  EXPECT_EQ(level.Find("door"), nullptr);
}

TEST(PlatformerLevel, BrokenFilesGiveAReasonAndLeaveTheLevel) {
  const std::string long_row(1100, '1');
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"empty", "", "the file ends early"},
      {"no rows", "a\r\nb\r\nc\r\n3\r\n2\r\n111\r\n", "the file ends early"},
      {"no objects", "a\r\nb\r\nc\r\n3\r\n1\r\n111\r\n*\r\n", "the file ends early"},
      {"half an object", "a\r\nb\r\nc\r\n3\r\n1\r\n111\r\n*\r\n1\r\n12\r\n", "the file ends early"},
      {"width not a number", "a\r\nb\r\nc\r\nwide\r\n1\r\n", "the width should be a number"},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "the file ends early"},
      {"fractional width", "a\r\nb\r\nc\r\n2.5\r\n1\r\n", "the width should be a whole number"},
      {"zero height", "a\r\nb\r\nc\r\n3\r\n0\r\n", "the height should be a number from 1 to 100"},
      {"too high", "a\r\nb\r\nc\r\n3\r\n101\r\n", "the height should be a number from 1 to 100"},
      {"too many objects", "a\r\nb\r\nc\r\n1\r\n1\r\n1\r\n*\r\n11\r\n",
       "the object count should be a number from 0 to 10"},
      {"object x not a number", "a\r\nb\r\nc\r\n1\r\n1\r\n1\r\n*\r\n1\r\nleft\r\n", "an object's x should be a number"},
      {"row too long", "a\r\nb\r\nc\r\n3\r\n1\r\n" + long_row + "\r\n*\r\n0\r\n", "a line is longer than 1022"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteFile(dir.File("bad.mil"), c.text);
    Level level = Load(LevelText(1, {"X"}));
    std::string error;
    EXPECT_FALSE(LoadLevel(dir.File("bad.mil").c_str(), &level, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(error.rfind(dir.File("bad.mil") + ": ", 0), 0u) << c.what << ": " << error;
    EXPECT_EQ(level.rows, std::vector<std::string>{"X"}) << c.what;
  }
  Level level;
  std::string error;
  EXPECT_FALSE(LoadLevel(dir.File("missing.mil").c_str(), &level, &error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

// A room 10 wide: floor on row 8, a wall at column 6 on rows 5 to 7, a
// ceiling block at column 2, row 4.
Level Room() {
  Level level;
  level.width = 10;
  level.height = 10;
  level.rows = {"eeeeeeeeee", "eeeeeeeeee", "eeeeeeeeee", "eeeeeeeeee", "ee1eeeeeee",
                "eeeeee1eee", "eeeeee1eee", "eeeeee1eee", "4444444444", "eeeeeeeeee"};
  return level;
}

void Frames(Player& p, const Level& level, const Controls& c, int frames) {
  for (int i = 0; i < frames; ++i) Step(p, level, c);
}

TEST(PlatformerPlayer, LandsOnTheRowAndStopsAtTheWall) {
  const Level level = Room();
  Player p = PlayerAt(1, 1, 18, 24);
  EXPECT_EQ(p.x, 28);  // centred in column 1
  Frames(p, level, {}, 60);
  EXPECT_TRUE(p.on_ground);
  EXPECT_EQ(p.y + p.height, 8 * kTileSize);  // feet on the floor's top edge
  Frames(p, level, {1, false}, 120);
  EXPECT_EQ(p.x + p.width, 6 * kTileSize);  // against the wall's left side
  EXPECT_EQ(p.y + p.height, 8 * kTileSize);
  Frames(p, level, {-1, false}, 200);
  EXPECT_EQ(p.x, 0);  // the level's left side is a wall too
  EXPECT_TRUE(p.facing_left);
}

TEST(PlatformerPlayer, JumpsOnlyFromTheGroundAndBumpsItsHead) {
  const Level level = Room();
  Player p = PlayerAt(4, 7, 18, 24);
  Frames(p, level, {}, 2);
  ASSERT_TRUE(p.on_ground);
  const double floor_y = p.y;
  Step(p, level, {0, true});
  EXPECT_LT(p.y, floor_y);
  EXPECT_FALSE(p.on_ground);
  double top = p.y;
  for (int i = 0; i < 30; ++i) {
    Step(p, level, {0, true});  // held in the air: no second jump
    top = std::min(top, p.y);
  }
  EXPECT_GT(p.vy, 0);  // on its way down
  EXPECT_NEAR(floor_y - top, kJumpSpeed * kJumpSpeed / (2 * kGravity), kJumpSpeed);
  Frames(p, level, {}, 20);
  EXPECT_EQ(p.y, floor_y);
  EXPECT_TRUE(p.on_ground);

  // Under the block at column 2 the head stops at the block's bottom edge,
  // short of the full jump.
  Player q = PlayerAt(2, 7, 18, 24);
  Frames(q, level, {}, 2);
  double highest = q.y;
  for (int i = 0; i < 40; ++i) {
    Step(q, level, {0, i == 0});
    highest = std::min(highest, q.y);
  }
  EXPECT_EQ(highest, 5 * kTileSize);
  EXPECT_TRUE(q.on_ground);
}

TEST(PlatformerPlayer, RunsAtMostFullSpeedAndTakesNoNonsense) {
  const Level level = Room();
  Player p = PlayerAt(1, 7, 18, 24);
  Frames(p, level, {}, 2);
  const double x = p.x;
  Step(p, level, {5, false});
  EXPECT_EQ(p.x, x + kRunSpeed);
  Step(p, level, {std::numeric_limits<double>::quiet_NaN(), false});
  EXPECT_EQ(p.x, x + kRunSpeed);  // not a number reads as standing still
}

}  // namespace
}  // namespace platformer
