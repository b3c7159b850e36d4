// File dialogs of a real program under Xvfb: the desktop's chooser driven by
// xdotool, the program's window hidden while it is open and shown again
// after, the working directory kept, and a machine without the chooser.
#include <gtest/gtest.h>

#include <csignal>

#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace qbx::test {
namespace {

const std::string kProbe = std::string(QBX_BIN_DIR) + "/qbx_video_probe";

std::string MapState(unsigned long window) {
  return Shell("xwininfo -id " + std::to_string(window) + " | sed -n 's/.*Map State: //p'");
}

// The chooser started by the program with this process id, and its window.
pid_t ChooserOf(pid_t parent) {
  std::string pid;
  WaitUntil([&] {
    pid = Shell("pgrep -P " + std::to_string(parent) + " -x zenity");
    return !pid.empty();
  }, 20);
  return pid.empty() ? 0 : static_cast<pid_t>(std::stol(pid));
}

class FileDialog : public ::testing::Test {
 protected:
  // Starts the probe on a request and waits for the chooser; the probe's
  // window is hidden by then.
  void Open(const std::string& open, const std::string& filter) {
    child_ = std::make_unique<Child>(std::vector<std::string>{kProbe, "request", open, filter},
                                     tmp_.path(), "/");
    window_ = FindWindow(child_->pid(), 20);
    ASSERT_NE(window_, 0u);
    ASSERT_TRUE(child_->WaitForOutput("ready\n", 20)) << child_->Stdout();
    Shell("xdotool windowfocus --sync " + std::to_string(window_) + " key space");
    ASSERT_TRUE(child_->WaitForOutput("dialog ", 20)) << child_->Stdout();
    chooser_pid_ = ChooserOf(child_->pid());
    ASSERT_NE(chooser_pid_, 0) << child_->Stderr();
    const unsigned long chooser = FindWindow(chooser_pid_, 20);
    ASSERT_NE(chooser, 0u);
    chooser_ = std::to_string(chooser);
    EXPECT_EQ(MapState(window_), "IsUnMapped");
    SleepSeconds(0.5);  // the chooser takes keys once it has settled
  }
  // Types a location into the chooser and confirms it.
  void Choose(const std::string& path) {
    Shell("xdotool windowfocus --sync " + chooser_ + " key ctrl+l");
    SleepSeconds(0.3);
    Shell("xdotool type --delay 20 '" + path + "'");
    SleepSeconds(0.3);
    Shell("xdotool key Return");
  }
  // The probe's answer, after which its window is back.
  std::string Result() {
    EXPECT_TRUE(child_->WaitForOutput("shown\n", 30)) << child_->Stdout();
    EXPECT_EQ(MapState(window_), "IsViewable");
    Shell("xdotool windowfocus --sync " + std::to_string(window_) + " key space");
    const std::string out = child_->Stdout();
    const size_t at = out.find("result ");
    return at == std::string::npos ? "" : out.substr(at + 7, out.find('\n', at) - at - 7);
  }

  // A chooser left open by a failed test would answer the next one.
  void TearDown() override {
    if (chooser_pid_ > 0) kill(chooser_pid_, SIGTERM);
  }

  TempDir tmp_;
  std::unique_ptr<Child> child_;
  pid_t chooser_pid_ = 0;
  unsigned long window_ = 0;
  std::string chooser_;
};

// The working directory (the probe's folder, /..., printed after the
// result) is the same as before the dialog.
TEST_F(FileDialog, OpenGivesTheTypedPathAndKeepsTheFolder) {
  WriteFile(tmp_.File("level.mil"), "level\n");
  Open("1", "Levels|*.mil|Text|*.txt");
  const std::string out = child_->Stdout();
  const size_t at = out.find("dialog ") + 7;
  const std::string before = out.substr(at, out.find('\n', at) - at);
  Choose(tmp_.File("level.mil"));
  EXPECT_EQ(Result(), tmp_.File("level.mil") + " " + before);
  EXPECT_EQ(child_->Wait(10), 0);
}

// A save name with a backslash comes back with a forward slash, as every
// path the runtime hands out.
TEST_F(FileDialog, SaveGivesForwardSlashes) {
  Open("0", "Levels|*.mil");
  Choose(tmp_.File("new\\level.mil"));
  const std::string result = Result();
  EXPECT_EQ(result.substr(0, result.find(' ')), tmp_.File("new/level.mil"));
  EXPECT_EQ(child_->Wait(10), 0);
}

TEST_F(FileDialog, CancelGivesNoFile) {
  Open("1", "-");
  Shell("xdotool windowfocus --sync " + chooser_ + " key Escape");
  const std::string result = Result();
  EXPECT_EQ(result.substr(0, result.find(' ')), "NO_FILE");
  EXPECT_EQ(child_->Wait(10), 0);
}

// Without the chooser program every request answers NO_FILE at once, and
// the error log says why once.
TEST(FileDialogMissing, AnswersNoFileAndLogsOnce) {
  TempDir tmp;
  Child child({"/usr/bin/env", "PATH=" + tmp.path(), kProbe, "request", "1", "Levels|*.mil", "twice"},
              tmp.path(), "/");
  ASSERT_TRUE(child.WaitForOutput("end\n", 30)) << child.Stdout() << child.Stderr();
  const std::string out = child.Stdout();
  size_t first = out.find("result NO_FILE "), second = out.find("result NO_FILE ", first + 1);
  EXPECT_NE(first, std::string::npos) << out;
  EXPECT_NE(second, std::string::npos) << out;
  const std::string log = ReadFile(tmp.File("ErrorLog.txt"));
  const size_t line = log.find("no file dialog: zenity");
  EXPECT_NE(line, std::string::npos) << log;
  EXPECT_EQ(log.find("no file dialog", line + 1), std::string::npos) << log;
  EXPECT_EQ(child.Wait(10), 0);
}

}  // namespace
}  // namespace qbx::test
