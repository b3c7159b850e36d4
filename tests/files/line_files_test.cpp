// Numbered line files: the written form, reading lines and numbers, the
// ranges and their codes, write-back on selection and at the end, lines
// that the program did not touch, the refusals that keep data safe, files
// from the pack and memory, and a full disk during the write-back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/status.h"
#include "files/line_files.h"
#include "files/memory_file.h"
#include "files/pack.h"
#include "files_fixture.h"
#include "small_disk.h"

namespace qbx::test {
namespace {

class LineFiles : public FilesTest {
 protected:
  void TearDown() override {
    LineFileEnd();  // nothing left for the next test
    FilesTest::TearDown();
  }
  std::string Get(const std::string& file, int32_t line) { return LineFileGet(file.c_str(), line).Text(); }
};

TEST_F(LineFiles, ANewFileIsWrittenAtTheEnd) {
  EXPECT_EQ(LineFilePut("new.txt", 2, "a"), 0);
  EXPECT_EQ(Status().code, 3u);  // the file was not there to read
  EXPECT_FALSE(std::filesystem::exists(Path("new.txt")));
  EXPECT_EQ(Get("new.txt", 2), "a");
  EXPECT_EQ(Get("new.txt", 0), "");
  LineFileEnd();
  EXPECT_EQ(Read("new.txt"), "\r\n\r\na\r\n");
}

TEST_F(LineFiles, ReadingLinesAndNumbers) {
  Write("three.txt", "one\r\n 2.5e1 \nx \t\r\n");
  EXPECT_EQ(Get("three.txt", 0), "one");
  EXPECT_EQ(Get("three.txt", 2), "x ");
  EXPECT_EQ(Get("three.txt", 5), "");
  EXPECT_EQ(Status().code, 0u);
  double number = 0;
  int32_t whole = 0;
  LineFileGet("three.txt", 1, number);
  LineFileGet("three.txt", 1, whole);
  EXPECT_EQ(number, 25.0);
  EXPECT_EQ(whole, 2);

  EXPECT_EQ(LineFilePut("numbers.txt", 0, 1.0 / 3), 0);
  EXPECT_EQ(LineFilePut("numbers.txt", 1, 100.0), 0);
  EXPECT_EQ(LineFilePut("numbers.txt", 2, int32_t{-42}), 0);
  EXPECT_EQ(LineFilePut("numbers.txt", 3, StrValue("x \t")), 0);
  EXPECT_EQ(Get("numbers.txt", 3), "x ");
  LineFileEnd();
  EXPECT_EQ(Read("numbers.txt"), "0.3333333333\r\n100\r\n-42\r\nx \t\r\n");
}

TEST_F(LineFiles, LineNumbersOutsideTheFile) {
  Write("a.txt", "kept\r\n");
  const struct {
    int32_t line;
    const char* answer;
    uint32_t code;
  } gets[] = {{255, "", 0}, {256, "NO_DATA", 7}, {-1, "NO_DATA", 7}, {1000000, "NO_DATA", 7}};
  for (const auto& g : gets) {
    SetStatus(kStatusOutOfBounds);
    EXPECT_EQ(Get("a.txt", g.line), g.answer) << g.line;
    EXPECT_EQ(Status().code, g.code) << g.line;
  }
  double number = -1;
  LineFileGet("a.txt", 300, number);
  EXPECT_EQ(number, 0);

  // A put out of range stores nothing and selects no file.
  EXPECT_EQ(LineFilePut("a.txt", 0, "changed"), 0);
  EXPECT_EQ(LineFilePut("b.txt", 256, "x"), 7);
  EXPECT_EQ(LineFilePut("b.txt", -1, "x"), 7);
  EXPECT_EQ(Status().code, 7u);
  EXPECT_EQ(Read("a.txt"), "kept\r\n");
  EXPECT_FALSE(std::filesystem::exists(Path("b.txt")));
  EXPECT_EQ(Get("a.txt", 0), "changed");
}

TEST_F(LineFiles, AMissingFileAnswersNoFileEveryTime) {
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Get("missing.txt", 0), "NO_FILE");
    EXPECT_EQ(Status().code, 3u);
  }
  // Once it appears it is read.
  Write("missing.txt", "here\n");
  EXPECT_EQ(Get("missing.txt", 0), "here");
}

// Using the same file under two names shows the order: A is on the disk
// before B is read.
TEST_F(LineFiles, TheChangedFileIsWrittenBackBeforeTheNextIsRead) {
  Write("data.txt", "old\r\n");
  EXPECT_EQ(LineFilePut("data.txt", 0, "new"), 0);
  EXPECT_EQ(Read("data.txt"), "old\r\n");
  EXPECT_EQ(Get("./data.txt", 0), "new");
  EXPECT_EQ(Read("data.txt"), "new\r\n");
  // An unchanged file is not written again (this one could not be).
  ASSERT_EQ(chmod(Path("data.txt").c_str(), 0444), 0);
  EXPECT_EQ(Get("data.txt", 0), "new");
  EXPECT_EQ(Status().code, 0u);
  ASSERT_EQ(chmod(Path("data.txt").c_str(), 0644), 0);
}

// A change to one line keeps every other line of the file as it was: lines
// after it, lines past the 256th and long lines.
TEST_F(LineFiles, LinesTheProgramDidNotTouchComeBackUnchanged) {
  std::string content;
  for (int i = 0; i < 300; ++i) content += "line " + std::to_string(i) + (i % 2 ? "\n" : "\r\n");
  const std::string long_line(3000, 'L');
  content = "first\r\n" + long_line + "\r\n" + content + "no line end";
  Write("big.txt", content);
  EXPECT_EQ(Get("big.txt", 1), long_line.substr(0, 1023));
  EXPECT_EQ(Get("big.txt", 255), "line 253");
  EXPECT_EQ(LineFilePut("big.txt", 0, "FIRST"), 0);
  LineFileEnd();
  std::string expected = "FIRST\r\n" + long_line + "\r\n";
  for (int i = 0; i < 254; ++i) expected += "line " + std::to_string(i) + "\r\n";
  expected += content.substr(content.find("line 254"));
  EXPECT_EQ(Read("big.txt"), expected);

  // Long texts are cut to the slot.
  EXPECT_EQ(LineFilePut("big.txt", 1, long_line.c_str()), 0);
  EXPECT_EQ(Get("big.txt", 1), long_line.substr(0, 1023));
}

TEST_F(LineFiles, PutsThatCouldNotBeWrittenBackAreRefused) {
  Write("keep.txt", "a\r\nb\r\n");
  EXPECT_EQ(LineFilePut("keep.txt", 0, "two\nlines"), 3);
  EXPECT_EQ(Status().code, 3u);
  EXPECT_EQ(LineFilePut("", 0, "x"), 3);
  EXPECT_EQ(Get("", 0), "NO_FILE");
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
  EXPECT_EQ(LineFilePut("folder", 0, "x"), 3);
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0644), 0);
  EXPECT_EQ(LineFilePut("pipe", 0, "x"), 3);  // never waited on
  EXPECT_EQ(Get("pipe", 0), "NO_FILE");
  LineFileEnd();
  EXPECT_EQ(Read("keep.txt"), "a\r\nb\r\n");
  EXPECT_TRUE(std::filesystem::is_fifo(Path("pipe")));
}

TEST_F(LineFiles, MemoryAndPackFilesAreReadAndPackFilesWrittenToDisk) {
  const auto block = std::make_shared<const MemoryBlock>(MemoryBlock{'m', '\r', '\n', 'n'});
  const uint32_t handle = RegisterMemoryBlock(block);
  const std::string name = MemoryFileName(4, handle);
  EXPECT_EQ(Get(name, 1), "n");
  EXPECT_EQ(LineFilePut(name.c_str(), 0, "x"), 3);  // a memory file cannot be written
  UnregisterMemoryBlock(handle);

  WriteBytes("game.pak", MakePack({{"scores.txt", "10\r\n20\r\n"}}));
  SetPackPaths(Path("game.pak").c_str(), "");
  EXPECT_EQ(Get("data/Scores.TXT", 1), "20");
  ASSERT_EQ(mkdir(Path("data").c_str(), 0755), 0);
  EXPECT_EQ(LineFilePut("data/Scores.TXT", 0, "15"), 0);
  LineFileEnd();
  EXPECT_EQ(Read("data/Scores.TXT"), "15\r\n20\r\n");
}

TEST_F(LineFiles, TheFileStaysWhereItWasSelected) {
  ASSERT_EQ(mkdir(Path("a").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Path("b").c_str(), 0755), 0);
  Write("a/x.txt", "in a\r\n");
  ASSERT_EQ(chdir(Path("a").c_str()), 0);
  EXPECT_EQ(LineFilePut("x.txt", 1, "more"), 0);
  ASSERT_EQ(chdir(Path("b").c_str()), 0);
  EXPECT_EQ(Get("x.txt", 0), "NO_FILE");  // b/x.txt, another file
  EXPECT_EQ(Read("a/x.txt"), "in a\r\nmore\r\n");
  EXPECT_FALSE(std::filesystem::exists(Path("b/x.txt")));
}

// On a full disk the write-back fails: the old file stays byte for byte,
// the program keeps its unsaved lines and learns it by code 3; with room
// again they are written. At the end such a failure ends the program.
TEST_F(LineFiles, AFullDiskKeepsTheOldFileAndTheUnsavedLines) {
  SmallDisk disk(Path("disk"));
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const std::string file = disk.File("save.txt"), other = disk.File("other.txt");
  WriteFile(file, "level 1\r\n");
  disk.Fill();
  EXPECT_EQ(LineFilePut(file.c_str(), 0, "level 2"), 0);
  EXPECT_EQ(LineFilePut(other.c_str(), 0, "x"), 3);
  EXPECT_EQ(Get(other, 0), "NO_FILE");
  EXPECT_EQ(Status().code, 3u);
  EXPECT_EQ(ReadFile(file), "level 1\r\n");
  EXPECT_EQ(disk.Names(), (std::vector<std::string>{"filler", "save.txt"}));
  EXPECT_EQ(Get(file, 0), "level 2");
  EXPECT_EXIT(LineFileEnd(), testing::ExitedWithCode(3), "");
  EXPECT_EQ(ReadFile(file), "level 1\r\n");

  disk.Unfill();
  EXPECT_EQ(Get(other, 0), "NO_FILE");
  EXPECT_EQ(ReadFile(file), "level 2\r\n");
}

}  // namespace
}  // namespace qbx::test
