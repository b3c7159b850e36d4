// The end path of a real program on a full disk: data still gathered in a
// channel and a changed key file cannot be written when the program ends.
// The failure is not dropped: the program ends with code 3 and says so on
// stderr, and the old key file stays as it was.
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "small_disk.h"

namespace qbx::test {
namespace {

const std::string kProbe = std::string(QBX_BIN_DIR) + "/qbx_files_end_probe";

TEST(FilesAtTheEnd, AFullDiskMakesTheEndAFailedOne) {
  TempDir tmp;
  SmallDisk disk(tmp.File("disk"), "16k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const std::string old_keys = "[video]\r\nwidth=640\r\n";
  WriteFile(disk.File("settings.ini"), old_keys);
  disk.Fill();
  for (const std::string what : {"channel", "keys"}) {
    const std::string file = disk.File(what == "channel" ? "out.txt" : "settings.ini");
    Child child({kProbe, what, file}, tmp.path(), "/");
    EXPECT_EQ(child.Wait(30), 3) << what << ": " << child.Stderr();
    EXPECT_NE(child.Stderr().find("fatal error: 0003 no such file"), std::string::npos)
        << what << ": " << child.Stderr();
  }
  EXPECT_EQ(ReadFile(disk.File("settings.ini")), old_keys);
  EXPECT_EQ(disk.Names(), (std::vector<std::string>{"filler", "out.txt", "settings.ini"}));

  // With room on the disk the same ends are orderly.
  disk.Unfill();
  for (const std::string what : {"channel", "keys"}) {
    const std::string file = disk.File(what == "channel" ? "out.txt" : "settings.ini");
    Child child({kProbe, what, file}, tmp.path(), "/");
    EXPECT_EQ(child.Wait(30), 0) << what << ": " << child.Stderr();
  }
  EXPECT_EQ(ReadFile(disk.File("out.txt")), "written at the end\r\n");
  EXPECT_EQ(ReadFile(disk.File("settings.ini")), "[video]\r\nwidth=800\r\n");
}

// A line file changed before the end is written back by the end path; on
// a full disk the end fails with code 3 and the old file stays.
TEST(FilesAtTheEnd, ALineFileIsWrittenBackOrTheEndFails) {
  TempDir tmp;
  SmallDisk disk(tmp.File("disk"), "16k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  const std::string file = disk.File("lines.txt");
  {
    Child child({kProbe, "lines", disk.File("new.txt")}, tmp.path(), "/");
    EXPECT_EQ(child.Wait(30), 0) << child.Stderr();
  }
  EXPECT_EQ(ReadFile(disk.File("new.txt")), "\r\n\r\na\r\n");

  WriteFile(file, "old\r\n");
  disk.Fill();
  Child child({kProbe, "lines", file}, tmp.path(), "/");
  EXPECT_EQ(child.Wait(30), 3) << child.Stderr();
  EXPECT_NE(child.Stderr().find("fatal error: 0003 no such file"), std::string::npos) << child.Stderr();
  EXPECT_EQ(ReadFile(file), "old\r\n");
  EXPECT_EQ(disk.Names(), (std::vector<std::string>{"filler", "lines.txt", "new.txt"}));
}

}  // namespace
}  // namespace qbx::test
