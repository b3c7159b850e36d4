// Test support (see child_process.h).
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace qbx::test {

// Builds the pattern under TMPDIR, or /tmp when it is unset or empty. The pattern is copied into a
// writable, null-terminated buffer because mkdtemp replaces the six X characters in place and
// creates the folder.
TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/qbx-test.XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

// Removes the folder and everything in it. The error_code overload keeps a failed removal from
// throwing out of the destructor.
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened gives an empty string, since the stream then yields no characters.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

// The child's environment is every inherited entry except TMPDIR, then TMPDIR=tmp, then extra_env.
// The char* arrays point into env_strings and argv_copy, which live until the constructor returns,
// past the spawn.
Child::Child(const std::vector<std::string>& argv, const std::string& tmp, const std::string& cwd,
             const std::vector<std::string>& extra_env, bool traced)
    : traced_(traced) {
  out_path_ = tmp + "/child.stdout";
  err_path_ = tmp + "/child.stderr";
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "TMPDIR=", 7) != 0) env_strings.push_back(*e);
  }
  env_strings.push_back("TMPDIR=" + tmp);
  for (const auto& e : extra_env) env_strings.push_back(e);
  std::vector<char*> envp, args;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  for (auto& a : argv_copy) args.push_back(a.data());
  args.push_back(nullptr);

  // The traced case forks by hand because PTRACE_TRACEME must run in the child before execve. The
  // descriptor opens are not checked. The exit code is 126 when the folder change fails and 127
  // when execve fails.
  if (traced) {
    pid_ = fork();
    if (pid_ == 0) {
      ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
      int in = open("/dev/null", O_RDONLY);
      int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      if (chdir(cwd.c_str()) != 0) _exit(126);
      execve(args[0], args.data(), envp.data());
      _exit(127);
    }
    return;
  }
  // args[0] is taken as a path, without a PATH search. A failed spawn leaves pid_ at -1, so
  // Running gives false and Wait gives -1.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

// Kills and reaps a child that was never reaped. The loop goes on past stop reports until an exit
// or a signal ends it.
Child::~Child() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, &status_, 0) == pid_ && !WIFEXITED(status_) && !WIFSIGNALED(status_)) {
    }
  }
}

bool Child::Running() {
  if (pid_ <= 0 || reaped_) return false;
  for (;;) {
    // Any result other than pid_ (0 while it still runs) is reported as running.
    pid_t r = waitpid(pid_, &status_, WNOHANG);
    if (r != pid_) return true;
    // The SIGTRAP from execve is dropped, and other signals are delivered on continuing. The loop
    // then polls again.
    if (traced_ && WIFSTOPPED(status_)) {
      // As a debugger would: let the program go on, passing its signals on.
      int sig = WSTOPSIG(status_);
      ptrace(PTRACE_CONT, pid_, nullptr, reinterpret_cast<void*>(sig == SIGTRAP ? 0L : long{sig}));
      continue;
    }
    // status_ now holds the final status, and reaped_ keeps later calls from waiting on the pid
    // again.
    reaped_ = true;
    return false;
  }
}

bool Child::WaitForOutput(const std::string& text, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (Stdout().find(text) != std::string::npos) return true;
    // Checks once more after the end, since the child may have written the text just before
    // exiting.
    if (!Running()) return Stdout().find(text) != std::string::npos;
    SleepSeconds(0.02);
  }
  return false;
}

// Polls every 20 ms. A child ended by SIGKILL gives 128 + 9 = 137.
int Child::Wait(double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (Running()) {
    if (std::chrono::steady_clock::now() >= end) {
      kill(pid_, SIGKILL);
      while (waitpid(pid_, &status_, 0) == pid_ && !WIFEXITED(status_) &&
             !WIFSIGNALED(status_)) {
      }
      reaped_ = true;
      return -1;
    }
    SleepSeconds(0.02);
  }
  if (pid_ <= 0) return -1;
  if (WIFEXITED(status_)) return WEXITSTATUS(status_);
  if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
  return -1;
}

// popen runs the command through /bin/sh. A command that cannot be started gives an empty string.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
  return out;
}

unsigned long FindWindow(pid_t pid, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    // SDL makes helper windows too; the program's window is the mapped one.
    std::string ids = Shell("xdotool search --onlyvisible --pid " + std::to_string(pid) +
                            " 2>/dev/null");
    // strtoul stops at the first newline, so the first listed id is taken.
    if (!ids.empty()) return std::strtoul(ids.c_str(), nullptr, 10);
    SleepSeconds(0.05);
  }
  return 0;
}

std::string WindowName(unsigned long window) {
  return Shell("LC_ALL=C xdotool getwindowname " + std::to_string(window) + " 2>/dev/null");
}

void SleepSeconds(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Reads /proc/pid/stat. A missing process gives empty text and 0.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');  // the name may hold blanks and brackets
  if (close == std::string::npos) return 0;
  // Skipping ") " makes the first field read field 3. utime is field 14 and stime field 15, both
  // in clock ticks; for example, 250 + 50 ticks at 100 per second gives 3.0.
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::atof(field.c_str());
    if (i == 15) stime = std::atof(field.c_str());
  }
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace qbx::test
