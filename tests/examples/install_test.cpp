// The install, as a game maker meets it: the runtime installed into a
// temporary prefix with cmake --install, then games built outside this tree
// against that prefix alone, through the CMake package and through
// quorbix.pc, and run.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "running_game.h"

namespace qbx::test {
namespace {

namespace fs = std::filesystem;
const std::string kSource = QBX_SOURCE_DIR;
const std::string kBuild = QBX_BUILD_DIR;

// Runs a shell command; its exit status, with stdout and stderr in *out.
int Command(const std::string& command, std::string* out = nullptr) {
  std::string text;
  int status = -1;
  if (FILE* p = popen(("(" + command + ") 2>&1").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    status = pclose(p);
  }
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One install for the whole suite.
class Install : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    prefix_ = dir_->File("prefix");
    status_ = Command("cmake --install " + kBuild + " --prefix " + prefix_, &log_);
  }
  static void TearDownTestSuite() { delete dir_; }
  void SetUp() override { ASSERT_EQ(status_, 0) << log_; }

  static std::string Prefix() { return prefix_; }
  static std::string Dir() { return dir_->path(); }
  // Environment for builds against the install alone.
  static std::string PkgConfig() { return "export PKG_CONFIG_PATH=" + prefix_ + "/lib/pkgconfig; "; }

 private:
  static inline TempDir* dir_ = nullptr;
  static inline std::string prefix_, log_;
  static inline int status_ = -1;
};

// The headers runtime/quorbix.h names, which are the public ones.
std::set<std::string> UmbrellaHeaders() {
  std::set<std::string> names;
  std::ifstream in(kSource + "/runtime/quorbix.h");
  const std::regex include("^#include \"([^\"]+)\"");
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, m, include)) names.insert(m[1]);
  }
  return names;
}

TEST_F(Install, HoldsThePublicHeadersTheLibrariesThePackageAndThePrograms) {
  const std::string include = Prefix() + "/include/quorbix/";
  std::set<std::string> installed;
  for (const auto& entry : fs::recursive_directory_iterator(include)) {
    if (entry.is_regular_file()) installed.insert(entry.path().string().substr(include.size()));
  }
  std::set<std::string> expected = UmbrellaHeaders();
  ASSERT_GT(expected.size(), 30u);
  EXPECT_TRUE(expected.count("sound/sound.h"));
  expected.insert("quorbix.h");
  // Nothing internal comes along: no platform layer, no renderer class.
  EXPECT_EQ(installed, expected);

  // Every header a public header includes is installed too, and each one
  // compiles on its own.
  const std::regex quoted("^#include \"([^\"]+)\"");
  std::smatch m;
  std::string names;
  for (const std::string& header : installed) {
    std::ifstream in(include + header);
    for (std::string line; std::getline(in, line);) {
      if (std::regex_search(line, m, quoted) && header != "quorbix.h") {
        EXPECT_TRUE(fs::exists(include + m[1].str())) << header << " includes " << m[1] << ", which is not installed";
      }
    }
    names += " " + header;
  }
  std::string out;
  EXPECT_EQ(Command(PkgConfig() + "printf '%s\\n'" + names + " | xargs -P2 -I{} sh -c "
                "'echo \"#include <quorbix/{}>\" | c++ -std=c++20 -fsyntax-only $(pkg-config --cflags quorbix) "
                "-x c++ - >/dev/null 2>&1 || echo \"{} does not compile on its own\"'", &out), 0);
  EXPECT_EQ(out, "");

  for (const char* file : {"lib/libquorbix.a", "lib/libquorbix_main.a", "lib/libquorbix_core.a",
                           "lib/cmake/Quorbix/QuorbixConfig.cmake", "lib/cmake/Quorbix/QuorbixConfigVersion.cmake",
                           "lib/cmake/Quorbix/QuorbixTargets.cmake", "lib/pkgconfig/quorbix.pc", "bin/quorbix-view"}) {
    EXPECT_TRUE(fs::exists(Prefix() + "/" + file)) << file;
  }
  // The installed editor still carries its pictures and demo level.
  ASSERT_EQ(Command(Prefix() + "/bin/quorbix-pack list " + Prefix() + "/bin/zandrel", &out), 0) << out;
  EXPECT_NE(out.find(" entry.mil"), std::string::npos) << out;
  EXPECT_NE(out.find(" sod.png"), std::string::npos) << out;
}

TEST_F(Install, AGameBuildsOutsideTheTreeWithFindPackageAndRuns) {
  // The first game of the README, copied out as a game maker would.
  const std::string src = Dir() + "/first-game", build = Dir() + "/first-game-build";
  fs::copy(kSource + "/examples/first-game", src, fs::copy_options::recursive);
  std::string out;
  ASSERT_EQ(Command("cmake -S " + src + " -B " + build + " -DCMAKE_PREFIX_PATH=" + Prefix(), &out), 0) << out;
  ASSERT_EQ(Command("cmake --build " + build, &out), 0) << out;
  // Built from the install alone: no build file names this tree.
  EXPECT_EQ(Command("grep -rlI '" + kSource + "' " + build + " || true", &out), 0);
  EXPECT_EQ(out, "");
  ASSERT_EQ(Command(Prefix() + "/bin/quorbix-pack list " + build + "/first_game", &out), 0) << out;
  EXPECT_NE(out.find(" ship.png"), std::string::npos) << out;

  // It runs: the packed ship is drawn at (300, 220) and flies right.
  RunningGame game;
  ASSERT_NO_FATAL_FAILURE(game.Start(build + "/first_game", Dir()));
  constexpr unsigned kShipGreen = 0x5ac83c;  // (60, 200, 90)
  const Box start{305, 222, 330, 241};  // the green of ship.png: columns 5 to 30, rows 2 to 21
  Screenshot shot = game.ShotUntil([&](const Screenshot& s) { return ColourBox(s, kShipGreen) == start; }, 5);
  EXPECT_EQ(ColourBox(shot, kShipGreen), start);
  // The game names its window once it runs, a moment after the window opens.
  EXPECT_TRUE(WaitUntil([&] { return game.Title() == "My first game"; }, 10)) << game.Title();
  game.Do("keydown Right");
  shot = game.ShotUntil([&](const Screenshot& s) { return ColourBox(s, kShipGreen).x0 > start.x0 + 20; }, 5);
  game.Do("keyup Right");
  EXPECT_GT(ColourBox(shot, kShipGreen).x0, start.x0 + 20);
  EXPECT_EQ(ColourBox(shot, kShipGreen).y0, start.y0);
  EXPECT_EQ(game.Quit(), 0) << game.child().Stderr();
}

TEST_F(Install, GamesBuildWithPkgConfigAndUseOnlyThePublicHeaders) {
  std::string out;
  const std::string guess = Dir() + "/guess";
  ASSERT_EQ(Command(PkgConfig() + "c++ -std=c++20 " + kSource + "/examples/guess/guess.cpp -o " + guess +
                " $(pkg-config --cflags --libs quorbix)", &out), 0) << out;
  RunningGame game;
  ASSERT_NO_FATAL_FAILURE(game.Start(guess, Dir()));
  // The game names its window once it runs, a moment after the window opens.
  EXPECT_TRUE(WaitUntil([&] { return game.Title() == "Guess the number"; }, 10)) << game.Title();
  EXPECT_EQ(game.Quit(), 0) << game.child().Stderr();

  // Every example compiles against the installed headers alone.
  EXPECT_EQ(Command(PkgConfig() + "ls " + kSource + "/examples/*/*.cpp | xargs -P2 -I{} sh -c "
                "'c++ -std=c++20 -fsyntax-only $(pkg-config --cflags quorbix) {} || echo \"{} needs more\"'", &out), 0);
  EXPECT_EQ(out, "");
}

// The README's first game and its CMakeLists.txt are these files, which
// the install test builds, so what a newcomer copies is known to work.
TEST(Readme, ShowsTheFirstGameThatTheInstallTestBuilds) {
  const std::string readme = ReadFile(kSource + "/README.md");
  for (const char* file : {"first_game.cpp", "CMakeLists.txt"}) {
    const std::string text = ReadFile(kSource + "/examples/first-game/" + file);
    ASSERT_FALSE(text.empty()) << file;
    EXPECT_NE(readme.find("\n" + text + "```\n"), std::string::npos) << file << " is not in README.md as it is";
  }
}

}  // namespace
}  // namespace qbx::test
