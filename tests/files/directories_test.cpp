// Directory and file utilities: existence tests, deletion and creation, the
// current folder and its status, file sizes (memory-file names included),
// the sorted listing with its count, and the wildcard matcher.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/status.h"
#include "files/directories.h"
#include "files/memory_file.h"
#include "files_fixture.h"

namespace qbx::test {
namespace {

using Directories = FilesTest;

// Copies the Size(0) texts of the array's first dimension into strings so whole lists can be
// compared.
std::vector<std::string> Texts(const ValueArray<StrValue>& array) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < array.Size(0); ++i) out.push_back(array.Elements()[i].Text());
  return out;
}

TEST_F(Directories, ExistenceTestsTellFilesFromFolders) {
  Write("file.txt", "x");
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("sub", Path("link-to-sub").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", Path("dangling").c_str()), 0);
  const struct {
    const char* path;
    bool file, folder;
  } cases[] = {
      {"file.txt", true, false},   {"sub", false, true},       {"sub\\", false, true},
      {"missing", false, false},   {"link-to-sub", false, true}, {"dangling", false, false},
      {"", false, false},          {".\\file.txt", true, false},
  };
  // Links are followed, so link-to-sub counts as a folder and the dangling link as neither;
  // backslashes act as separators, and the empty path and null are neither.
  for (const auto& c : cases) {
    EXPECT_EQ(FileExists(c.path), c.file) << c.path;
    EXPECT_EQ(DirExists(c.path), c.folder) << c.path;
  }
  EXPECT_FALSE(FileExists(nullptr));
}

TEST_F(Directories, DeleteTakesFilesOnlyAndCreateMakesOneLevel) {
  Write("gone.txt", "x");
  EXPECT_TRUE(DeleteFile("gone.txt"));
  EXPECT_FALSE(FileExists("gone.txt"));
  EXPECT_FALSE(DeleteFile("gone.txt"));

  EXPECT_TRUE(CreateDir("made"));
  EXPECT_TRUE(DirExists("made"));
  // DeleteFile refuses a folder and leaves it in place; CreateDir fails on an existing folder and
  // on a missing parent, and takes a backslash as a separator.
  EXPECT_FALSE(CreateDir("made"));  // already there
  EXPECT_FALSE(DeleteFile("made"));
  EXPECT_TRUE(DirExists("made"));
  EXPECT_FALSE(CreateDir("a/b"));  // one level only
  EXPECT_TRUE(CreateDir("made\\inner"));
  EXPECT_TRUE(DirExists("made/inner"));
  // None of these touch the status.
  SetStatus(kStatusOutOfMemory);
  DeleteFile("missing");
  CreateDir("a/b");
  // Code 7 set beforehand is still there, so neither failing call wrote the status.
  EXPECT_EQ(Status().code, 7u);
}

TEST_F(Directories, CurrentFolderAndItsStatus) {
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
  EXPECT_EQ(std::string(CurrentDir().Text()), dir_.path());
  SetStatus(kStatusOutOfMemory);
  // The status is set to 7 first, so the 0 after a good change shows SetCurrentDir clears it; a
  // failed change sets 3 and leaves the current folder as it was, and an empty path returns 0.
  EXPECT_EQ(SetCurrentDir("sub"), 1);
  EXPECT_EQ(Status().code, 0u);
  EXPECT_EQ(std::string(CurrentDir().Text()), Path("sub"));
  EXPECT_EQ(SetCurrentDir("..\\missing"), 0);
  EXPECT_EQ(Status().code, 3u);
  EXPECT_EQ(std::string(CurrentDir().Text()), Path("sub"));
  EXPECT_EQ(SetCurrentDir(""), 0);
  EXPECT_EQ(SetCurrentDir(".."), 1);
}

TEST_F(Directories, FileSizes) {
  Write("five.bin", "12345");
  Write("empty.bin", "");
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
  const auto block = std::make_shared<const MemoryBlock>(MemoryBlock(300, 7));
  const uint32_t handle = RegisterMemoryBlock(block);
  const struct {
    std::string path;
    int64_t size;
    uint32_t code;
  } cases[] = {
      {"five.bin", 5, 0},
      {"empty.bin", 0, 0},
      {MemoryFileName(300, handle), 300, 0},
      {MemoryFileName(1234, 0xdead), 1234, 0},  // the size comes from the name alone
      {"mem://nonsense", 0, 3},
      {"missing.bin", 0, 3},
      {"sub", 0, 3},
  };
  for (const auto& c : cases) {
    SetStatus(kStatusOutOfMemory);
    EXPECT_EQ(FileSize(c.path.c_str()), c.size) << c.path;
    EXPECT_EQ(Status().code, c.code) << c.path;
  }
  UnregisterMemoryBlock(handle);
}

TEST_F(Directories, ListingPutsFoldersFirstAndSortsIgnoringCase) {
  Write("b.txt", "");
  Write("A.txt", "");
  Write("c.dat", "");
  ASSERT_EQ(mkdir(Path("Sub").c_str(), 0755), 0);
  ValueArray<StrValue> list;
  // The result is folders times 65536 plus matching files: 3 folders (".", "..", "Sub") and 2 .txt
  // files, with c.dat left out by the pattern.
  EXPECT_EQ(ListDirectory("*.txt", list), 2 + 65536 * 3);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{".", "..", "Sub", "A.txt", "b.txt"}));

  // Folders are listed whatever the pattern; a link counts as what it names.
  ASSERT_EQ(mkdir(Path("apple").c_str(), 0755), 0);
  ASSERT_EQ(symlink("Sub", Path("zlink").c_str()), 0);
  ASSERT_EQ(symlink("c.dat", Path("B.dat").c_str()), 0);
  // 5 folders (".", "..", apple, Sub, zlink) and 4 files; ignoring case, B.dat sorts before b.txt
  // and apple before Sub.
  EXPECT_EQ(ListDirectory("*.*", list), 4 + 65536 * 5);
  EXPECT_EQ(Texts(list),
            (std::vector<std::string>{".", "..", "apple", "Sub", "zlink", "A.txt", "B.dat", "b.txt", "c.dat"}));
  // A pattern matching nothing still lists the 5 folders, so the file count is 0 and the array
  // holds 5 elements.
  EXPECT_EQ(ListDirectory("nothing", list), 65536 * 5);
  EXPECT_EQ(list.Size(0), 5);
}

TEST_F(Directories, AnUnreadableFolderListsNothing) {
  ASSERT_EQ(mkdir(Path("gone").c_str(), 0755), 0);
  ASSERT_EQ(chdir(Path("gone").c_str()), 0);
  ASSERT_EQ(rmdir(Path("gone").c_str()), 0);
  ValueArray<StrValue> list;
  DimData(list, 2, "old", "entries");
  // The current folder was removed under the process, so listing fails with 0, and the list given
  // old contents by DimData ends with no dimensions at all.
  EXPECT_EQ(ListDirectory("*.*", list), 0);
  EXPECT_EQ(list.Size(0), 0);
  EXPECT_EQ(list.Dimensions(), 0);
}

TEST(Wildcards, MatchTheWholeNameIgnoringCase) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.MIL", "level1.mil", true}, {"a?c", "a.c", false},      {"a?c", "abc", true},
      {"*.*", "noextension", true},  {"*.*", "", true},           {"*", "", true},
      {"*.txt", "a.txt.bak", false}, {"*.txt", "a.b.txt", true},  {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},    {"?", "", false},            {"", "", true},
      {"", "a", false},              {"*a", "bbba", true},        {"**x", "x", true},
      {"LEVEL?", "level1", true},    {"[a]", "[A]", true},        {"\xc4*", "\xe4x", false},
      {"*?", "", false},             {"?*", ".x", false},         {"*.??", "a.bc", true},
  };
  // The whole name must match, so *.txt rejects a.txt.bak; ? needs exactly one character, so it
  // rejects ""; *.* also matches names without a dot and the empty name; brackets are plain
  // characters, so [a] matches [A] ignoring case.
  for (const auto& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
  }
  // Many stars against a long name that almost matches stays quick.
  const std::string name(5000, 'a');
  // The pattern ends in b, which the name never holds, so every placement of the eight stars
  // fails.
  EXPECT_FALSE(WildcardMatch("*a*a*a*a*a*a*a*a*b", name.c_str()));
}

}  // namespace
}  // namespace qbx::test
