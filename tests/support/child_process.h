// Test support: runs a program as a child process with its own temporary
// folder, captures its output and waits for its end, and drives its window
// with real X input (xdotool) under the test's Xvfb display.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qbx::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& data);

class Child {
 public:
  // Starts argv with TMPDIR set to tmp (so the error log is private), in
  // working folder cwd; extra_env holds "NAME=value" entries.
  // With traced set, the test process attaches to the child as its tracer,
  // the way a debugger would.
  Child(const std::vector<std::string>& argv, const std::string& tmp, const std::string& cwd,
        const std::vector<std::string>& extra_env = {}, bool traced = false);
  ~Child();

  pid_t pid() const { return pid_; }
  std::string Stdout() const { return ReadFile(out_path_); }
  std::string Stderr() const { return ReadFile(err_path_); }
  // Waits until stdout contains text; false on timeout or when the child ended.
  bool WaitForOutput(const std::string& text, double seconds);
  // Exit code, or -1 when it did not end in time (it is then killed), or
  // 128 + signal when a signal ended it.
  int Wait(double seconds);
  bool Running();

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool reaped_ = false;
  bool traced_ = false;
  std::string out_path_, err_path_;
};

// Runs a shell command, returns its standard output with trailing blanks cut.
std::string Shell(const std::string& command);

// The X window of a child, found by its process id and title (0 if none
// appears within the time).
unsigned long FindWindow(pid_t pid, double seconds);
std::string WindowName(unsigned long window);

void SleepSeconds(double seconds);

// CPU seconds (user and system, every thread) process pid has used.
double CpuSeconds(pid_t pid);

// Polls pred every 20 ms until it holds or the time is up.
template <typename Pred>
bool WaitUntil(Pred pred, double seconds) {
  for (double waited = 0; waited < seconds; waited += 0.02) {
    if (pred()) return true;
    SleepSeconds(0.02);
  }
  return pred();
}

}  // namespace qbx::test
