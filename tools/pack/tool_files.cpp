// Whole-file reads and safe whole-file writes for quorbix-pack; see the header.
#include "tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace qbx::pack_tool {
namespace {

// Builds the one-line message the header promises, for example "cannot write 'out.bin': " followed
// by the system's text for the error number.
std::string Reason(const std::string& verb, const std::string& path, int error_number) {
  return "cannot " + verb + " '" + path + "': " + std::strerror(error_number);
}

// write may accept fewer bytes than asked, so this loops until every byte is out and retries a
// call cut short by a signal. It returns false with errno set.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that accepts nothing would otherwise loop forever and leave errno meaningless, so
      // it is reported as a full disk.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Examples: "a/b" gives "a", "/b" gives "/", and "b" gives ".".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a write to path really changes: the target of a symbolic link
// (even one whose target does not exist yet), otherwise path itself.
std::string WriteTarget(const std::string& path) {
  struct stat link_info;
  if (::lstat(path.c_str(), &link_info) != 0 || !S_ISLNK(link_info.st_mode)) return path;
  char resolved[PATH_MAX];
  // realpath fails when the link's target does not exist yet, so the link text is read directly
  // instead.
  if (::realpath(path.c_str(), resolved)) return resolved;
  char target[PATH_MAX];
  // One byte is kept free because readlink does not add the terminator.
  const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
  if (n <= 0) return path;
  target[n] = '\0';
  if (target[0] == '/') return target;
  // A relative target counts from the link's own folder: link "out/p" pointing to "x" gives
  // "out/x".
  return FolderOf(path) + "/" + target;
}

}  // namespace

// lstat is used, so a link whose target is missing still counts as existing.
bool FileExists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* data, std::string* error) {
  // O_NONBLOCK keeps opening a pipe with no writer from hanging; the fstat check then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = Reason("read", path, errno);
    return false;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    *error = Reason("read", path, errno);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    *error = S_ISDIR(info.st_mode) ? Reason("read", path, EISDIR)
                                   : "cannot read '" + path + "': not a regular file";
    return false;
  }
  data->clear();
  // st_size is only a hint; the loop reads until end of file.
  data->reserve(static_cast<size_t>(info.st_size));
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = Reason("read", path, errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    data->insert(data->end(), chunk, chunk + n);
  }
  ::close(fd);
  return true;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& head,
                    const std::vector<uint8_t>& tail, std::string* error) {
  const std::string target = WriteTarget(path);
  mode_t mode;
  struct stat info;
  if (::stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      *error = S_ISDIR(info.st_mode) ? Reason("write", path, EISDIR)
                                     : "cannot write '" + path + "': not a regular file";
      return false;
    }
    // The check is needed because a rename inside a writable folder would replace a file even when
    // the file itself is read-only.
    if (::access(target.c_str(), W_OK) != 0) {
      *error = Reason("write", path, errno);
      return false;
    }
    mode = info.st_mode & 07777;
  } else {
    // umask can only be read by setting it, so it is restored at once. With umask 022, a new file
    // gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  std::string temporary = target + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    *error = Reason("write", path, errno);
    return false;
  }
  // mkstemp creates the file as 0600, so the intended mode is applied before anything is written.
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, head) && WriteAll(fd, tail) && ::fsync(fd) == 0;
  // errno is saved here because close would overwrite it.
  int why = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = errno;
  }
  // The target is replaced in one step, and only after its full contents are on disk.
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    why = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    *error = Reason("write", path, why);
    return false;
  }
  // The rename itself reaches the disk only with the folder.
  const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A failure here is ignored, because the new file is already in place.
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

}  // namespace qbx::pack_tool
