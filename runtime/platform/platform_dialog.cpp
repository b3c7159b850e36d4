// File dialogs (see platform.h, "File dialogs"): the desktop's file chooser
// run as the zenity program. It gets the filters as its own "--file-filter"
// arguments, writes the chosen path on its standard output and tells a
// cancel by its exit code. The program runs without a shell, so no name or
// filter text is ever interpreted.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

extern char** environ;

namespace qbx::platform {
namespace {

constexpr const char* kChooser = "zenity";

// "*.mil;*.txt" lists patterns the way filter lists have always written
// them; the chooser wants them apart by blanks.
std::string ChooserPatterns(const std::string& patterns) {
  std::string out;
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string one = patterns.substr(start, end - start);
    const size_t first = one.find_first_not_of(' ');
    const size_t last = one.find_last_not_of(' ');
    if (first != std::string::npos) {
      if (!out.empty()) out += ' ';
      out += one.substr(first, last - first + 1);
    }
    start = end + 1;
  }
  return out;
}

// Reads everything the chooser writes until it closes its output.
std::string ReadAll(int fd) {
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return out;
    }
  }
}

}  // namespace

std::vector<std::string> FileChooserArguments(bool open, const std::vector<std::string>& filters) {
  std::vector<std::string> args = {kChooser, "--file-selection"};
  if (!open) args.push_back("--save");
  for (size_t i = 0; i + 1 < filters.size(); i += 2) {
    const std::string patterns = ChooserPatterns(filters[i + 1]);
    if (patterns.empty()) continue;
    // The chooser splits a filter at its "|"; a description cannot hold one.
    std::string description = filters[i];
    for (char& c : description) {
      if (c == '|') c = '/';
    }
    args.push_back("--file-filter=" + description + " | " + patterns);
  }
  return args;
}

DialogResult ChooseFile(bool open, const std::vector<std::string>& filters, std::string* path,
                        std::string* reason) {
  path->clear();
  std::vector<std::string> words = FileChooserArguments(open, filters);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    *reason = std::strerror(errno);
    return DialogResult::kFailed;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int error = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!error) error = posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  // The toolkit's warnings are no concern of the program's.
  if (!error) error = posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (!error) error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  if (!error) error = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(pipe_fds[1]);
  if (error) {
    close(pipe_fds[0]);
    *reason = std::string(kChooser) + ": " + std::strerror(error);
    return error == ENOENT ? DialogResult::kUnavailable : DialogResult::kFailed;
  }

  std::string out = ReadAll(pipe_fds[0]);
  close(pipe_fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) {
    *reason = std::string(kChooser) + " ended by a signal";
    return DialogResult::kFailed;
  }
  switch (WEXITSTATUS(status)) {
    case 0:
      break;
    case 1:
      return DialogResult::kCancelled;
    default:
      *reason = std::string(kChooser) + " failed with code " + std::to_string(WEXITSTATUS(status));
      return DialogResult::kFailed;
  }
  if (!out.empty() && out.back() == '\n') out.pop_back();
  *path = out;
  return out.empty() ? DialogResult::kCancelled : DialogResult::kChosen;
}

}  // namespace qbx::platform
