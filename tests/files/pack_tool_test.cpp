// quorbix-pack from the outside: create, list, extract and append round
// trips, a copied executable that finds its own entries, and the errors a
// game maker can run into.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "files_fixture.h"

namespace qbx::test {
namespace {

const std::string kBin = QBX_BIN_DIR;

struct RunResult {
  int code;
  std::string out, err;
};

class PackTool : public FilesTest {
 protected:
  RunResult Tool(const std::vector<std::string>& args) { return Program(kBin + "/quorbix-pack", args); }

  RunResult Program(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    Child child(argv, dir_.path(), dir_.path());
    int code = child.Wait(60);
    return {code, child.Stdout(), child.Stderr()};
  }

  void MakeFiles() {
    std::filesystem::create_directories(Path("data/images"));
    Write("data/entry.mil", "level 1\r\nrow\r\n");
    Write("data/images/Stone.PNG", std::string("\x89PNG\0\0binary", 12));
    Write("empty.txt", "");
  }
};

TEST_F(PackTool, CreateListExtractRoundTrip) {
  MakeFiles();
  RunResult r = Tool({"create", "game.pak", "data/entry.mil", "data\\images\\Stone.PNG", "empty.txt"});
  ASSERT_EQ(r.code, 0) << r.err;

  r = Tool({"list", "game.pak"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("        14"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  entry.mil\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Stone.PNG\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("         0"), std::string::npos) << r.out;

  // Found in any letter case and through a path, written to OUT or to its own name.
  ASSERT_EQ(Tool({"extract", "game.pak", "images/stone.png", "out.png"}).code, 0);
  EXPECT_EQ(Read("out.png"), Read("data/images/Stone.PNG"));
  ASSERT_EQ(Tool({"extract", "game.pak", "ENTRY.MIL"}).code, 0);
  EXPECT_EQ(Read("entry.mil"), "level 1\r\nrow\r\n");
  ASSERT_EQ(Tool({"extract", "game.pak", "empty.txt", "e2.txt"}).code, 0);
  EXPECT_TRUE(std::filesystem::exists(Path("e2.txt")));
  EXPECT_EQ(Read("e2.txt"), "");
}

TEST_F(PackTool, AppendedExecutableResolvesItsOwnEntries) {
  MakeFiles();
  std::filesystem::copy_file(kBin + "/qbx_pack_probe", Path("game"));
  const auto program_size = std::filesystem::file_size(Path("game"));

  RunResult r = Program(Path("game"), {"entry.mil"});
  EXPECT_EQ(r.out, "entry.mil: missing\n");

  ASSERT_EQ(Tool({"append", "game", "data/entry.mil", "data/images/Stone.PNG"}).code, 0);
  r = Program(Path("game"), {"levels/Entry.mil", "stone.png", "other.txt"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "levels/Entry.mil: level 1\r\nrow\r\n\n" + std::string("stone.png: \x89PNG\0\0binary\n", 24) +
                       "other.txt: missing\n");
  EXPECT_EQ(Tool({"list", "game"}).code, 0);

  // A second append replaces the pack instead of stacking another one.
  Write("other.txt", "replaced");
  ASSERT_EQ(Tool({"append", "game", "other.txt"}).code, 0);
  ASSERT_EQ(Tool({"create", "alone.pak", "other.txt"}).code, 0);
  EXPECT_EQ(std::filesystem::file_size(Path("game")),
            program_size + std::filesystem::file_size(Path("alone.pak")));
  std::filesystem::remove(Path("other.txt"));
  r = Program(Path("game"), {"other.txt", "entry.mil"});
  EXPECT_EQ(r.out, "other.txt: replaced\nentry.mil: missing\n");
  EXPECT_TRUE(std::filesystem::status(Path("game")).permissions() == std::filesystem::status(kBin + "/qbx_pack_probe").permissions());
}

TEST_F(PackTool, ClearErrors) {
  MakeFiles();
  Write("data/images/ENTRY.MIL", "clash");
  Write("nopack.bin", "just bytes");
  ASSERT_EQ(Tool({"create", "game.pak", "data/entry.mil"}).code, 0);
  const struct {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{}, 2, "usage:"},
      {{"create", "x.pak"}, 2, "usage:"},
      {{"pack", "x.pak", "empty.txt"}, 2, "usage:"},
      {{"extract", "game.pak"}, 2, "usage:"},
      {{"create", "x.pak", "absent.png"}, 1, "cannot read 'absent.png'"},
      {{"create", "x.pak", "data"}, 1, "cannot read 'data'"},
      {{"create", "x.pak", "data/"}, 1, "names no file"},
      {{"create", "x.pak", "data/entry.mil", "data/images/ENTRY.MIL"}, 1, "two files are named 'ENTRY.MIL'"},
      {{"list", "nopack.bin"}, 1, "holds no pack"},
      {{"list", "absent.pak"}, 1, "cannot read"},
      {{"extract", "game.pak", "stone.png"}, 1, "has no entry 'stone.png'"},
      {{"append", "absent", "empty.txt"}, 1, "cannot read 'absent'"},
  };
  for (const auto& c : cases) {
    RunResult r = Tool(c.args);
    EXPECT_EQ(r.code, c.code) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(Path("x.pak")));
}

TEST_F(PackTool, DamagedPackIsReportedAndNotReplaced) {
  auto pack = MakePack({{"a.txt", "alpha"}});
  pack[pack.size() - 4] = 0x70;  // the directory offset now points past the end
  std::vector<uint8_t> program = Bytes("program bytes ");
  program.insert(program.end(), pack.begin(), pack.end());
  WriteBytes("game", program);
  Write("b.txt", "beta");
  RunResult r = Tool({"list", "game"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
  r = Tool({"append", "game", "b.txt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("damaged pack"), std::string::npos) << r.err;
  EXPECT_EQ(Read("game"), Text(program));
}

}  // namespace
}  // namespace qbx::test
