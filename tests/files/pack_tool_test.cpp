// quorbix-pack from the outside: create, list, extract, append and replace
// round trips on real files, a copied executable that finds its own entries,
// the built editor keeping its entries when a file is added, and the errors
// a game maker can run into.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "files_fixture.h"

namespace qbx::test {
namespace {

namespace fs = std::filesystem;

// The built programs are all looked up here: quorbix-pack itself, the probe program qbx_pack_probe
// and the editor zandrel.
const std::string kBin = QBX_BIN_DIR;
// The editor's source data; its images folder gives the pictures the built editor is expected to
// carry as entries.
const std::string kEditorData = std::string(QBX_SOURCE_DIR) + "/app/data";

// Exit code plus everything the child wrote to standard output and standard error.
struct RunResult {
  int code;
  std::string out, err;
};

class PackTool : public FilesTest {
 protected:
  RunResult Tool(const std::vector<std::string>& args) { return Program(kBin + "/quorbix-pack", args); }

  // argv[0] is the program path itself and the caller's arguments follow. The tests pass relative
  // names such as game.pak and read them back through Path, so they rely on the child running in
  // the fixture's folder, which is what Child is given here.
  RunResult Program(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    Child child(argv, dir_.path(), dir_.path());
    // This exit code is what every test compares against 0 (success), 1 (a file or pack problem)
    // or 2 (a usage error).
    int code = child.Wait(60);
    return {code, child.Stdout(), child.Stderr()};
  }

  // entry.mil is 14 bytes with CRLF line ends (7 + 2 + 3 + 2), the size that
  // CreateListExtractRoundTrip looks for. Stone.PNG is built with an explicit length of 12 so its
  // two NUL bytes are kept. empty.txt checks zero-length entries.
  void MakeFiles() {
    fs::create_directories(Path("data/images"));
    Write("data/entry.mil", "level 1\r\nrow\r\n");
    Write("data/images/Stone.PNG", std::string("\x89PNG\0\0binary", 12));
    Write("empty.txt", "");
  }

  // The last n bytes of a file.
  std::string Tail(const std::string& name, size_t n) {
    const std::string all = Read(name);
    // A file shorter than n comes back whole rather than failing.
    return all.size() < n ? all : all.substr(all.size() - n);
  }

  // Entry names as `list` prints them, in order.
  std::vector<std::string> ListedNames(const std::string& pack) {
    RunResult r = Tool({"list", pack});
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<std::string> names;
    // If list failed and printed nothing, find gives npos, so npos + 1 wraps to 0 and the loop
    // below never runs, giving an empty list.
    size_t line_start = r.out.find('\n') + 1;  // past the heading
    while (line_start < r.out.size()) {
      const size_t end = r.out.find('\n', line_start);
      // Each entry line must end in a newline and carries the name from column 23 on; the columns
      // before it hold the size.
      names.push_back(r.out.substr(line_start + 23, end - line_start - 23));
      line_start = end + 1;
    }
    return names;
  }
};

std::string Lower(std::string text) {
  // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
  // Names are lowered so they can be compared without regard to letter case.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

TEST_F(PackTool, CreateListExtractRoundTrip) {
  MakeFiles();
  // The Windows-style backslash path shows that folders are dropped with either separator: only
  // "Stone.PNG" is listed, in its given case.
  RunResult r = Tool({"create", "game.pak", "data/entry.mil", "data\\images\\Stone.PNG", "empty.txt"});
  ASSERT_EQ(r.code, 0) << r.err;

  r = Tool({"list", "game.pak"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("        14"), std::string::npos) << r.out;
  EXPECT_EQ(ListedNames("game.pak"), (std::vector<std::string>{"entry.mil", "Stone.PNG", "empty.txt"}));
  EXPECT_NE(r.out.find("         0"), std::string::npos) << r.out;

  // Found in any letter case and through a path, written to OUT or to its own name.
  ASSERT_EQ(Tool({"extract", "game.pak", "images/stone.png", "out.png"}).code, 0);
  EXPECT_EQ(Read("out.png"), Read("data/images/Stone.PNG"));
  // Without OUT the file is written under the stored name entry.mil, not under the case that was
  // asked for.
  ASSERT_EQ(Tool({"extract", "game.pak", "ENTRY.MIL"}).code, 0);
  EXPECT_EQ(Read("entry.mil"), "level 1\r\nrow\r\n");
  // An empty entry must still produce a file of zero bytes.
  ASSERT_EQ(Tool({"extract", "game.pak", "empty.txt", "e2.txt"}).code, 0);
  EXPECT_TRUE(fs::exists(Path("e2.txt")));
  EXPECT_EQ(Read("e2.txt"), "");
}

TEST_F(PackTool, ExistingFilesAreKeptUnlessForced) {
  MakeFiles();
  ASSERT_EQ(Tool({"create", "game.pak", "data/entry.mil"}).code, 0);
  Write("out.mil", "mine");
  Write("entry.mil", "also mine");
  // A dangling link counts as an existing file even though its target does not exist.
  fs::create_symlink("nowhere.mil", Path("dangling.mil"));

  for (const char* out : {"out.mil", "dangling.mil"}) {
    RunResult r = Tool({"extract", "game.pak", "entry.mil", out});
    EXPECT_EQ(r.code, 1) << out;
    EXPECT_NE(r.err.find("'" + std::string(out) + "' exists; add -f to overwrite it"), std::string::npos) << r.err;
  }
  // Without OUT the target is entry.mil, which already exists, so this too is refused.
  EXPECT_EQ(Tool({"extract", "game.pak", "entry.mil"}).code, 1);
  EXPECT_EQ(Read("out.mil"), "mine");
  EXPECT_EQ(Read("entry.mil"), "also mine");
  // Refusing did not create the link's target either.
  EXPECT_FALSE(fs::exists(Path("nowhere.mil")));

  // -f (before or after the operands) overwrites, through a link to its target.
  ASSERT_EQ(Tool({"extract", "-f", "game.pak", "entry.mil", "out.mil"}).code, 0);
  EXPECT_EQ(Read("out.mil"), "level 1\r\nrow\r\n");
  ASSERT_EQ(Tool({"extract", "game.pak", "entry.mil", "--force"}).code, 0);
  EXPECT_EQ(Read("entry.mil"), "level 1\r\nrow\r\n");
  ASSERT_EQ(Tool({"extract", "game.pak", "entry.mil", "dangling.mil", "-f"}).code, 0);
  EXPECT_TRUE(fs::is_symlink(Path("dangling.mil")));
  // The link is kept and the entry lands in the file it points to.
  EXPECT_EQ(Read("nowhere.mil"), "level 1\r\nrow\r\n");

  // create remakes a pack but does not overwrite a level named by a slip.
  Write("level.mil", "precious");
  RunResult r = Tool({"create", "level.mil", "empty.txt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("'level.mil' exists and holds no pack; add -f"), std::string::npos) << r.err;
  EXPECT_EQ(Read("level.mil"), "precious");
  // game.pak already holds a pack, so create replaces it without -f, and only the new entry
  // remains.
  ASSERT_EQ(Tool({"create", "game.pak", "empty.txt"}).code, 0);
  EXPECT_EQ(ListedNames("game.pak"), std::vector<std::string>{"empty.txt"});
  ASSERT_EQ(Tool({"create", "-f", "level.mil", "empty.txt"}).code, 0);
  EXPECT_EQ(ListedNames("level.mil"), std::vector<std::string>{"empty.txt"});
}

TEST_F(PackTool, AppendKeepsEntriesAndReplacesTheSameNameInAnyCase) {
  MakeFiles();
  // The probe program prints "NAME: content" or "NAME: missing" for each name it is given, reading
  // from the pack at its own end.
  fs::copy_file(kBin + "/qbx_pack_probe", Path("game"));
  const auto program_size = fs::file_size(Path("game"));

  // A fresh copy carries no pack, so every lookup reports missing.
  RunResult r = Program(Path("game"), {"entry.mil"});
  EXPECT_EQ(r.out, "entry.mil: missing\n");

  ASSERT_EQ(Tool({"append", "game", "data/entry.mil", "data/images/Stone.PNG"}).code, 0);
  // A leading folder and a different letter case still find the entry, and the name is echoed as
  // it was asked.
  r = Program(Path("game"), {"levels/Entry.mil", "stone.png", "other.txt"});
  EXPECT_EQ(r.code, 0) << r.err;
  // The 24 is 11 for "stone.png: ", plus 12 picture bytes, plus the newline; the explicit length
  // keeps the NULs.
  EXPECT_EQ(r.out, "levels/Entry.mil: level 1\r\nrow\r\n\n" + std::string("stone.png: \x89PNG\0\0binary\n", 24) +
                       "other.txt: missing\n");

  // A second append adds other.txt and replaces entry.mil (named in another
  // case); Stone.PNG stays.
  Write("ENTRY.MIL", "level 2");
  Write("other.txt", "added");
  ASSERT_EQ(Tool({"append", "game", "ENTRY.MIL", "other.txt"}).code, 0);
  fs::remove(Path("ENTRY.MIL"));
  fs::remove(Path("other.txt"));
  r = Program(Path("game"), {"entry.mil", "stone.png", "other.txt"});
  EXPECT_EQ(r.out, "entry.mil: level 2\n" + std::string("stone.png: \x89PNG\0\0binary\n", 24) +
                       "other.txt: added\n");

  // One pack, not two stacked: the program ends in exactly the pack that
  // create makes of the same files in the same order.
  Write("ENTRY.MIL", "level 2");
  Write("other.txt", "added");
  ASSERT_EQ(Tool({"create", "alone.pak", "ENTRY.MIL", "data/images/Stone.PNG", "other.txt"}).code, 0);
  const auto pack_size = fs::file_size(Path("alone.pak"));
  // The size check shows that the old pack was cut off, not kept in front of the new one. The
  // order shows that the replaced entry keeps its first place under its new name ENTRY.MIL, and
  // that new entries go at the end.
  EXPECT_EQ(fs::file_size(Path("game")), program_size + pack_size);
  EXPECT_EQ(Tail("game", pack_size), Read("alone.pak"));
  // Rewriting the program must keep its permission bits, including the executable ones.
  EXPECT_EQ(fs::status(Path("game")).permissions(), fs::status(kBin + "/qbx_pack_probe").permissions());
}

TEST_F(PackTool, ReplaceStartsANewPackThroughALink) {
  MakeFiles();
  fs::copy_file(kBin + "/qbx_pack_probe", Path("game"));
  const auto program_size = fs::file_size(Path("game"));
  fs::create_symlink("game", Path("link"));
  // Appending through the link builds the first pack that replace must then throw away.
  ASSERT_EQ(Tool({"append", "link", "data/entry.mil", "data/images/Stone.PNG"}).code, 0);

  Write("other.txt", "alone");
  ASSERT_EQ(Tool({"replace", "link", "other.txt"}).code, 0);
  EXPECT_TRUE(fs::is_symlink(Path("link")));
  ASSERT_EQ(Tool({"create", "alone.pak", "other.txt"}).code, 0);
  // The program now carries only the one-entry pack, so entry.mil and Stone.PNG are gone.
  EXPECT_EQ(fs::file_size(Path("game")), program_size + fs::file_size(Path("alone.pak")));
  fs::remove(Path("other.txt"));
  RunResult r = Program(Path("game"), {"other.txt", "entry.mil", "stone.png"});
  EXPECT_EQ(r.out, "other.txt: alone\nentry.mil: missing\nstone.png: missing\n");
}

// What a game maker does first: add a level to the editor they built.
TEST_F(PackTool, AppendToTheEditorKeepsItsEntries) {
  fs::copy_file(kBin + "/zandrel", Path("zandrel"));
  std::vector<std::string> shipped;
  // Each shipped picture is expected as an entry, lower-cased, together with entry.mil.
  for (const auto& file : fs::directory_iterator(kEditorData + "/images")) {
    shipped.push_back(Lower(file.path().filename().string()));
  }
  shipped.push_back("entry.mil");
  std::vector<std::string> before = ListedNames("zandrel");
  std::sort(shipped.begin(), shipped.end());
  std::sort(before.begin(), before.end());
  // before is not lowered, so this also requires the built editor to list its names in lower case.
  ASSERT_EQ(before, shipped);

  Write("castle.mil", "my level\r\n");
  Write("Entry.MIL", "my demo\r\n");
  // Entry.MIL differs from the shipped entry.mil only in case, so it replaces that entry rather
  // than adding one.
  RunResult r = Tool({"append", "zandrel", "castle.mil", "Entry.MIL"});
  ASSERT_EQ(r.code, 0) << r.err;
  fs::remove(Path("castle.mil"));
  fs::remove(Path("Entry.MIL"));

  std::vector<std::string> after;
  // Lowered because the replacing entry may keep its given case, Entry.MIL.
  for (const std::string& name : ListedNames("zandrel")) after.push_back(Lower(name));
  // Only castle.mil adds to the count; Entry.MIL took the place of entry.mil.
  EXPECT_EQ(after.size(), shipped.size() + 1);
  std::sort(after.begin(), after.end());
  std::vector<std::string> expected = shipped;
  expected.push_back("castle.mil");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(after, expected);

  ASSERT_EQ(Tool({"extract", "zandrel", "castle.mil"}).code, 0);
  EXPECT_EQ(Read("castle.mil"), "my level\r\n");
  ASSERT_EQ(Tool({"extract", "zandrel", "entry.mil", "demo.mil"}).code, 0);
  EXPECT_EQ(Read("demo.mil"), "my demo\r\n");
  // Every picture comes back byte for byte.
  for (const auto& file : fs::directory_iterator(kEditorData + "/images")) {
    const std::string name = file.path().filename().string();
    // Each picture is asked for by its file name in its original case.
    ASSERT_EQ(Tool({"extract", "zandrel", name, "picture"}).code, 0) << name;
    EXPECT_EQ(Read("picture"), ReadFile(file.path().string())) << name;
    fs::remove(Path("picture"));
  }
}

TEST_F(PackTool, HelpExplainsEachCommand) {
  for (const char* flag : {"--help", "-h"}) {
    RunResult r = Tool({flag});
    // Help is normal output: exit code 0 and nothing on standard error.
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    for (const char* text : {"create [-f] PACK FILE", "append EXECUTABLE FILE", "replace EXECUTABLE FILE",
                             "list PACK-OR-EXECUTABLE", "extract [-f] PACK-OR-EXECUTABLE NAME [OUT]",
                             "in any letter case", "--force", "Exit codes"}) {
      EXPECT_NE(r.out.find(text), std::string::npos) << text;
    }
  }
}

TEST_F(PackTool, ClearErrors) {
  MakeFiles();
  Write("data/images/ENTRY.MIL", "clash");
  Write("nopack.bin", "just bytes");
  ASSERT_EQ(Tool({"create", "game.pak", "data/entry.mil"}).code, 0);
  // A FIFO passes the existence check but is not a regular file, so create must reject it rather
  // than read from it.
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
  const struct {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{}, 2, "no command given"},
      {{"create", "x.pak"}, 2, "wrong number of arguments for 'create'"},
      {{"pack", "x.pak", "empty.txt"}, 2, "unknown command 'pack'"},
      {{"extract", "game.pak"}, 2, "wrong number of arguments for 'extract'"},
      {{"append", "-f", "x", "empty.txt"}, 2, "'append' takes no option '-f'"},
      {{"create", "x.pak", "absent.png"}, 1, "cannot read 'absent.png': No such file or directory"},
      {{"create", "x.pak", "data"}, 1, "cannot read 'data': Is a directory"},
      {{"create", "x.pak", "pipe"}, 1, "cannot read 'pipe': not a regular file"},
      {{"create", "x.pak", "data/"}, 1, "names no file"},
      {{"create", "x.pak", "data/entry.mil", "data/images/ENTRY.MIL"}, 1, "two files are named 'ENTRY.MIL'"},
      {{"create", "nodir/x.pak", "empty.txt"}, 1, "cannot write 'nodir/x.pak': No such file or directory"},
      {{"create", "data", "empty.txt"}, 1, "cannot write 'data': Is a directory"},
      {{"list", "nopack.bin"}, 1, "'nopack.bin' holds no pack"},
      {{"list", "absent.pak"}, 1, "cannot read 'absent.pak': No such file or directory"},
      {{"extract", "game.pak", "stone.png"}, 1, "'game.pak' has no entry 'stone.png'"},
      {{"append", "absent", "empty.txt"}, 1, "cannot read 'absent': No such file or directory"},
      {{"replace", "nopack.bin", "absent.png"}, 1, "cannot read 'absent.png'"},
  };
  for (const auto& c : cases) {
    RunResult r = Tool(c.args);
    EXPECT_EQ(r.code, c.code) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // No failed create left a pack behind.
  EXPECT_FALSE(fs::exists(Path("x.pak")));
  // The failed replace left the file it was given untouched.
  EXPECT_EQ(Read("nopack.bin"), "just bytes");
}

// A write that fails part way (here a file size limit, as on a full disk)
// leaves the program as it was and no temporary file beside it.
TEST_F(PackTool, FailedWriteLeavesTheProgramAsItWas) {
  MakeFiles();
  fs::copy_file(kBin + "/qbx_pack_probe", Path("game"));
  ASSERT_EQ(Tool({"append", "game", "data/entry.mil"}).code, 0);
  const std::string before = Read("game");
  std::string noise;  // does not compress
  // A xorshift generator (shifts 13, 17 and 5); the low byte of each state is appended until the
  // data reaches 200000 bytes.
  for (uint32_t x = 2463534242u; noise.size() < 200000;) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    noise += static_cast<char>(x);
  }
  Write("noise.bin", noise);

  // Ignoring SIGXFSZ turns the over-limit write into an error the tool reports ("File too large")
  // rather than a signal that kills it. ulimit -f counts 512-byte blocks, so the limit is the
  // program size plus about 4 KB, far below the 200000 noise bytes. exec makes the shell's exit
  // code the tool's.
  RunResult r = Program("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f " + std::to_string(before.size() / 512 + 8) +
                                              "; exec " + kBin + "/quorbix-pack append game noise.bin"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot write 'game': File too large"), std::string::npos) << r.err;
  EXPECT_EQ(Read("game"), before);
  for (const auto& file : fs::directory_iterator(dir_.path())) {
    const std::string name = file.path().filename().string();
    // Any file other than game itself whose name begins with "game" would be a temporary copy left
    // behind.
    EXPECT_TRUE(name == "game" || name.rfind("game", 0) != 0) << name << " was left behind";
  }
}

TEST_F(PackTool, DamagedPackIsReportedAndNotReplaced) {
  auto pack = MakePack({{"a.txt", "alpha"}});
  pack[pack.size() - 4] = 0x70;  // the directory offset now points past the end
  // Bytes placed in front of the pack stand for the program that a pack is appended to.
  std::vector<uint8_t> program = Bytes("program bytes ");
  program.insert(program.end(), pack.begin(), pack.end());
  WriteBytes("game", program);
  Write("b.txt", "beta");
  RunResult r = Tool({"list", "game"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
  // append and replace must both refuse rather than discard the damaged pack.
  for (const char* command : {"append", "replace"}) {
    r = Tool({command, "game", "b.txt"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("'game' ends in a damaged pack; it is left as it is"), std::string::npos) << r.err;
  }
  // The file is still byte for byte what was written.
  EXPECT_EQ(Read("game"), Text(program));
}

}  // namespace
}  // namespace qbx::test
