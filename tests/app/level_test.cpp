// Level model and ".mil" files, against real files in a temporary folder,
// a full small disk and a file size limit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/status.h"
#include "level.h"
#include "small_disk.h"

namespace zandrel {
namespace {

// Each test gets its own new folder from mkdtemp, which fills in the XXXXXX of the pattern, and
// TearDown removes the folder with all it holds; Path names a file inside it.
class LevelFiles : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  void SetUp() override {
    char pattern[] = "/tmp/qbx-level.XXXXXX";
    dir = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Path(const char* name) const { return (dir / name).string(); }
  // Returns the file's bytes exactly, CR LF pairs included, which the layout checks compare
  // against.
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

// Compares all kMaxRows rows and all kMaxObjects object slots, not only those within height and
// object_count, so a refused load that touched anything past them still fails the test.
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

// The expected text shows the layout: three header lines, width, height, the rows, a star, the
// object count, then for each object x, y, name and value followed by a star, every line ending in
// CR LF. After the save no file named with .saving appended may remain.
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

// Fractions and negatives must come back equal: height 2.5 is written as 2.5 yet only two rows
// follow it, and x 0.125 and value -7 read back exactly.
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

// In the first file the width line " 2.5e0 " with its spaces reads as 2.5, and the height -3 means
// no rows are read, so row 0 keeps its text. The second file shows a plus sign and a leading point
// accepted, and inf as the object count ending as 0.
TEST_F(LevelFiles, NegativeCountsReadAsNoneAndOtherNumberLinesAsTheirNumber) {
  // Sizes may be any number, in any of its forms; a count or a position
  // that is not a number reads as 0.
  Write(Path("n.mil"), "a\r\nb\r\nc\r\n 2.5e0 \r\n-3\r\n*\r\n-1\r\n");
  Level level;
  level.rows[0] = "kept";
  std::string error;
  ASSERT_TRUE(ReadLevelFile(Path("n.mil").c_str(), level, &error)) << error;
  EXPECT_EQ(level.width, 2.5);
  EXPECT_EQ(level.height, -3);
  EXPECT_STREQ(level.rows[0].Text(), "kept");  // rows beyond those read stay
  EXPECT_EQ(level.object_count, -1);

  Write(Path("n.mil"), "a\r\nb\r\nc\r\n+2\r\n.0\r\n*\r\ninf\r\n");
  ASSERT_TRUE(ReadLevelFile(Path("n.mil").c_str(), level, &error)) << error;
  EXPECT_EQ(level.width, 2);
  EXPECT_EQ(level.height, 0);
  EXPECT_EQ(level.object_count, 0);
}

// Refused loads keep the level, say why and set the status: 3 for a file
// that cannot be read or ends early, 9 for more than the level can hold.
TEST_F(LevelFiles, BadFilesLeaveTheLevelUntouchedAndSetTheStatus) {
  // Inputs just past the limits: a 1500-character row, 11 object blocks and 101 rows.
  std::string long_row(1500, '1');
  std::string objects;
  for (int i = 0; i < 11; ++i) objects += "1\r\n2\r\nname\r\n3\r\n*\r\n";
  std::string many_rows;
  for (int i = 0; i < 101; ++i) many_rows += "11\r\n";
  const std::string head = "a\r\nb\r\nc\r\n";
  const auto object = [&](const char* x, const char* y, const char* value) {
    return head + "2\r\n0\r\n*\r\n1\r\n" + x + "\r\n" + y + "\r\nname\r\n" + value + "\r\n*\r\n";
  };
  // A named pipe gives a path that exists but is not a regular file.
  ASSERT_EQ(mkfifo(Path("entry.mil").c_str(), 0644), 0);
  struct Case {
    const char* name;
    const char* file;  // null: the file does not exist
    std::string data;
    uint32_t code;
    const char* says;
  } cases[] = {
      {"missing", nullptr, "", 3, "cannot open"},
      {"a named pipe", "entry.mil", "", 3, "not a regular file"},
      {"empty", "e.mil", "", 3, "ends early"},
      {"short object block", "s.mil", head + "2\r\n1\r\n11\r\n*\r\n1\r\n4\r\n5\r\n", 3, "ends early"},
      {"short rows", "r.mil", head + "2\r\n3\r\n11\r\n", 3, "ends early"},
      {"more than 100 rows", "m.mil", head + "2\r\n101\r\n" + many_rows + "*\r\n0\r\n", 9,
       "the height 101 is above 100"},
      {"more than 10 objects", "o.mil", head + "2\r\n0\r\n*\r\n11\r\n" + objects, 9,
       "the object count 11 is above 10"},
      {"row too long", "l.mil", head + "1000\r\n1\r\n" + long_row + "\r\n*\r\n0\r\n", 9, "longer than 1022"},
      {"garbage", "g.mil", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\r\n\x05\x7f\r\n", 22), 3,
       "the width is not a number"},
      {"a word for the width", "word.mil", head + "wide\r\n2\r\n11\r\n11\r\n*\r\n0\r\n", 3,
       "the width is not a number"},
      {"an empty height line", "eh.mil", head + "2\r\n\r\n*\r\n0\r\n", 3, "the height is not a number"},
      {"hexadecimal width", "hex.mil", head + "0x10\r\n1\r\n11\r\n*\r\n0\r\n", 3,
       "the width is not a number"},
      {"not-a-number height", "nan.mil", head + "2\r\nnan\r\n*\r\n0\r\n", 3, "the height is not a number"},
      {"digits then a word", "dw.mil", head + "2 rows\r\n1\r\n11\r\n*\r\n0\r\n", 3,
       "the width is not a number"},
      {"huge width", "w.mil", head + "1e308\r\n0\r\n*\r\n0\r\n", 9, "the width 1e+308 is above 1022"},
      {"infinite height", "h.mil", head + "2\r\n-1e999\r\n*\r\n0\r\n", 9, "the height -inf is below -100"},
      {"huge object x", "x.mil", object("1e308", "1", "0"), 9, "object 0's x 1e+308 is above 1000000"},
      {"infinite object y", "y.mil", object("1", "1e400", "0"), 9, "object 0's y inf is above"},
      {"infinite object value", "v.mil", object("1", "1", "-1e400"), 9, "object 0's value -inf is below"},
  };
  // Each case starts from the same small level and a copy of it, with the status cleared so the
  // code checked is the one this load set.
  for (const Case& c : cases) {
    Level level, before;
    MakeSmall(level);
    MakeSmall(before);
    std::string path = c.file ? Path(c.file) : Path("absent.mil");
    // The pipe is never written: opening a FIFO for writing waits until a reader opens it.
    if (c.file && std::string(c.file) != "entry.mil") Write(path, c.data);
    qbx::ClearStatus();
    std::string error;
    EXPECT_FALSE(ReadLevelFile(path.c_str(), level, &error)) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(qbx::Status().code, c.code) << c.name;
    ExpectSame(level, before);
  }
}

// The level saved is the one in memory; the file on disk changes only when
// the whole new file is there.
class FullDisk : public LevelFiles {
 protected:
  const std::string old_file = "A\r\nB\r\nC\r\n3\r\n1\r\nold\r\n*\r\n0\r\n";
  // Two hundred columns by kMaxNewHeight rows, with row 5 changed to all C, so the saved text
  // differs from a freshly filled level.
  static void MakeLarge(Level& level) {
    std::string error;
    ASSERT_TRUE(FillNewLevel(level, 200, kMaxNewHeight, &error));  // about 20 KB
    level.rows[5] = std::string(200, 'C').c_str();
  }
  // Saves through the editor's routine; the outcome as one line.
  static std::string SaveAndDescribe(const std::string& path) {
    // saved() takes the name from LevelFile(); CameraX is set to 4 first because a successful save
    // resets it to 0, so the camera part tells a failed save from one that went through.
    LevelFile() = path.c_str();
    CameraX = 4;
    saved();
    return LevelMessage() + " | status " + std::to_string(qbx::Status().code) + " | camera " +
           std::to_string(static_cast<int>(CameraX));
  }
};

// Runs only when SmallDisk could mount its small disk. For the small level the disk is filled
// first; the large level does not fit by itself. Either way the old file, the names on the disk
// and the level in memory must be as before.
TEST_F(FullDisk, ASaveOnAFullDiskKeepsTheOldFileAndTheLevel) {
  qbx::test::SmallDisk disk(Path("disk"));
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const std::string path = disk.File("level.mil");
  Write(path, old_file);
  for (const bool large : {false, true}) {
    Level& level = CurrentLevel();
    MakeSmall(level);
    if (large) {
      MakeLarge(level);
    } else {
      disk.Fill();  // the small level would fit an empty disk
    }
    Level before;
    before.CopyFrom(level);
    EXPECT_EQ(SaveAndDescribe(path), "cannot save " + path + ": No space left on device | status 3 | camera 4")
        << (large ? "large" : "small");
    EXPECT_EQ(Read(path), old_file);
    const std::vector<std::string> left = large ? std::vector<std::string>{"level.mil"}
                                                : std::vector<std::string>{"filler", "level.mil"};
    EXPECT_EQ(disk.Names(), left);
    ExpectSame(level, before);
    disk.Unfill();
  }
  // With room again the level in memory is what gets saved.
  MakeSmall(CurrentLevel());
  // With room again the message is empty, the status 0 and the camera reset, and the file holds
  // exactly LevelFileText of the level.
  EXPECT_EQ(SaveAndDescribe(path), " | status 0 | camera 0");
  EXPECT_EQ(Read(path), LevelFileText(CurrentLevel()));
}

TEST_F(FullDisk, ASaveBeyondTheFileSizeLimitKeepsTheOldFileAndTheLevel) {
  const std::string path = Path("level.mil");
  Write(path, old_file);
  for (const bool large : {false, true}) {
    // The save and the checks run inside InChildWithFileLimit with the limit 10, and only the
    // returned string comes back; a level whose text changed during the save adds a note that
    // makes the comparison fail.
    const std::string outcome = qbx::test::InChildWithFileLimit(10, [&] {
      Level& level = CurrentLevel();
      MakeSmall(level);
      if (large) MakeLarge(level);
      const std::string text = LevelFileText(level);
      std::string result = SaveAndDescribe(path);
      if (LevelFileText(level) != text) result += " | the level changed";
      return result;
    });
    EXPECT_EQ(outcome, "cannot save " + path + ": File too large | status 3 | camera 4")
        << (large ? "large" : "small");
    EXPECT_EQ(Read(path), old_file);
    // Only level.mil remains in the folder, so a refused save leaves no side file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  }
}

// FillNewLevel fills rows 0 through the height, three rows for height 2, with 1s and leaves the
// row after them as it was.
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

// An accepted size sets the width and status 0; a refused one keeps the width 7, sets status 9 and
// gives the exact message. The messages show a limit of 1022 for the width and 99 for the height,
// which infinity exceeds.
TEST(NewLevel, RefusesSizesTheArraysOrTheLineReaderCannotHoldAndSaysWhy) {
  struct Case {
    double w, h;
    const char* error;  // empty: accepted
  } cases[] = {{kMaxRowLength, kMaxNewHeight, ""},
               {kMaxRowLength + 1, 2, "the width 1023 is above 1022"},
               {4, 120, "the height 120 is above 99"},
               {-3, 2, "the width -3 is below 0"},
               {4, -0.5, "the height -0.5 is below 0"},
               {NAN, 2, "the width nan is not a number"},
               {4, INFINITY, "the height inf is above 99"}};
  for (const Case& c : cases) {
    Level level;
    level.width = 7;
    qbx::ClearStatus();
    std::string error;
    const bool ok = !*c.error;
    EXPECT_EQ(FillNewLevel(level, c.w, c.h, &error), ok) << c.w << " x " << c.h;
    EXPECT_EQ(level.width, ok ? c.w : 7);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(qbx::Status().code, ok ? 0u : 9u) << c.w << " x " << c.h;
  }
}

// A clean save leaves no message and sets both cameras to 0. loaded() then reads the file back
// over the changed row 0 but keeps CameraX; loading a missing file names it in the message and
// leaves the level in memory alone.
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
