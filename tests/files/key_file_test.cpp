// Section and key files: parsing rules, letter case, deletions, the written
// form, write-back on selection and at the end, and files from the pack.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/status.h"
#include "files/key_file.h"
#include "files/key_text.h"
#include "files/memory_file.h"
#include "files/pack.h"
#include "files_fixture.h"
#include "small_disk.h"

namespace qbx::test {
namespace {

using Listing = std::vector<std::string>;

// "[section]" then "key=value" for each pair, in store order.
Listing List(const std::vector<KeySection>& sections) {
  // Comparing flat listings lets a failing EXPECT_EQ print the lines that differ, and a section
  // without pairs still shows as its bracketed name.
  Listing out;
  for (const auto& section : sections) {
    out.push_back(std::string("[") + section.name.Text() + "]");
    for (const auto& pair : section.pairs) out.push_back(std::string(pair.key.Text()) + "=" + pair.value.Text());
  }
  return out;
}

// Each case gives raw text and the listing the parser must yield. In the repeat case, [a] and K
// match [A] and k regardless of case, so the first spellings stay and k takes 3. In the long-line
// case, the 1102-byte line of "k=" plus 1100 'v' is cut after 1024 bytes, giving "k=" and 1022
// 'v'. The 78-byte rest has no '=' and is skipped.
TEST(KeyText, ParsingRules) {
  const struct {
    const char* what;
    std::string text;
    Listing expected;
  } cases[] = {
      {"plain", "[video]\r\nwidth=640\r\nheight=480\r\n", {"[video]", "width=640", "height=480"}},
      {"blanks, tabs and comments", "  ; comment\n\t[ \tvideo]\n  width \t=\t 640 px \n;x=1\n\n",
       {"[video]", "width=640 px "}},
      {"name stops at a blank", "[my section]\nk=v", {"[my]", "k=v"}},
      {"lines without = are skipped", "[s]\nnovalue\n=nokey\nk = a=b\n", {"[s]", "k=a=b"}},
      {"pairs before any section", "early=1\n[s]\nk=v\n", {"[]", "early=1", "[s]", "k=v"}},
      {"repeats merge, the last value wins", "[A]\nk=1\n[b]\nx=2\n[a]\nK=3\nj=4\n",
       {"[A]", "k=3", "j=4", "[b]", "x=2"}},
      {"empty values stay", "[s]\nk=\n", {"[s]", "k="}},
      {"zero byte ends the line", std::string("[s]\nk=ab\0cd\nj=1", 16), {"[s]", "k=ab", "j=1"}},
      {"long lines split at 1024", "[s]\nk=" + std::string(1100, 'v'), {"[s]", "k=" + std::string(1022, 'v')}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(List(ParseKeyText(c.text.data(), c.text.size())), c.expected) << c.what;
  }
}

// Every entry here is odd yet accepted by KeyEntryWritable, and writing then parsing must rebuild
// the same listing, with the unnamed section and the order kept. The 1017-byte value sits at the
// limit: "long=" plus 1017 bytes plus CR LF make exactly 1024 bytes.
TEST(KeyText, WritableEntriesComeBackUnchanged) {
  std::vector<KeySection> sections(3);
  sections[0].name = "video";
  sections[0].pairs = {{"width", "640"}, {"title", "a = b ; c\r"}, {"k]", "[x]"}};
  sections[1].name = "";
  sections[1].pairs = {{"early", "1"}};
  sections[2].name = "a]";
  sections[2].pairs = {{"long", std::string(1017, 'z').c_str()}};
  for (const auto& s : sections) {
    for (const auto& p : s.pairs) EXPECT_TRUE(KeyEntryWritable(s.name.Text(), p.key.Text(), p.value.Text()));
  }
  const std::string text = KeyText(sections);
  EXPECT_EQ(List(ParseKeyText(text.data(), text.size())), List(sections));

  const std::string too_long(1021, 'z');  // "k=" and "\r\n" make it 1025 bytes
  // Each refused entry holds something the parser would read back differently or not at all: a
  // blank in a name, '=' in a name or key, a key starting with ';' or '[', a value with a leading
  // blank or a line break, or a line over 1024 bytes.
  const struct {
    const char *section, *key, *value;
  } refused[] = {{"my section", "k", "v"}, {"s=1", "k", "v"}, {"s", "a key", "v"}, {"s", "k=", "v"},
                 {"s", ";k", "v"},         {"s", "[k", "v"},  {"s", "k", " lead"}, {"s", "k", "two\nlines"},
                 {"s", "k", too_long.c_str()}};
  for (const auto& r : refused) EXPECT_FALSE(KeyEntryWritable(r.section, r.key, r.value)) << r.key << r.value;
}

// Selecting the empty name first writes back any changed store while the temporary folder is still
// the working directory, so relative names land there before the base fixture changes back.
class KeyFiles : public FilesTest {
 protected:
  void TearDown() override {
    KeyFileSelect("");
    FilesTest::TearDown();
  }
};

TEST_F(KeyFiles, StoreIsWrittenInItsFileFormOnTheNextSelection) {
  // A missing file selects as an empty store, and puts stay in memory. The file appears only when
  // another selection, here the empty name, writes the store back with CR LF line ends.
  KeyFileSelect("settings.ini");
  EXPECT_TRUE(Keys().sections.empty());
  KeyFilePut("video", "width", "640");
  KeyFilePut("video", "height", "480");
  EXPECT_FALSE(std::filesystem::exists(Path("settings.ini")));
  KeyFileSelect("");
  EXPECT_EQ(Read("settings.ini"), "[video]\r\nwidth=640\r\nheight=480\r\n");

  KeyFileSelect("settings.ini");
  // Section and key are matched regardless of case, and the third argument comes back when either
  // the key or the whole section is missing.
  EXPECT_STREQ(KeyFileGet("VIDEO", "Width", "0").Text(), "640");
  EXPECT_STREQ(KeyFileGet("video", "depth", "32").Text(), "32");
  EXPECT_STREQ(KeyFileGet("audio", "width", "none").Text(), "none");
}

TEST_F(KeyFiles, DeletionsMoveTheLastEntryIntoTheGap) {
  KeyFileSelect("d.ini");
  for (const char* key : {"a", "b", "c"}) KeyFilePut("one", key, "1");
  KeyFilePut("two", "x", "2");
  KeyFilePut("three", "y", "3");
  // An empty value deletes: a goes and the last pair, c, moves into its slot, giving c, b.
  // Deleting a missing key changes nothing, and an empty key deletes the whole section two, whose
  // slot the last section, three, takes.
  KeyFilePut("ONE", "A", "");
  EXPECT_STREQ(KeyFileGet("one", "a", "gone").Text(), "gone");
  KeyFilePut("one", "missing", "");
  KeyFilePut("Two", "", "");
  EXPECT_EQ(List(Keys().sections), (Listing{"[one]", "c=1", "b=1", "[three]", "y=3"}));
  EXPECT_STREQ(KeyFileGet("two", "x", "gone").Text(), "gone");
  KeyFilePut("one", "b", "changed");
  KeyFileSelect("");
  EXPECT_EQ(Read("d.ini"), "[one]\r\nc=1\r\nb=changed\r\n[three]\r\ny=3\r\n");
}

TEST_F(KeyFiles, OnlyChangedStoresAreWrittenBack) {
  const std::string original = "; hand-written\n[s]\nk = v\n";
  Write("keep.ini", original);
  KeyFileSelect("keep.ini");
  EXPECT_STREQ(KeyFileGet("s", "k", "").Text(), "v");
  KeyFilePut("s", "other", "");  // changes nothing
  EXPECT_EQ(Status().code, 0u);
  KeyFilePut("s bad", "k", "v");  // refused, and the program can tell
  EXPECT_EQ(Status().code, 3u);
  EXPECT_STREQ(KeyFileGet("s bad", "k", "none").Text(), "none");
  ClearStatus();
  KeyFilePut("s", "k", "two\nlines");
  EXPECT_EQ(Status().code, 3u);
  EXPECT_STREQ(KeyFileGet("s", "k", "").Text(), "v");
  ClearStatus();
  // Neither the no-op delete nor the refused puts marked the store as changed, so the next
  // selection leaves the hand-written file, with its comment and spacing, untouched.
  EXPECT_EQ(Keys().changed, 0);
  KeyFileSelect("");
  EXPECT_EQ(Read("keep.ini"), original);

  KeyFileSelect("keep.ini");
  KeyFilePut("s", "k", "w");
  // KeyFileEnd writes a changed store back as well, in the written form that drops the comment and
  // the blanks around '='.
  KeyFileEnd();
  EXPECT_EQ(Read("keep.ini"), "[s]\r\nk=w\r\n");
}

// The write-back on a full disk: code 3, the old file byte for byte and
// nothing beside it; with room again the next write-back goes through.
TEST_F(KeyFiles, AFullDiskDuringTheWriteBackKeepsTheOldFile) {
  SmallDisk disk(Path("disk"));
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const std::string old = "[video]\r\nwidth=640\r\n";
  WriteFile(disk.File("settings.ini"), old);
  // The mode is set here so the end of the test can check that the rewrite keeps it.
  ASSERT_EQ(chmod(disk.File("settings.ini").c_str(), 0600), 0);
  disk.Fill();
  KeyFileSelect(disk.File("settings.ini").c_str());
  KeyFilePut("video", "width", "800");
  KeyFileSelect("");
  EXPECT_EQ(Status().code, 3u);
  EXPECT_EQ(ReadFile(disk.File("settings.ini")), old);
  // Only the filler and the old file remain, so the failed write-back left no partial file beside
  // it.
  EXPECT_EQ(disk.Names(), (std::vector<std::string>{"filler", "settings.ini"}));

  // At the end nothing could report it later, so it ends the program.
  KeyFileSelect(disk.File("settings.ini").c_str());
  KeyFilePut("video", "width", "1024");
  // EXPECT_EXIT runs KeyFileEnd in a child process, so this process still holds the unsaved 1024
  // that is written once the disk has room.
  EXPECT_EXIT(KeyFileEnd(), testing::ExitedWithCode(3), "");
  EXPECT_EQ(ReadFile(disk.File("settings.ini")), old);

  disk.Unfill();
  ClearStatus();
  KeyFileSelect("");
  EXPECT_EQ(Status().code, 0u);
  EXPECT_EQ(ReadFile(disk.File("settings.ini")), "[video]\r\nwidth=1024\r\n");
  struct stat st {};
  ASSERT_EQ(stat(disk.File("settings.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Selecting a pipe reports code 3 instead of blocking on it, and the write-back is refused too;
// lstat checks that the path is still the pipe itself.
TEST_F(KeyFiles, APipeAsTheKeyFileIsNeitherWaitedOnNorReplaced) {
  ASSERT_EQ(mkfifo(Path("pipe.ini").c_str(), 0644), 0);
  KeyFileSelect("pipe.ini");
  EXPECT_EQ(Status().code, 3u);
  EXPECT_TRUE(Keys().sections.empty());
  ClearStatus();
  KeyFilePut("s", "k", "v");
  KeyFileSelect("");
  EXPECT_EQ(Status().code, 3u);
  struct stat st {};
  ASSERT_EQ(lstat(Path("pipe.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(KeyFiles, PackFilesLoadAndMemoryNamesAreNeverWritten) {
  WriteBytes("game.pak", MakePack({{"defaults.ini", "[player]\r\nname=Ana\r\n"}}));
  SetPackPaths(Path("game.pak").c_str(), "");

  // The folder part of the name is ignored when the pack is searched, so config/defaults.ini finds
  // the entry defaults.ini.
  KeyFileSelect("config/defaults.ini");
  EXPECT_STREQ(KeyFileGet("player", "name", "").Text(), "Ana");
  KeyFilePut("player", "name", "Bo");
  KeyFileSelect("");
  // Changes to a pack file go to disk under its name, where the disk wins next time.
  EXPECT_FALSE(std::filesystem::exists(Path("config")));  // no folder to write into
  std::filesystem::create_directory(Path("config"));
  KeyFileSelect("config/defaults.ini");
  KeyFilePut("player", "name", "Bo");
  KeyFileSelect("");
  EXPECT_EQ(Read("config/defaults.ini"), "[player]\r\nname=Bo\r\n");

  std::string memory_name;
  ASSERT_TRUE(ResolvePath(MainPack(), "defaults.ini", &memory_name, true));
  ASSERT_TRUE(IsMemoryFileName(memory_name.c_str()));
  // A memory-file name reads like a file, but the put on it below never reaches the disk.
  KeyFileSelect(memory_name.c_str());
  EXPECT_STREQ(KeyFileGet("player", "name", "").Text(), "Ana");
  KeyFilePut("player", "name", "Cy");
  KeyFileSelect("");
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
    files += entry.is_regular_file();
  }
  EXPECT_EQ(files, 2u);  // the pack and config/defaults.ini
}

}  // namespace
}  // namespace qbx::test
