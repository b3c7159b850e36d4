// POSIX backend of the platform layer: paths, folders, debugger presence.
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/platform.h"

extern char** environ;

namespace qbx::platform {

std::string ExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  buf[n] = 0;
  return buf;
}

std::string TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = (tmp && *tmp) ? tmp : "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir;
}

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return {};
  return buf;
}

bool ChangeDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool DebuggerAttached() {
  // A debugger on Linux is a tracer of the process; the kernel names it here.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
  }
  return false;
}

void DebuggerOutput(const char* text) {
  // A tracer such as gdb shows the traced program's standard error in its own
  // console, which makes it the debugger's output channel here.
  if (!text) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}

bool StartProcess(const std::string& command_line) {
  pid_t pid = 0;
  std::string cmd = command_line;
  char sh[] = "/bin/sh";
  char dash_c[] = "-c";
  char* argv[] = {sh, dash_c, cmd.data(), nullptr};
  // The new program outlives us; it inherits our environment and streams.
  return posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) == 0;
}

void OpenConsole() {
  if (fcntl(0, F_GETFD) == -1) {
    if (!std::freopen("/dev/tty", "r", stdin)) std::freopen("/dev/null", "r", stdin);
  }
  if (fcntl(1, F_GETFD) == -1) {
    if (!std::freopen("/dev/tty", "w", stdout)) std::freopen("/dev/null", "w", stdout);
  }
}

void Beep() {
  std::fputc('\a', stderr);
  std::fflush(stderr);
}

}  // namespace qbx::platform
