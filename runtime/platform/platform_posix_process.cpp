// POSIX backend of the platform layer, third half: starting other programs
// (posix_spawn, no shell) and waiting for them, and shared libraries
// (dlopen and dlsym).
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

extern char** environ;

namespace qbx::platform {
namespace {

// Started programs that run on their own; collected once they end.
std::vector<pid_t> g_detached;

void CollectDetached() {
  std::erase_if(g_detached, [](pid_t pid) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    return done == pid || (done < 0 && errno == ECHILD);
  });
}

// The child starts clean: no blocked signals and every signal handled the
// default way, whatever this process ignores (a size limit, a closed pipe).
bool CleanSignals(posix_spawnattr_t* attr) {
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  return posix_spawnattr_setsigdefault(attr, &all) == 0 && posix_spawnattr_setsigmask(attr, &none) == 0 &&
         posix_spawnattr_setflags(attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
}

}  // namespace

int64_t SpawnProcess(const std::vector<std::string>& argv, bool shown, std::string* reason) {
  CollectDetached();
  if (argv.empty() || argv[0].empty()) {
    if (reason) *reason = "no program named";
    return -1;
  }
  std::vector<std::string> words = argv;
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  int error = CleanSignals(&attr) ? 0 : EINVAL;
  if (!error && !shown) {
    error = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!error) error = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!error) error = posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  if (!error) error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  if (!error) error = posix_spawnp(&pid, pointers[0], &actions, &attr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (error) {
    if (reason) *reason = std::strerror(error);
    return -1;
  }
  return pid;
}

bool WaitProcess(int64_t pid, int* exit_code) {
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(static_cast<pid_t>(pid), &status, 0);
    if (done == static_cast<pid_t>(pid)) break;
    if (done < 0 && errno == EINTR) continue;
    return false;
  }
  *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

void DetachProcess(int64_t pid) {
  if (pid > 0) g_detached.push_back(static_cast<pid_t>(pid));
}

void* OpenLibrary(const std::string& name, std::string* reason) {
  std::string path = name;
  if (!name.empty() && name.find('/') == std::string::npos) {
    // Like a program's own libraries elsewhere: its folder is searched first.
    const std::string exe = ExecutablePath();
    const std::string beside = exe.substr(0, exe.rfind('/') + 1) + name;
    if (!exe.empty() && KindOfPath(beside) == PathKind::kOther) path = beside;
  }
  void* library = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library && reason) {
    const char* why = dlerror();
    *reason = why ? why : "no library named";
  }
  return library;
}

void* LibrarySymbol(void* library, const char* name) {
  if (!library || !name) return nullptr;
  return dlsym(library, name);
}

void CloseLibrary(void* library) {
  if (library) dlclose(library);
}

}  // namespace qbx::platform
