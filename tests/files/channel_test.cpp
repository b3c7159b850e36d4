// File channels over real files and over pack entries in memory: encodings,
// line rules, seeking, failures with their codes, and the fatal hand-over.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/status.h"
#include "files/file_channels.h"
#include "files_fixture.h"
#include "small_disk.h"

namespace qbx::test {
namespace {

// Counts calls of the fatal handler installed in SetUp; tests compare it with the number of
// failures the runtime should hand over, and the full-disk test resets it between cases.
int g_fatal_ends = 0;
void CountFatalEnd() { ++g_fatal_ends; }

enum class Source { kDisk, kMemory };

class Channels : public FilesTest {
 protected:
  // Zeroing the count and installing CountFatalEnd before each test means a fatal failure is
  // counted and the test goes on, instead of the runtime's own end stopping the process.
  void SetUp() override {
    FilesTest::SetUp();
    g_fatal_ends = 0;
    SetFatalHandler(CountFatalEnd);
  }
  void TearDown() override {
    // Channels are closed while the counting handler is still installed, so a failure reported by
    // the close is counted and does not reach the runtime's own end; the status is cleared so the
    // next test starts from code 0.
    CloseAllFiles();
    SetFatalHandler(nullptr);
    ClearStatus();
    FilesTest::TearDown();
  }

  // Opens content for reading on channel, from a disk file or a pack entry.
  void OpenWith(Source source, uint32_t channel, const std::string& content,
                const std::string& name = "data.bin") {
    // The disk source writes name into the test folder. The memory source builds a pack holding
    // one entry under that name and points the pack paths at it, so the same OpenFile call in mode
    // 1 finds the entry there. Calling this again on an open channel reopens it, which the line
    // test relies on.
    if (source == Source::kDisk) {
      Write(name, content);
    } else {
      WriteBytes("game.pak", MakePack({{name, content}}));
      SetPackPaths(Path("game.pak").c_str(), "");
    }
    ASSERT_TRUE(OpenFile(channel, name.c_str(), 1));
    ASSERT_EQ(Status().code, 0u);
  }

  // Reads until EndOfFile turns true and copies each line with its Length, so a zero byte left
  // inside a line would show up in the result instead of ending it.
  std::vector<std::string> AllLines(uint32_t channel) {
    std::vector<std::string> lines;
    StrValue line;
    while (!EndOfFile(channel)) {
      ReadLine(channel, line);
      lines.emplace_back(line.Text(), line.Length());
    }
    return lines;
  }
};

// Each TEST_P below runs once per Source, named Disk and Memory by the instantiation further down.
class BothSources : public Channels, public testing::WithParamInterface<Source> {};

TEST_F(Channels, WritesFixedLittleEndianWidths) {
  ASSERT_TRUE(OpenFile(0, "out.bin", 0));
  WriteDouble(0, 1.5);
  WriteWord(0, -2);
  WriteByte(0, -1);
  WriteUByte(0, 200);
  WriteUWord(0, 65534);
  WriteLong(0, -2);
  WriteULong(0, static_cast<int32_t>(0xDEADBEEFu));
  WriteFloat(0, 1.5);
  WriteStr(0, "ab");
  WriteStr(0, "");
  WriteLine(0, "cd");
  WriteLine(0, "");
  // A channel opened for writing reports position 0 and end of file even after 34 bytes, so only
  // the file read after CloseFile shows what was written.
  EXPECT_EQ(FilePosition(0), 0);
  EXPECT_TRUE(EndOfFile(0));
  CloseFile(0);
  // WriteStr adds no terminator, so "" adds nothing, while WriteLine ends each text with CR LF:
  // 8+2+1+1+2+4+4+4 bytes of numbers plus "abcd\r\n\r\n" make the 34 bytes.
  EXPECT_EQ(Read("out.bin"), std::string("\x00\x00\x00\x00\x00\x00\xF8\x3F"  // 1.5
                                         "\xFE\xFF"                          // -2
                                         "\xFF\xC8\xFE\xFF"                  // -1, 200, 65534
                                         "\xFE\xFF\xFF\xFF"                  // -2
                                         "\xEF\xBE\xAD\xDE"                  // 0xDEADBEEF
                                         "\x00\x00\xC0\x3F"                  // 1.5f
                                         "abcd\r\n\r\n",
                                         34));
  EXPECT_EQ(g_fatal_ends, 0);
}

TEST_P(BothSources, ReadsFixedWidthsBack) {
  // The 26 bytes are exactly 1+1+2+2+4+4+4+8 for the eight reads below, so the position ends at 26
  // with the channel at its end.
  OpenWith(GetParam(), 3,
           std::string("\xFF\xFF\xFE\xFF\xFE\xFF\xFE\xFF\xFF\xFF\xEF\xBE\xAD\xDE", 14) +
               std::string("\x00\x00\xC0\x3F\x00\x00\x00\x00\x00\x00\xF8\x3F", 12));
  int32_t byte, ubyte, word, uword, along, ulong;
  double single, real;
  ReadByte(3, byte);
  ReadUByte(3, ubyte);
  ReadWord(3, word);
  ReadUWord(3, uword);
  ReadLong(3, along);
  ReadULong(3, ulong);
  ReadFloat(3, single);
  ReadDouble(3, real);
  // Signed reads extend the top bit and unsigned ones do not, so the byte FF gives -1 and 255, and
  // the pair FE FF gives -2 and 65534.
  EXPECT_EQ(byte, -1);
  EXPECT_EQ(ubyte, 255);
  EXPECT_EQ(word, -2);
  EXPECT_EQ(uword, 65534);
  EXPECT_EQ(along, -2);
  EXPECT_EQ(static_cast<uint32_t>(ulong), 0xDEADBEEFu);
  EXPECT_EQ(single, 1.5);
  EXPECT_EQ(real, 1.5);
  EXPECT_EQ(FilePosition(3), 26);
  EXPECT_TRUE(EndOfFile(3));
  EXPECT_EQ(g_fatal_ends, 0);
}

TEST_P(BothSources, LinesEndAtLineFeedsAndTheEnd) {
  // 20,000 lines "line" (100 KB, past what a file channel reads ahead at
  // once), then a line with a zero byte.
  std::string many;
  // 20,000 lines of 5 bytes make 100,000 bytes before the line with the zero byte.
  for (int i = 0; i < 20000; ++i) many += "line\n";
  std::vector<std::string> many_lines(20000, "line");
  many_lines.insert(many_lines.end(), {"x", "last"});
  // In these cases, text after a zero byte is dropped up to the line feed and reading resumes
  // after it. A CR just before the end of the file is dropped, but lone ones inside a line stay.
  // Longer lines come in pieces of at most 1024 bytes (2500 = 1024+1024+452), and a piece ending
  // in CR keeps it, so 1023 'y' plus CR LF gives that piece and then an empty line for the feed.
  const struct {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"crlf and no final feed", "ab\r\ncd", {"ab", "cd"}},
      {"empty lines", "\n\r\nx\n", {"", "", "x"}},
      {"lone carriage returns stay", "a\rb\n\r\r\n", {"a\rb", "\r"}},
      {"carriage return at the end", "end\r", {"end"}},
      {"zero byte cuts the text", std::string("ab\0cd\nef", 8), {"ab", "ef"}},
      {"zero byte in a later line", std::string("ab\ncd\0e\nf", 10), {"ab", "cd", "f"}},
      {"zero byte far into the file", many + std::string("x\0y\nlast", 9), many_lines},
      {"long line in 1024-byte pieces", std::string(2500, 'x') + "\nz",
       {std::string(1024, 'x'), std::string(1024, 'x'), std::string(452, 'x'), "z"}},
      {"1024 bytes then the feed", std::string(1023, 'y') + "\r\n", {std::string(1023, 'y') + "\r", ""}},
      {"a 1024-byte piece keeps its last byte", std::string(1023, 'w') + "\r", {std::string(1023, 'w') + "\r"}},
  };
  for (const auto& c : cases) {
    OpenWith(GetParam(), 1, c.content);
    EXPECT_EQ(AllLines(1), c.lines) << c.what;
    // The position after the last line equals the content's size in every case, trailing feeds and
    // bytes after zeros included.
    EXPECT_EQ(FilePosition(1), static_cast<int32_t>(c.content.size())) << c.what;
  }
  EXPECT_EQ(g_fatal_ends, 0);
}

TEST_P(BothSources, ReadingGoesOnRightAfterTheLineFeed) {
  // "3.25\r\n" is 6 bytes and "-42\n" is 4, so after two line reads the position is 10 and the
  // next byte comes from just after the feed, whatever the channel read ahead.
  OpenWith(GetParam(), 2, "3.25\r\n-42\nXYZ" + std::string(100, '.'));
  double number;
  int32_t integer, byte;
  ReadLineNumber(2, number);
  ReadLineInt(2, integer);
  EXPECT_EQ(number, 3.25);
  EXPECT_EQ(integer, -42);
  EXPECT_EQ(FilePosition(2), 10);
  ReadUByte(2, byte);
  EXPECT_EQ(byte, 'X');
}

// Lines, bytes and raw texts taken in turn over 200 KB, well past what a
// file channel reads ahead: disk and memory must hand out the same.
TEST_F(Channels, DiskAndMemoryAgreeOverLongMixedReads) {
  std::string content;
  for (int i = 0; content.size() < 200000; ++i) {
    // Line lengths run i*37 % 1500, letters cycle a to z, and each line with i divisible by 3 ends
    // in a bare LF, the others in CR LF; building stops once 200,000 bytes are reached.
    content += std::string(static_cast<size_t>(i * 37 % 1500), static_cast<char>('a' + i % 26));
    content += i % 3 ? "\r\n" : "\n";
  }
  OpenWith(Source::kDisk, 0, content, "long.txt");
  OpenWith(Source::kMemory, 1, content, "long.txt");
  std::vector<std::string> seen[2];
  // Every fifth step (4, 9, …) reads a UWord, else every seventh (6, 13, …) a 700-byte ReadStr,
  // else a line; step 34 takes the UWord since that test comes first. Recording the position after
  // each read makes drift visible even when the texts agree.
  for (int step = 0; !EndOfFile(0) && !EndOfFile(1); ++step) {
    for (uint32_t c = 0; c < 2; ++c) {
      StrValue text;
      int32_t value = 0;
      if (step % 5 == 4) {
        ReadUWord(c, value);
        seen[c].push_back(std::to_string(value));
      } else if (step % 7 == 6) {
        ReadStr(c, text, 700);
        seen[c].push_back(text.Text());
      } else {
        ReadLine(c, text);
        seen[c].push_back(text.Text());
      }
      seen[c].push_back(std::to_string(FilePosition(c)));
    }
  }
  EXPECT_TRUE(EndOfFile(0) && EndOfFile(1));
  // Each step records two entries per channel, so more than 400 means more than 200 steps ran.
  EXPECT_GT(seen[0].size(), 400u);
  EXPECT_TRUE(seen[0] == seen[1]);
  EXPECT_EQ(g_fatal_ends, 0);
}

TEST_P(BothSources, ThirdLineOfTwoIsAFatalEndWithCode3) {
  OpenWith(GetParam(), 0, "ab\r\ncd");
  StrValue line;
  ReadLine(0, line);
  ReadLine(0, line);
  EXPECT_TRUE(EndOfFile(0));
  EXPECT_EQ(g_fatal_ends, 0);
  // EndOfFile being true is not fatal by itself; only the read past the end is, and it leaves the
  // line empty instead of keeping "cd".
  ReadLine(0, line);
  EXPECT_EQ(g_fatal_ends, 1);
  EXPECT_EQ(Status().code, 3u);
  EXPECT_STREQ(line.Text(), "");
}

TEST_P(BothSources, SeekFromTheEndAndBack) {
  OpenWith(GetParam(), 4, "0123456789");
  // As the calls here show, the third argument picks the origin: -1 the end, 0 the start, 1 the
  // current position. So -4 from the end of 10 bytes gives 6, and 2 from the start then 3 on gives
  // 5.
  SeekFile(4, -4, -1);
  EXPECT_EQ(FilePosition(4), 6);
  int32_t value;
  ReadLong(4, value);
  // ReadLong takes '6','7','8','9' with the first byte lowest, hence 0x39383736.
  EXPECT_EQ(value, 0x39383736);
  SeekFile(4, 2, 0);
  SeekFile(4, 3, 1);
  ReadUByte(4, value);
  EXPECT_EQ(value, '5');
  EXPECT_EQ(g_fatal_ends, 0);

  // Before the start nothing is read, from either source.
  SeekFile(4, -20, 1);
  // From position 6, -20 lands at -14; the fatal end is checked only after the read, which leaves
  // value at 0.
  ReadUByte(4, value);
  EXPECT_EQ(g_fatal_ends, 1);
  EXPECT_EQ(value, 0);
}

TEST_P(BothSources, ReadStrTakesRawBytesUpToAZero) {
  OpenWith(GetParam(), 5, std::string("hello\0world!", 12));
  StrValue text;
  ReadStr(5, text, 0);
  EXPECT_STREQ(text.Text(), "");
  ReadStr(5, text, 3);
  EXPECT_STREQ(text.Text(), "hel");
  // Five bytes from position 3 are "lo\0wo"; the text stops at the zero but the channel still
  // moves to 8, leaving "rld!".
  ReadStr(5, text, 5);
  EXPECT_STREQ(text.Text(), "lo");
  // A count far beyond the data takes what is there and reserves no more.
  ReadStr(5, text, 0x7FFFFFFF);
  EXPECT_STREQ(text.Text(), "rld!");
  EXPECT_LT(text.Capacity(), 64u);
  EXPECT_EQ(g_fatal_ends, 0);
  // At the end even a 1-byte ReadStr is fatal with code 3, while the short read before it was not.
  ReadStr(5, text, 1);
  EXPECT_EQ(g_fatal_ends, 1);
  EXPECT_EQ(Status().code, 3u);
}

TEST_P(BothSources, ReadsPastTheEndAreFatal) {
  OpenWith(GetParam(), 6, "abc");
  int32_t value = 99;
  ReadWord(6, value);
  EXPECT_EQ(g_fatal_ends, 0);
  // After "ab" only "c" is left; GE allows either of these two reads, or both, to end fatally.
  ReadWord(6, value);  // one byte left
  ReadLong(6, value);  // none left
  EXPECT_GE(g_fatal_ends, 1);
  EXPECT_EQ(Status().code, 3u);
}

INSTANTIATE_TEST_SUITE_P(Files, BothSources, testing::Values(Source::kDisk, Source::kMemory),
                         [](const auto& info) { return info.param == Source::kDisk ? "Disk" : "Memory"; });

TEST_F(Channels, MemoryFilesGiveTheirLastBytesAndZeros) {
  OpenWith(Source::kMemory, 0, "abcdef");
  int32_t value;
  ReadLong(0, value);
  ReadLong(0, value);
  // Only "ef" is left for the second ReadLong; the memory channel fills the two missing high bytes
  // with zeros without a fatal end.
  EXPECT_EQ(value, 'e' | 'f' << 8);
  EXPECT_EQ(FilePosition(0), 6);
  EXPECT_EQ(g_fatal_ends, 0);
}

TEST_F(Channels, MemoryChannelsKeepTheirDataAndAreNotFree) {
  WriteBytes("game.pak", MakePack({{"a.txt", "first\n"}, {"b.txt", "second\n"}}));
  SetPackPaths(Path("game.pak").c_str(), "");
  // FreeChannel gives the lowest channel not in use: 0, then 1, then -1 once channels 0 to 7 are
  // all open, and after CloseFile(5) exactly 5.
  ASSERT_EQ(FreeChannel(), 0);
  ASSERT_TRUE(OpenFile(0, "a.txt", 1));
  EXPECT_EQ(FreeChannel(), 1);
  ASSERT_TRUE(OpenFile(1, "b.txt", 1));  // releases the pack's block of a.txt
  StrValue line;
  // Channel 0 still reads "first", so what it reads does not depend on the pack keeping a.txt's
  // block.
  ReadLine(0, line);
  EXPECT_STREQ(line.Text(), "first");
  ReadLine(1, line);
  EXPECT_STREQ(line.Text(), "second");
  for (uint32_t c = 2; c < 8; ++c) ASSERT_TRUE(OpenFile(c, "a.txt", 1));
  EXPECT_EQ(FreeChannel(), -1);
  CloseFile(5);
  EXPECT_EQ(FreeChannel(), 5);
}

TEST_F(Channels, OpenFailuresSetCodesWithoutEnding) {
  Write("exists.txt", "x");
  std::filesystem::create_directory(Path("folder"));
  const struct {
    uint32_t channel;
    const char* path;
    int32_t mode;
    uint32_t code;
  } cases[] = {
      {8, "exists.txt", 1, 7},
      {static_cast<uint32_t>(-1), "exists.txt", 1, 7},
      {0, "missing.txt", 1, 3},
      {0, "", 1, 3},
      {0, "folder", 1, 3},
      {0, "folder", 0, 3},
      {0, "no/such/folder/file.txt", 0, 3},
      {0, "no/such/folder/file.txt", -1, 3},
      {0, "mem://       1.       1", 0, 3},
      {0, "mem://       1.       1", -1, 3},
      {0, "mem://       1.       1", 1, 3},  // forged: names no block
  };
  // None of these failures calls the fatal handler: OpenFile returns false and leaves the code in
  // the status, and the later success resets it to 0.
  for (const auto& c : cases) {
    EXPECT_FALSE(OpenFile(c.channel, c.path, c.mode)) << c.path << " " << c.mode;
    EXPECT_EQ(Status().code, c.code) << c.path << " " << c.mode;
  }
  EXPECT_EQ(g_fatal_ends, 0);
  EXPECT_TRUE(OpenFile(0, "exists.txt", 1));
  EXPECT_EQ(Status().code, 0u);
}

TEST_F(Channels, WriteReplacesAppendExtendsBackslashesAreFolders) {
  std::filesystem::create_directory(Path("saves"));
  Write("saves/level.mil", "old content that is longer");
  // The backslash path reaches the same file as the slash one: mode 0 cuts the longer old content
  // down to "new\r\n", and mode -1 then adds "more" after it and creates fresh.mil, which did not
  // exist.
  ASSERT_TRUE(OpenFile(7, "saves\\level.mil", 0));
  WriteLine(7, "new");
  CloseFile(7);
  ASSERT_TRUE(OpenFile(7, "saves/level.mil", -1));
  WriteStr(7, "more");
  EXPECT_EQ(FilePosition(7), 0);
  CloseFile(7);
  ASSERT_TRUE(OpenFile(7, "saves/fresh.mil", -1));
  WriteStr(7, "created");
  CloseAllFiles();
  EXPECT_EQ(Read("saves/level.mil"), "new\r\nmore");
  EXPECT_EQ(Read("saves/fresh.mil"), "created");
}

TEST_F(Channels, ReadBackWhatWasJustWritten) {
  ASSERT_TRUE(OpenFile(0, "rw.bin", 0));
  WriteLong(0, 1234567);
  // Seeking to 0 lets the long just written be read back. The read leaves the position at 4, the
  // next WriteLong goes there, and seeking to 4 reads 7.
  SeekFile(0, 0, 0);
  int32_t value;
  ReadLong(0, value);
  EXPECT_EQ(value, 1234567);
  WriteLong(0, 7);
  SeekFile(0, 4, 0);
  ReadLong(0, value);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(g_fatal_ends, 0);
}

TEST_F(Channels, WritesThatCannotGoThroughAreFatal) {
  OpenWith(Source::kMemory, 0, "read only");
  OpenWith(Source::kDisk, 1, "read only");
  WriteLong(0, 1);                    // memory files cannot be written
  WriteLine(1, "x");                  // a file opened for reading
  WriteStr(2, "closed channel");
  // Each of the three writes ends fatally on its own, all with code 3, and nothing reaches the
  // disk file.
  EXPECT_EQ(g_fatal_ends, 3);
  EXPECT_EQ(Status().code, 3u);
  EXPECT_EQ(Read("data.bin"), "read only");
}

// Written data the disk refuses is reported by the next step that hands it
// over: a write that fills the buffer, SeekFile, CloseFile, reopening the
// channel, or the end path's CloseAllFiles. Never dropped, never twice.
TEST_F(Channels, AFullDiskIsReportedAtTheLatestByTheNextStep) {
  SmallDisk disk(Path("disk"));
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  disk.Fill();
  const std::string out = disk.File("out.txt");
  const struct {
    const char* what;
    std::function<void()> step;
  } cases[] = {
      {"CloseFile", [] { CloseFile(0); }},
      {"SeekFile", [] { SeekFile(0, 0, 0); }},
      {"OpenFile on the channel", [this] { OpenFile(0, Path("elsewhere.txt").c_str(), 0); }},
      {"CloseAllFiles", [] { CloseAllFiles(); }},
  };
  // Each case gathers one line and expects exactly one fatal end from its step. The CloseAllFiles
  // after it must add none, so data once reported is not handed over again.
  for (const auto& c : cases) {
    ASSERT_TRUE(OpenFile(0, out.c_str(), 0)) << c.what;
    WriteLine(0, "hello");
    EXPECT_EQ(g_fatal_ends, 0) << c.what;  // gathered, not yet refused
    c.step();
    EXPECT_EQ(g_fatal_ends, 1) << c.what;
    EXPECT_EQ(Status().code, 3u) << c.what;
    CloseAllFiles();
    EXPECT_EQ(g_fatal_ends, 1) << c.what;
    g_fatal_ends = 0;
  }

  // More than the buffer holds: refused by a write, before any close.
  ASSERT_TRUE(OpenFile(0, out.c_str(), 0));
  const StrValue kilobyte(std::string(1024, 'k').c_str());
  // The loop stops at the first fatal end, which must come from a write within 100 KB; the close
  // afterwards reports nothing further.
  for (int i = 0; i < 100 && g_fatal_ends == 0; ++i) WriteStr(0, kilobyte);
  EXPECT_EQ(g_fatal_ends, 1);
  EXPECT_EQ(Status().code, 3u);
  CloseFile(0);
  EXPECT_EQ(g_fatal_ends, 1);
}

// Beyond a file size limit the write fails instead of a signal ending the
// process; the runtime then ends it with code 3.
TEST_F(Channels, AFileSizeLimitEndsTheProgramWithCode3) {
  const std::string outcome = InChildWithFileLimit(10, [] {
    SetFatalHandler(nullptr);  // the runtime's own end
    OpenFile(0, "big.txt", 0);
    WriteStr(0, std::string(100, 'x').c_str());
    CloseFile(0);
    return std::string("closed without an end");
  });
  // The child's own return text appears only if it gets past CloseFile; "[exit code 3]" means the
  // runtime ended it there, after the first 10 of the 100 bytes reached the file.
  EXPECT_EQ(outcome, "[exit code 3]");
  EXPECT_EQ(Read("big.txt"), std::string(10, 'x'));
}

// Opening never waits on a named pipe or device, and only regular files
// pass; the writing modes leave read-only files alone.
TEST_F(Channels, PipesDevicesAndReadOnlyFilesAreRefusedWithoutWaiting) {
  // A named pipe with no writer: an open that waited for one would hang the test.
  ASSERT_EQ(mkfifo(Path("entry.mil").c_str(), 0644), 0);
  Write("locked.txt", "keep");
  ASSERT_EQ(chmod(Path("locked.txt").c_str(), 0444), 0);
  const struct {
    const char* path;
    int32_t mode;
    const char* reason;
  } cases[] = {
      {"entry.mil", 1, "not a regular file"},   {"entry.mil", 0, "not a regular file"},
      {"entry.mil", -1, "not a regular file"},  {"/dev/zero", 1, "not a regular file"},
      {"/dev/null", -1, "not a regular file"},  {"locked.txt", 0, "Permission denied"},
      {"locked.txt", -1, "Permission denied"},  {"missing.txt", 1, "No such file or directory"},
  };
  // Every refusal gives code 3 and its own reason from OpenFileFailure; the later successful open
  // clears that reason to "".
  for (const auto& c : cases) {
    EXPECT_FALSE(OpenFile(2, c.path, c.mode)) << c.path << " " << c.mode;
    EXPECT_EQ(Status().code, 3u) << c.path << " " << c.mode;
    EXPECT_EQ(OpenFileFailure(), c.reason) << c.path << " " << c.mode;
  }
  struct stat st {};
  // lstat confirms the pipe is still a pipe, so no writing mode replaced it with a regular file.
  ASSERT_EQ(lstat(Path("entry.mil").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(Read("locked.txt"), "keep");
  EXPECT_TRUE(OpenFile(2, "locked.txt", 1));
  EXPECT_EQ(OpenFileFailure(), "");
  EXPECT_EQ(g_fatal_ends, 0);
}

TEST_F(Channels, ClosedChannelReadsAndSeeksOnNothing) {
  int32_t value = 5;
  // On a channel never opened, the seek is ignored without a fatal end and the position stays 0;
  // only the read is fatal, and it sets value to 0.
  SeekFile(3, 10, 0);
  EXPECT_EQ(FilePosition(3), 0);
  EXPECT_EQ(g_fatal_ends, 0);
  ReadLong(3, value);
  EXPECT_EQ(g_fatal_ends, 1);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(Status().code, 3u);
}

TEST(ChannelsEnd, ChannelAbove7EndsTheProgramWithCode7) {
  // Without the fixture no counting handler is installed, so the runtime's own end exits the
  // process; the threadsafe style runs each death test in a freshly started copy of the test
  // program. Channel 8 exits with 7, and a line read from the unopened channel 0 exits with 3.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int32_t value;
        ReadLong(8, value);
      },
      testing::ExitedWithCode(7), "");
  EXPECT_EXIT(
      {
        StrValue line;
        ReadLine(0, line);
      },
      testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace qbx::test
