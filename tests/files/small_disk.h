// Test helpers for writes that fail: a small tmpfs that can be filled to the
// last block (mounting needs root; tests skip with the reason otherwise),
// and a child process whose files may not grow beyond a size limit.
// Shared by the file, level and editor tests.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qbx::test {

class SmallDisk {
 public:
  // Mounts a tmpfs of the given size ("8k") on folder, which is created.
  explicit SmallDisk(const std::string& folder, const char* size = "8k") : folder_(folder) {
    mkdir(folder.c_str(), 0755);
    const std::string options = std::string("size=") + size;
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      why_ = std::string("cannot mount a small tmpfs on ") + folder + ": " + std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::string& folder() const { return folder_; }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }

  // Takes all free space with the file "filler": the next write that needs
  // a new block fails with ENOSPC.
  void Fill() const {
    const int fd = open(File("filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    char block[512] = {};
    while (write(fd, block, sizeof block) > 0) {
    }
    while (write(fd, block, 1) > 0) {
    }
    close(fd);
  }
  void Unfill() const { unlink(File("filler").c_str()); }

  // The names in the folder, sorted: shows what a failed save left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string folder_;
  std::string why_;
  bool mounted_ = false;
};

// Runs body in a child process whose files may not grow beyond limit bytes.
// SIGXFSZ is put back to its default there, so only the runtime's own
// handling keeps the child alive. Returns what body returned, followed by
// how the child ended when that was not a plain exit 0.
inline std::string InChildWithFileLimit(rlim_t limit, const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    signal(SIGXFSZ, SIG_DFL);
    const rlimit r{limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    const std::string result = body();
    if (write(fds[1], result.data(), result.size()) < 0) _exit(99);
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return out + "[ended by signal " + std::to_string(WTERMSIG(status)) + "]";
  if (WEXITSTATUS(status) != 0) return out + "[exit code " + std::to_string(WEXITSTATUS(status)) + "]";
  return out;
}

}  // namespace qbx::test
