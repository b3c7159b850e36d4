// External programs: the command line split as a shell splits it, missing
// programs, exit codes, programs that run on their own, hidden programs'
// streams and the descriptors a program gets. The window steps around a
// start are tested with a real window (system_program_test.cpp).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "files/external_program.h"

namespace qbx::test {
namespace {

using Words = std::vector<std::string>;

TEST(CommandLine, SplitAsAShellSplitsIt) {
  const struct {
    const char* line;
    Words words;
  } cases[] = {
      {"prog", {"prog"}},
      {"  prog\t a  b \n", {"prog", "a", "b"}},
      {"prog 'a b' \"c d\"", {"prog", "a b", "c d"}},
      {"prog a\\ b \\\"q\\\" \\\\", {"prog", "a b", "\"q\"", "\\"}},
      {"prog '' \"\" x''y", {"prog", "", "", "xy"}},
      {"prog 'it''s' \"say \\\"hi\\\" \\$5 \\n\"", {"prog", "its", "say \"hi\" $5 \\n"}},
      {"prog '\\n $HOME' ~ *.txt a|b >out", {"prog", "\\n $HOME", "~", "*.txt", "a|b", ">out"}},
      {"prog a\\\nb \\\n c", {"prog", "ab", "c"}},
      {"prog \"a\\\nb\"", {"prog", "ab"}},
      {"prog trailing\\", {"prog", "trailing\\"}},
      {"C:\\Games\\run.exe", {"C:Gamesrun.exe"}},
      {"", {}},
      {" \t", {}},
  };
  for (const auto& c : cases) {
    Words words;
    std::string reason;
    EXPECT_TRUE(SplitCommandLine(c.line, &words, &reason)) << c.line;
    EXPECT_EQ(words, c.words) << c.line;
  }
  for (const char* unclosed : {"prog 'a", "prog \"a", "prog \"a\\\""}) {
    Words words;
    std::string reason;
    EXPECT_FALSE(SplitCommandLine(unclosed, &words, &reason)) << unclosed;
    EXPECT_FALSE(reason.empty());
  }
}

class Programs : public testing::Test {
 protected:
  // Runs the command line and returns RunProgram's result; the exit code
  // goes to code.
  int Run(const std::string& line, double wait, double show = 1) {
    StrValue command(line.c_str());
    code = -1;
    const int started = RunProgram(command, wait, show, code);
    EXPECT_STREQ(command.Text(), line.c_str());
    EXPECT_GE(command.Capacity(), 1025u);
    return started;
  }
  TempDir dir_;
  double code = -1;
};

TEST_F(Programs, AMissingProgramIsNotStarted) {
  EXPECT_EQ(Run("no-such-program-anywhere --flag", 1), 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Run(dir_.File("missing"), 1), 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Run("", 1), 0);
  EXPECT_EQ(Run("sh -c 'exit 3", 1), 0);  // unclosed quote
  WriteFile(dir_.File("not-executable"), "#!/bin/sh\nexit 0\n");
  EXPECT_EQ(Run(dir_.File("not-executable"), 1), 0);
}

TEST_F(Programs, WaitingGivesTheExitCode) {
  EXPECT_EQ(Run("sh -c 'exit 3'", 1), 1);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(Run("true", 1), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Run("sh -c 'kill -KILL $$'", -1), 1);
  EXPECT_EQ(code, 128 + 9);
}

TEST_F(Programs, ArgumentsArriveAsWords) {
  const std::string out = dir_.File("words");
  ASSERT_EQ(Run("sh -c 'printf \"%s|\" \"$@\" > \"$0\"' " + out + " 'a b' c\\ d \"$HOME\" '*'", 1), 1);
  EXPECT_EQ(ReadFile(out), "a b|c d|$HOME|*|");
}

TEST_F(Programs, WithoutWaitingTheProgramRunsOnItsOwn) {
  const std::string out = dir_.File("later");
  EXPECT_EQ(Run("sh -c 'sleep 0.2; echo done > " + out + "; exit 7'", 0), 1);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(out) == "done\n"; }, 10));
  // Its end is collected by the next start: nothing of it stays behind.
  SleepSeconds(0.1);
  EXPECT_EQ(Run("true", 1), 1);
  EXPECT_EQ(Shell("ps -o stat= --ppid " + std::to_string(getpid()) + " | grep -c Z"), "0");
}

// The started program is looked at from here, through /proc: its
// descriptors and where its standard streams lead.
std::vector<std::string> Descriptors(pid_t pid) {
  std::vector<std::string> fds;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    std::error_code error;
    fds.push_back(entry.path().filename().string() + " " + std::filesystem::read_symlink(entry, error).string());
  }
  std::sort(fds.begin(), fds.end());
  return fds;
}

pid_t OnlyChild() {
  pid_t found = -1;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == getpid() && state != 'Z') found = std::stoi(entry.path().filename().string());
  }
  return found;
}

TEST_F(Programs, AHiddenProgramHasNoStreamsOfOursAndNoProgramGetsOurFiles) {
  const int leaked = open(dir_.File("open-here").c_str(), O_CREAT | O_WRONLY, 0644);  // not close-on-exec
  ASSERT_GE(leaked, 3);
  for (const double show : {0.0, 1.0}) {
    ASSERT_EQ(Run("sleep 30", 0, show), 1);
    const pid_t child = OnlyChild();
    ASSERT_GT(child, 0);
    std::error_code error;
    const std::string ours = std::filesystem::read_symlink("/proc/self/fd/1", error).string();
    const std::vector<std::string> expected =
        show ? std::vector<std::string>{"0 " + std::filesystem::read_symlink("/proc/self/fd/0", error).string(),
                                        "1 " + ours,
                                        "2 " + std::filesystem::read_symlink("/proc/self/fd/2", error).string()}
             : std::vector<std::string>{"0 /dev/null", "1 /dev/null", "2 /dev/null"};
    // The program's loader opens and closes its libraries for a moment
    // after it starts; what stays open once it settles is what counts.
    WaitUntil([&] { return Descriptors(child) == expected; }, 5);
    EXPECT_EQ(Descriptors(child), expected) << "show " << show;
    kill(child, SIGKILL);
    EXPECT_TRUE(WaitUntil([&] { return OnlyChild() < 0; }, 10));
  }
  close(leaked);
}

}  // namespace
}  // namespace qbx::test
