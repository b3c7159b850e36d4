// Safe saves over real files: a full disk (a small tmpfs) and a file size
// limit (a child process) leave the old file byte for byte with nothing
// beside it; permission bits, read-only files, symbolic links, hard links
// and files that are not regular are each handled as an editor would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/safe_save.h"
#include "files_fixture.h"
#include "small_disk.h"

namespace qbx::test {
namespace {

class SafeSave : public FilesTest {
 protected:
  bool Save(const std::string& name, const std::string& bytes, std::string* reason) {
    return SaveFileSafely(Path(name).c_str(), bytes.data(), bytes.size(), reason);
  }
  mode_t Mode(const std::string& name) const {
    struct stat st {};
    stat(Path(name).c_str(), &st);
    return st.st_mode & 07777;
  }
  std::vector<std::string> Names(const std::string& folder = "") const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path(folder)))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(SafeSave, KeepsPermissionBitsAndNewFilesFollowTheUmask) {
  std::string reason;
  for (mode_t mode : {0600, 0640, 0755, 0604}) {
    Write("level.mil", "old");
    ASSERT_EQ(chmod(Path("level.mil").c_str(), mode), 0);
    ASSERT_TRUE(Save("level.mil", "new", &reason)) << reason;
    EXPECT_EQ(Read("level.mil"), "new");
    EXPECT_EQ(Mode("level.mil"), mode) << std::oct << mode;
  }
  const mode_t old_mask = umask(027);
  EXPECT_TRUE(Save("fresh.mil", "made", &reason)) << reason;
  umask(old_mask);
  EXPECT_EQ(Mode("fresh.mil"), 0640u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"fresh.mil", "level.mil"}));
}

TEST_F(SafeSave, RefusesWhatItMayNotOrCannotReplace) {
  std::filesystem::create_directory(Path("folder"));
  ASSERT_EQ(mkfifo(Path("pipe.mil").c_str(), 0644), 0);
  Write("locked.mil", "old");
  ASSERT_EQ(chmod(Path("locked.mil").c_str(), 0444), 0);
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"locked.mil", "Permission denied"},  // no write bit: refused even for root
      {"pipe.mil", "not a regular file"},   // and no wait on a pipe without a reader
      {"folder", "Is a directory"},
      {"no/such/folder.mil", "No such file or directory"},
  };
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_FALSE(Save(c.name, "new", &reason)) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
  }
  EXPECT_EQ(Read("locked.mil"), "old");
  EXPECT_EQ(Mode("locked.mil"), 0444u);
  struct stat st {};
  ASSERT_EQ(lstat(Path("pipe.mil").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "locked.mil", "pipe.mil"}));

  std::string reason;
  EXPECT_FALSE(SaveFileSafely("mem://       3.       1", "abc", 3, &reason));
  EXPECT_FALSE(reason.empty());
}

// A user who may write the folder but not the file: a rename would replace
// it all the same, so the save is refused.
TEST_F(SafeSave, RefusesAnotherUsersFileInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  ASSERT_EQ(chmod(dir_.path().c_str(), 0711), 0);
  std::filesystem::create_directory(Path("shared"));
  ASSERT_EQ(chmod(Path("shared").c_str(), 0777), 0);
  Write("shared/theirs.mil", "theirs");
  ASSERT_EQ(chmod(Path("shared/theirs.mil").c_str(), 0644), 0);
  const std::string outcome = InChildWithFileLimit(RLIM_INFINITY, [&] {
    if (setuid(65534) != 0) return std::string("cannot become another user");
    std::string result;
    for (const char* name : {"shared/theirs.mil", "shared/mine.mil"}) {
      std::string reason;
      result += Save(name, "new", &reason) ? "saved; " : reason + "; ";
    }
    return result;
  });
  EXPECT_EQ(outcome, "Permission denied; saved; ");
  EXPECT_EQ(Read("shared/theirs.mil"), "theirs");
}

TEST_F(SafeSave, WritesThroughSymbolicLinksToTheirTarget) {
  std::filesystem::create_directories(Path("real/deep"));
  Write("real/deep/level.mil", "old");
  ASSERT_EQ(chmod(Path("real/deep/level.mil").c_str(), 0600), 0);
  // A relative link to a relative link; the second one's target is taken
  // from its own folder.
  ASSERT_EQ(symlink("deep/level.mil", Path("real/inner.mil").c_str()), 0);
  ASSERT_EQ(symlink("real/inner.mil", Path("outer.mil").c_str()), 0);
  ASSERT_EQ(symlink("real/made.mil", Path("dangling.mil").c_str()), 0);
  std::string reason;
  ASSERT_TRUE(Save("outer.mil", "new", &reason)) << reason;
  ASSERT_TRUE(Save("dangling.mil", "made", &reason)) << reason;
  EXPECT_TRUE(std::filesystem::is_symlink(Path("outer.mil")));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("real/inner.mil")));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("dangling.mil")));
  EXPECT_EQ(Read("real/deep/level.mil"), "new");
  EXPECT_EQ(Mode("real/deep/level.mil"), 0600u);
  EXPECT_EQ(Read("real/made.mil"), "made");
  EXPECT_EQ(Names("real/deep"), (std::vector<std::string>{"level.mil"}));

  ASSERT_EQ(symlink("loop2.mil", Path("loop1.mil").c_str()), 0);
  ASSERT_EQ(symlink("loop1.mil", Path("loop2.mil").c_str()), 0);
  EXPECT_FALSE(Save("loop1.mil", "x", &reason));
  EXPECT_EQ(reason, "Too many levels of symbolic links");
}

TEST_F(SafeSave, HardLinksKeepSharingTheFile) {
  Write("a.mil", "old content, longer than the new");
  ASSERT_EQ(link(Path("a.mil").c_str(), Path("b.mil").c_str()), 0);
  ASSERT_EQ(chmod(Path("a.mil").c_str(), 0640), 0);
  std::string reason;
  ASSERT_TRUE(Save("a.mil", "short", &reason)) << reason;
  EXPECT_EQ(Read("b.mil"), "short");
  ASSERT_TRUE(Save("b.mil", std::string(10000, 'g'), &reason)) << reason;
  EXPECT_EQ(Read("a.mil"), std::string(10000, 'g'));
  EXPECT_EQ(std::filesystem::hard_link_count(Path("a.mil")), 2u);
  EXPECT_EQ(Mode("b.mil"), 0640u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.mil", "b.mil"}));
}

// A full disk, for a file that is replaced and for a hard-linked one that
// is updated in place (which fails only when it needs more room).
TEST_F(SafeSave, AFullDiskLeavesTheOldFileByteForByte) {
  SmallDisk disk(Path("disk"), "16k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const std::string old = "A\r\nB\r\nC\r\n3\r\n1\r\nabc\r\n*\r\n0\r\n";
  WriteFile(disk.File("plain.mil"), old);
  WriteFile(disk.File("linked.mil"), old);
  ASSERT_EQ(link(disk.File("linked.mil").c_str(), disk.File("other-name.mil").c_str()), 0);
  const struct {
    const char* what;
    bool fill;
    std::string bytes;
    std::vector<const char*> names;
  } cases[] = {
      {"disk filled, small file", true, "new small level\r\n", {"plain.mil"}},
      {"larger than the whole disk", false, std::string(20000, 'L'), {"plain.mil", "linked.mil"}},
      {"disk filled, the file grows", true, old + std::string(5000, 'G'), {"plain.mil", "linked.mil"}},
  };
  for (const auto& c : cases) {
    if (c.fill) disk.Fill();
    for (const char* name : c.names) {
      std::string reason;
      EXPECT_FALSE(SaveFileSafely(disk.File(name).c_str(), c.bytes.data(), c.bytes.size(), &reason))
          << c.what << ": " << name;
      EXPECT_EQ(reason, "No space left on device") << c.what << ": " << name;
    }
    for (const char* name : {"plain.mil", "linked.mil", "other-name.mil"})
      EXPECT_EQ(ReadFile(disk.File(name)), old) << c.what << ": " << name;
    std::vector<std::string> expected = {"linked.mil", "other-name.mil", "plain.mil"};
    if (c.fill) expected.insert(expected.begin(), "filler");
    EXPECT_EQ(disk.Names(), expected) << c.what;
    disk.Unfill();
  }
  disk.Fill();
  std::string reason;
  EXPECT_TRUE(SaveFileSafely(disk.File("linked.mil").c_str(), "fits", 4, &reason)) << reason;
  EXPECT_EQ(ReadFile(disk.File("other-name.mil")), "fits");
}

// A file size limit of 10 bytes: the write fails with EFBIG instead of the
// signal ending the process, for a replaced file and one updated in place.
TEST_F(SafeSave, AFileSizeLimitLeavesTheOldFileByteForByte) {
  const std::string old = "old bytes, more than ten of them";
  Write("plain.mil", old);
  Write("linked.mil", old);
  ASSERT_EQ(link(Path("linked.mil").c_str(), Path("other-name.mil").c_str()), 0);
  const std::string outcome = InChildWithFileLimit(10, [&] {
    std::string result;
    for (const char* name : {"plain.mil", "linked.mil"}) {
      const std::string bytes(64, 'n');
      std::string reason;
      const bool saved = SaveFileSafely(Path(name).c_str(), bytes.data(), bytes.size(), &reason);
      result += std::string(name) + (saved ? " saved; " : " refused: " + reason + "; ");
    }
    return result;
  });
  EXPECT_EQ(outcome, "plain.mil refused: File too large; linked.mil refused: File too large; ");
  for (const char* name : {"plain.mil", "linked.mil", "other-name.mil"}) EXPECT_EQ(Read(name), old) << name;
  EXPECT_EQ(Names(), (std::vector<std::string>{"linked.mil", "other-name.mil", "plain.mil"}));
}

}  // namespace
}  // namespace qbx::test
