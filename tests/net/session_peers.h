// Test peers for the message session. RawSessionPeer speaks the frame
// format straight over a POSIX socket, with its own encoding written out
// byte by byte, so the runtime's frames are checked against something other
// than themselves and a peer can misbehave at will. ProbePeer is a whole
// session process (qbx_session_probe) driven line by line.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "child_process.h"
#include "raw_peer.h"

namespace qbx::test {

struct RawFrame {
  int type = 0;
  int length = 0;
  int receiver = 0;
  int sender = 0;
  std::string payload;
};

inline std::string Le16(int value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

inline std::string EncodeRaw(int type, int receiver, int sender, const std::string& payload) {
  return std::string(1, static_cast<char>(type)) + Le16(static_cast<int>(payload.size())) + Le16(receiver) +
         Le16(sender) + payload;
}

inline int ReadLe16(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
}

// A type-1 payload: token, id 0xFFFE, query and host bytes, name in 128.
inline std::string AnnounceRaw(uint32_t token, const std::string& name, bool query = false) {
  std::string p = Le16(static_cast<int>(token & 0xFFFF)) + Le16(static_cast<int>(token >> 16)) + Le16(0xFFFE);
  p += static_cast<char>(query ? 1 : 0);
  p += '\0';
  std::string field = name;
  field.resize(128, '\0');
  return p + field;
}

// Reads exactly size bytes within seconds; shorter when the time passed or
// the peer closed.
inline std::string ReadExactly(int fd, size_t size, double seconds) {
  std::string out;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  char buffer[4096];
  while (out.size() < size) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) != 1) break;
    const ssize_t n = recv(fd, buffer, std::min(sizeof buffer, size - out.size()), 0);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

inline std::optional<RawFrame> ReadRawFrame(int fd, double seconds = 5) {
  const std::string header = ReadExactly(fd, 7, seconds);
  if (header.size() != 7) return std::nullopt;
  RawFrame f;
  f.type = static_cast<uint8_t>(header[0]);
  f.length = ReadLe16(header, 1);
  f.receiver = ReadLe16(header, 3);
  f.sender = ReadLe16(header, 5);
  f.payload = ReadExactly(fd, static_cast<size_t>(f.length), seconds);
  if (f.payload.size() != static_cast<size_t>(f.length)) return std::nullopt;
  return f;
}

// True when the peer closes (or resets) the connection within seconds;
// whatever it sends before is read and dropped.
inline bool ClosedWithin(int fd, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  char buffer[4096];
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) != 1) continue;
    if (recv(fd, buffer, sizeof buffer, 0) <= 0) return true;
  }
  return false;
}

// A session peer of our own making on a plain socket.
class RawSessionPeer {
 public:
  explicit RawSessionPeer(uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(port);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RawSessionPeer() {
    if (fd_ >= 0) close(fd_);
  }
  RawSessionPeer(const RawSessionPeer&) = delete;
  RawSessionPeer& operator=(const RawSessionPeer&) = delete;

  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  void Send(const std::string& bytes) { SendRaw(fd_, bytes); }
  void SendFrame(int type, int receiver, int sender, const std::string& payload = "") {
    Send(EncodeRaw(type, receiver, sender, payload));
  }
  std::optional<RawFrame> Read(double seconds = 5) { return ReadRawFrame(fd_, seconds); }
  // Registers a player and returns the id the host answered (0: none).
  int Register(const std::string& name, bool query = false) {
    // The high half of the token never comes back: the answer has 16 bits.
    const uint32_t token = 0x70000 + ++token_;
    SendFrame(1, 0, 0, AnnounceRaw(token, name, query));
    const auto answer = Read();
    if (!answer || answer->type != 2 || answer->sender != static_cast<int>(token & 0xFFFF)) return 0;
    return answer->receiver;
  }
  // Asks the host for its count of players (-1: no answer). Frames sent
  // before it on this connection have been handled once it comes.
  int Count() {
    SendFrame(101, 0, 0);
    const auto answer = Read();
    if (!answer || answer->type != 101 || answer->payload.size() != 2) return -1;
    return ReadLe16(answer->payload, 0);
  }
  // Nothing arrives within seconds.
  bool Silent(double seconds) {
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, static_cast<int>(seconds * 1000)) == 0;
  }
  void Reset() {
    ResetClose(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  uint32_t token_ = 0;
};

// One session process, qbx_session_probe, with its own folder and command
// file.
class ProbePeer {
 public:
  ProbePeer() : commands_(tmp_.File("commands")) {
    WriteFile(commands_, "");
    child_ = std::make_unique<Child>(std::vector<std::string>{std::string(QBX_BIN_DIR) + "/qbx_session_probe", commands_},
                                     tmp_.path(), tmp_.path());
  }

  // Runs one command line and returns its result ("(timeout)" when none came).
  std::string Do(const std::string& command, double seconds = 15) {
    const std::string number = std::to_string(++count_);
    const int fd = open(commands_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const std::string line = number + " " + command + "\n";
    const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(fd);
    // Results are whole lines, so a text that looks like one cannot match.
    const std::string mark = "\n=" + number + " ";
    std::string out;
    const auto answered = [&] {
      out = "\n" + child_->Stdout();
      const size_t at = out.find(mark);
      return at != std::string::npos && out.find('\n', at + 1) != std::string::npos;
    };
    if (!written || !WaitUntil(answered, seconds)) return "(timeout)";
    const size_t at = out.find(mark) + mark.size();
    return out.substr(at, out.find('\n', at) - at);
  }
  int Number(const std::string& command) { return std::atoi(Do(command).c_str()); }
  std::string Stderr() const { return child_->Stderr(); }
  int Wait(double seconds) { return child_->Wait(seconds); }

 private:
  TempDir tmp_;
  std::string commands_;
  std::unique_ptr<Child> child_;
  int count_ = 0;
};

}  // namespace qbx::test
