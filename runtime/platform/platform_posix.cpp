// POSIX backend of the platform layer: paths, folders, files and their safe
// replacement, debugger presence.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

bool SwitchedOn(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::strcmp(v, "0") != 0;
}

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return {};
  return buf;
}

bool ChangeDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

// ---- Files ------------------------------------------------------------------

namespace {

constexpr const char* kNotRegular = "not a regular file";

bool Fail(std::string* reason, const char* text) {
  if (reason) *reason = text;
  return false;
}
bool FailWith(std::string* reason, int error) { return Fail(reason, std::strerror(error)); }

// A file size limit would otherwise end the process at the first write
// beyond it; ignored, the write fails with EFBIG and is reported like any
// other failed write. Asked on every open, not once, so that a handler set
// to the default later (a child process, say) is caught too.
void IgnoreFileSizeSignal() {
  struct sigaction current {};
  if (sigaction(SIGXFSZ, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
      current.sa_handler == SIG_DFL) {
    signal(SIGXFSZ, SIG_IGN);
  }
}

// Superuser or not, a file without any write bit counts as read-only, as it
// does for editors and on systems with a read-only attribute.
bool MayWrite(const std::string& path, const struct stat& st) {
  return (st.st_mode & 0222) != 0 && access(path.c_str(), W_OK) == 0;
}

// Opens without waiting, then insists on a regular file; the descriptor is
// made blocking again for the reads and writes that follow.
FileHandle OpenRegular(const std::string& path, int flags, std::string* reason) {
  const int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    FailWith(reason, errno);
    return kNoFile;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = errno;
    close(fd);
    if (S_ISDIR(st.st_mode)) {
      FailWith(reason, EISDIR);
    } else if (st.st_mode) {
      Fail(reason, kNotRegular);
    } else {
      FailWith(reason, error);
    }
    return kNoFile;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Writes all of data at offset; *written counts the bytes that went in,
// also when the write fails part way.
bool WriteAllAt(int fd, const void* data, size_t size, off_t offset, size_t* written) {
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (written) *written = done;
  return done == size;
}

bool ReadAllAt(int fd, std::string* out, size_t size) {
  out->resize(size);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, out->data() + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;  // the file shrank under us
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The file a chain of symbolic links ends at (which need not exist yet).
bool FollowLinks(const std::string& path, std::string* target, std::string* reason) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *target = current;
      return true;
    }
    char link[PATH_MAX];
    const ssize_t n = readlink(current.c_str(), link, sizeof link - 1);
    if (n < 0) return FailWith(reason, errno);
    std::string next(link, static_cast<size_t>(n));
    const size_t slash = current.rfind('/');
    if (next[0] != '/' && slash != std::string::npos) next = current.substr(0, slash + 1) + next;
    current = next;
  }
  return FailWith(reason, ELOOP);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a rename durable. A failure here cannot be undone (the new file is
// already in place and complete), so it is not reported.
void SyncFolder(const std::string& path) {
  const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A whole new file beside the target, renamed over it once it is complete
// and on the disk.
bool ReplaceByRename(const std::string& target, const struct stat* old, const void* data, size_t size,
                     std::string* reason) {
  std::string name = target + ".saving-XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return FailWith(reason, errno);
  if (old && fchown(fd, old->st_uid, old->st_gid) != 0) {
    // Only the superuser may give a file away; others keep their own.
  }
  const mode_t mode = old ? old->st_mode & 07777 : NewFileMode();
  int error = 0;
  if (fchmod(fd, mode) != 0 || !WriteAllAt(fd, data, size, 0, nullptr) || fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && !error && errno != EINTR) error = errno;
  if (!error && rename(name.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    unlink(name.c_str());
    return FailWith(reason, error);
  }
  SyncFolder(target);
  return true;
}

// A file with several names is rewritten where it stands, so that every
// name keeps seeing it. Whatever fails, the old bytes are put back over
// what was changed and the old length restored.
bool ReplaceInPlace(const std::string& target, const void* data, size_t size, std::string* reason) {
  const FileHandle fd = OpenRegular(target, O_RDWR, reason);
  if (fd == kNoFile) return false;
  struct stat st {};
  std::string old;
  if (fstat(fd, &st) != 0 || !ReadAllAt(fd, &old, static_cast<size_t>(st.st_size))) {
    const int error = errno;
    close(fd);
    return FailWith(reason, error);
  }
  size_t written = 0;
  bool truncated = false;
  int error = 0;
  if (!WriteAllAt(fd, data, size, 0, &written)) {
    error = errno;
  } else if (size < old.size()) {
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
      error = errno;
    } else {
      truncated = true;
    }
  }
  if (!error && fsync(fd) != 0) error = errno;
  if (error) {
    const size_t changed = truncated ? old.size() : std::min(written, old.size());
    WriteAllAt(fd, old.data(), changed, 0, nullptr);
    if (ftruncate(fd, static_cast<off_t>(old.size())) != 0) {
      // Only a file that grew is cut back, which always works.
    }
    fsync(fd);
  }
  if (close(fd) != 0 && !error && errno != EINTR) error = errno;
  return error ? FailWith(reason, error) : true;
}

}  // namespace

FileHandle OpenForReading(const std::string& path, std::string* reason) {
  return OpenRegular(path, O_RDONLY, reason);
}

FileHandle OpenForWriting(const std::string& path, bool append, std::string* reason) {
  IgnoreFileSizeSignal();
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      FailWith(reason, EISDIR);
      return kNoFile;
    }
    if (!S_ISREG(st.st_mode)) {
      Fail(reason, kNotRegular);
      return kNoFile;
    }
    if (!MayWrite(path, st)) {
      FailWith(reason, EACCES);
      return kNoFile;
    }
  }
  if (!append) unlink(path.c_str());
  return OpenRegular(path, append ? O_WRONLY | O_CREAT | O_APPEND : O_RDWR | O_CREAT | O_TRUNC, reason);
}

int64_t ReadHandle(FileHandle file, void* buffer, size_t size) {
  for (;;) {
    const ssize_t n = read(file, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool WriteHandle(FileHandle file, const void* data, size_t size, std::string* reason) {
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(file, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FailWith(reason, errno);
    if (n == 0) return FailWith(reason, ENOSPC);
    done += static_cast<size_t>(n);
  }
  return true;
}

int64_t SeekHandle(FileHandle file, int64_t offset, int whence) {
  return lseek(file, static_cast<off_t>(offset), whence);
}

int64_t HandleSize(FileHandle file) {
  struct stat st {};
  return fstat(file, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool CloseHandle(FileHandle file, std::string* reason) {
  // Linux releases the descriptor even when close is interrupted.
  if (close(file) == 0 || errno == EINTR) return true;
  return FailWith(reason, errno);
}

bool ReplaceFileSafely(const std::string& path, const void* data, size_t size, std::string* reason) {
  IgnoreFileSizeSignal();
  if (path.empty()) return FailWith(reason, ENOENT);
  std::string target;
  if (!FollowLinks(path, &target, reason)) return false;
  struct stat st {};
  if (stat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) return FailWith(reason, errno);
    return ReplaceByRename(target, nullptr, data, size, reason);
  }
  if (S_ISDIR(st.st_mode)) return FailWith(reason, EISDIR);
  if (!S_ISREG(st.st_mode)) return Fail(reason, kNotRegular);
  if (!MayWrite(target, st)) return FailWith(reason, EACCES);
  if (st.st_nlink > 1) return ReplaceInPlace(target, data, size, reason);
  return ReplaceByRename(target, &st, data, size, reason);
}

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
