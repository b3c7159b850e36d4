// Test peers written straight on POSIX sockets, so that the runtime's
// sockets are checked against something other than themselves: a loopback
// listener, a connected peer, a free port, and a scripted HTTP server that
// sends its reply in timed chunks; and reproducible bytes for them to serve.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qbx::test {

// size bytes of every value, the same for the same seed.
inline std::string RandomBytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& b : bytes) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<char>(seed >> 24);
  }
  return bytes;
}

inline sockaddr_in Loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

inline uint16_t PortOf(int fd) {
  sockaddr_in a{};
  socklen_t size = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  return ntohs(a.sin_port);
}

// A TCP listener on 127.0.0.1 (port 0: any free one).
class RawListener {
 public:
  explicit RawListener(uint16_t port = 0, int backlog = 16) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = Loopback(port);
    ok_ = bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd_, backlog) == 0;
    port_ = PortOf(fd_);
  }
  ~RawListener() { close(fd_); }
  RawListener(const RawListener&) = delete;
  RawListener& operator=(const RawListener&) = delete;

  bool ok() const { return ok_; }
  uint16_t port() const { return port_; }
  int fd() const { return fd_; }
  // The next connection, waiting up to seconds; -1 if none came.
  int Accept(double seconds = 5) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(seconds * 1000)) != 1) return -1;
    return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  bool ok_ = false;
};

// A port on 127.0.0.1 that nothing listens on (free at the moment asked).
inline uint16_t FreePort(int type = SOCK_STREAM) {
  const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in a = Loopback(0);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  const uint16_t port = PortOf(fd);
  close(fd);
  return port;
}

inline void SendRaw(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Closes so that the other side sees a reset instead of an end.
inline void ResetClose(int fd) {
  const linger hard{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  close(fd);
}

// Reads until the peer closes or seconds pass.
inline std::string ReadUntilClosed(int fd, double seconds) {
  std::string out;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  char buffer[65536];
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) != 1) continue;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

// An HTTP server for one script: every connection gets its request read (up
// to the blank line), then the chunks with a pause between them, then the
// chosen end. It records the requests and whether the client hung up while
// the server still held the connection.
class ScriptedServer {
 public:
  enum class End { kClose, kReset, kHold };

  ScriptedServer(std::vector<std::string> chunks, End end, uint16_t port = 0)
      : listener_(port), chunks_(std::move(chunks)), end_(end) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedServer() {
    stop_ = true;
    thread_.join();
  }

  bool ok() const { return listener_.ok(); }
  uint16_t port() const { return listener_.port(); }
  int connections() const { return connections_; }
  bool client_hung_up() const { return client_hung_up_; }
  std::string request(size_t i) {
    std::lock_guard<std::mutex> lock(lock_);
    return i < requests_.size() ? requests_[i] : std::string();
  }

 private:
  void Serve() {
    while (!stop_) {
      const int fd = listener_.Accept(0.05);
      if (fd < 0) continue;
      ++connections_;
      ReadRequest(fd);
      const int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      for (const std::string& chunk : chunks_) {
        SendRaw(fd, chunk);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
      }
      if (end_ == End::kReset) {
        ResetClose(fd);
        continue;
      }
      if (end_ == End::kHold) WaitForHangUp(fd);
      close(fd);
    }
  }

  void ReadRequest(int fd) {
    std::string request;
    char c;
    while (request.find("\r\n\r\n") == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 5000) != 1 || recv(fd, &c, 1, 0) != 1) break;
      request += c;
    }
    std::lock_guard<std::mutex> lock(lock_);
    requests_.push_back(request);
  }

  // Holds the connection (up to 10 s, or until the test ends) and notes a
  // client that closes it first.
  void WaitForHangUp(int fd) {
    for (int i = 0; i < 200 && !stop_; ++i) {
      pollfd p{fd, POLLIN, 0};
      char c;
      if (poll(&p, 1, 50) == 1 && recv(fd, &c, 1, 0) <= 0) {
        client_hung_up_ = true;
        return;
      }
    }
  }

  RawListener listener_;
  std::vector<std::string> chunks_;
  End end_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::atomic<bool> client_hung_up_{false};
  std::mutex lock_;
  std::vector<std::string> requests_;
};

}  // namespace qbx::test
