// Level model and ".mil" files, against real files in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "level.h"

namespace zandrel {
namespace {

class LevelFiles : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  void SetUp() override {
    char pattern[] = "/tmp/qbx-level.XXXXXX";
    dir = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Path(const char* name) const { return (dir / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void Write(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
  }
};

// A small level: width 3, height 2, rows "123" and "ccb".
void MakeSmall(Level& level) {
  level.header_a = "head A";
  level.header_b = "head B";
  level.header_c = "";
  level.width = 3;
  level.height = 2;
  level.rows[0] = "123";
  level.rows[1] = "ccb";
  level.object_count = 0;
}

void ExpectSame(const Level& a, const Level& b) {
  EXPECT_STREQ(a.header_a.Text(), b.header_a.Text());
  EXPECT_STREQ(a.header_b.Text(), b.header_b.Text());
  EXPECT_STREQ(a.header_c.Text(), b.header_c.Text());
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.object_count, b.object_count);
  for (int r = 0; r < kMaxRows; ++r) EXPECT_STREQ(a.rows[r].Text(), b.rows[r].Text()) << r;
  for (int i = 0; i < kMaxObjects; ++i) {
    EXPECT_EQ(a.obj_x[i], b.obj_x[i]);
    EXPECT_EQ(a.obj_y[i], b.obj_y[i]);
    EXPECT_STREQ(a.obj_name[i].Text(), b.obj_name[i].Text());
    EXPECT_EQ(a.obj_value[i], b.obj_value[i]);
  }
}

TEST_F(LevelFiles, SavesTheLayoutByteForByte) {
  Level level;
  MakeSmall(level);
  std::string error;
  ASSERT_TRUE(WriteLevelFile(Path("a.mil").c_str(), level, &error)) << error;
  EXPECT_EQ(Read(Path("a.mil")), "head A\r\nhead B\r\n\r\n3\r\n2\r\n123\r\nccb\r\n*\r\n0\r\n");

  level.object_count = 1;
  level.obj_x[0] = 12;
  level.obj_y[0] = 11;
  level.obj_name[0] = "door";
  level.obj_value[0] = 5;
  ASSERT_TRUE(WriteLevelFile(Path("b.mil").c_str(), level, &error)) << error;
  EXPECT_EQ(Read(Path("b.mil")),
            "head A\r\nhead B\r\n\r\n3\r\n2\r\n123\r\nccb\r\n*\r\n1\r\n12\r\n11\r\ndoor\r\n5\r\n*\r\n");
  EXPECT_FALSE(std::filesystem::exists(Path("b.mil.saving")));
}

TEST_F(LevelFiles, SaveThenLoadGivesTheSameLevelQuirksIncluded) {
  Level level;
  MakeSmall(level);
  level.height = 2.5;  // writes "2.5" and the rows of its integer part
  level.object_count = 2;
  level.obj_x[1] = 0.125;
  level.obj_name[1] = "lamp post";
  level.obj_value[1] = -7;
  std::string error;
  ASSERT_TRUE(WriteLevelFile(Path("q.mil").c_str(), level, &error)) << error;
  EXPECT_NE(Read(Path("q.mil")).find("\r\n2.5\r\n123\r\nccb\r\n*\r\n2\r\n"), std::string::npos);
  Level loaded_level;
  ASSERT_TRUE(ReadLevelFile(Path("q.mil").c_str(), loaded_level, &error)) << error;
  ExpectSame(loaded_level, level);
}

TEST_F(LevelFiles, TheLargestNewLevelReadsBackWhole) {
  // The width limit is what the line reader hands back in one piece.
  Level level;
  std::string error;
  ASSERT_TRUE(FillNewLevel(level, kMaxRowLength, kMaxNewHeight, &error));
  ASSERT_TRUE(WriteLevelFile(Path("big.mil").c_str(), level, &error)) << error;
  Level back;
  ASSERT_TRUE(ReadLevelFile(Path("big.mil").c_str(), back, &error)) << error;
  EXPECT_EQ(back.rows[0].Length(), static_cast<uint32_t>(kMaxRowLength));
  EXPECT_EQ(back.rows[kMaxNewHeight - 1].Length(), static_cast<uint32_t>(kMaxRowLength));
  EXPECT_EQ(back.height, kMaxNewHeight);
}

TEST_F(LevelFiles, NegativeCountsAndNonNumbersReadAsNone) {
  Write(Path("n.mil"), "a\r\nb\r\nc\r\nwide\r\n-3\r\n*\r\n-1\r\n");
  Level level;
  level.rows[0] = "kept";
  std::string error;
  ASSERT_TRUE(ReadLevelFile(Path("n.mil").c_str(), level, &error)) << error;
  EXPECT_EQ(level.width, 0);
  EXPECT_EQ(level.height, -3);
  EXPECT_STREQ(level.rows[0].Text(), "kept");  // rows beyond those read stay
  EXPECT_EQ(level.object_count, -1);
}

TEST_F(LevelFiles, BadFilesLeaveTheLevelUntouched) {
  std::string long_row(1500, '1');
  std::string objects;
  for (int i = 0; i < 11; ++i) objects += "1\r\n2\r\nname\r\n3\r\n*\r\n";
  std::string many_rows;
  for (int i = 0; i < 101; ++i) many_rows += "11\r\n";
  struct Case {
    const char* name;
    const char* file;  // null: the file does not exist
    std::string data;
  } cases[] = {
      {"missing", nullptr, ""},
      {"empty", "e.mil", ""},
      {"short object block", "s.mil", "a\r\nb\r\nc\r\n2\r\n1\r\n11\r\n*\r\n1\r\n4\r\n5\r\n"},
      {"short rows", "r.mil", "a\r\nb\r\nc\r\n2\r\n3\r\n11\r\n"},
      {"more than 100 rows", "m.mil", "a\r\nb\r\nc\r\n2\r\n101\r\n" + many_rows + "*\r\n0\r\n"},
      {"more than 10 objects", "o.mil", "a\r\nb\r\nc\r\n2\r\n0\r\n*\r\n11\r\n" + objects},
      {"row too long", "l.mil", "a\r\nb\r\nc\r\n1500\r\n1\r\n" + long_row + "\r\n*\r\n0\r\n"},
      {"garbage", "g.mil", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
  };
  for (const Case& c : cases) {
    Level level, before;
    MakeSmall(level);
    MakeSmall(before);
    std::string path = c.file ? Path(c.file) : Path("absent.mil");
    if (c.file) Write(path, c.data);
    std::string error;
    EXPECT_FALSE(ReadLevelFile(path.c_str(), level, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    ExpectSame(level, before);
  }
}

TEST_F(LevelFiles, FailedSaveKeepsTheOldFile) {
  Level level;
  MakeSmall(level);
  Write(Path("keep.mil"), "old contents");
  // The new file cannot be made beside the old one (a folder has its name),
  // which holds for any user, root included.
  std::filesystem::create_directory(Path("keep.mil.saving"));
  std::string error;
  EXPECT_FALSE(WriteLevelFile(Path("keep.mil").c_str(), level, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Read(Path("keep.mil")), "old contents");

  // A folder that does not exist: nothing written, nothing left behind.
  EXPECT_FALSE(WriteLevelFile(Path("no/such/x.mil").c_str(), level, &error));
}

TEST(NewLevel, FillsOneRowMoreThanTheHeight) {
  Level level;
  level.rows[3] = "untouched";
  level.rows[4] = "abcdefg";
  std::string error;
  ASSERT_TRUE(FillNewLevel(level, 4, 2, &error)) << error;
  for (int r = 0; r <= 2; ++r) EXPECT_STREQ(level.rows[r].Text(), "1111") << r;
  EXPECT_STREQ(level.rows[3].Text(), "untouched");

  // A longer row: each cell is rebuilt from the piece after it, so one
  // character of the old tail survives.
  ASSERT_TRUE(FillNewLevel(level, 4, 4, &error));
  EXPECT_STREQ(level.rows[4].Text(), "1111e");
}

TEST(NewLevel, RefusesSizesTheArraysOrTheLineReaderCannotHold) {
  struct Case {
    double w, h;
    bool ok;
  } cases[] = {{kMaxRowLength, kMaxNewHeight, true}, {kMaxRowLength + 1, 2, false},
               {4, kMaxNewHeight + 1, false}, {-1, 2, false}, {4, -2, false}};
  for (const Case& c : cases) {
    Level level;
    level.width = 7;
    std::string error;
    EXPECT_EQ(FillNewLevel(level, c.w, c.h, &error), c.ok) << c.w << " x " << c.h;
    EXPECT_EQ(level.width, c.ok ? c.w : 7);
    EXPECT_EQ(error.empty(), c.ok);
  }
}

TEST_F(LevelFiles, RoutinesReportFailuresAndResetTheCameraOnSave) {
  LevelFile() = Path("r.mil").c_str();
  MakeSmall(CurrentLevel());
  CameraX = 5;
  CameraY = 6;
  saved();
  EXPECT_EQ(LevelMessage(), "");
  EXPECT_EQ(CameraX, 0);
  EXPECT_EQ(CameraY, 0);
  CameraX = 3;
  CurrentLevel().rows[0] = "zzz";
  loaded();
  EXPECT_EQ(LevelMessage(), "");
  EXPECT_STREQ(CurrentLevel().rows[0].Text(), "123");
  EXPECT_EQ(CameraX, 3);  // loading keeps the scroll position
  LevelFile() = Path("missing.mil").c_str();
  loaded();
  EXPECT_NE(LevelMessage().find("missing.mil"), std::string::npos);
  EXPECT_STREQ(CurrentLevel().rows[0].Text(), "123");
}

}  // namespace
}  // namespace zandrel
