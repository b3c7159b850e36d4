// Web request speed: WebGetToFile of a 100 MB file from a loopback server
// against the curl program fetching the same file into a file, the two
// alternating within each iteration so that both meet the same machine
// load. The server is our own and cheap (sendfile), so the clients make
// the difference. The figure that matters is the ratio of the throughputs.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "net/net.h"

// The process environment, passed to posix_spawnp so that curl runs with this program's
// environment.
extern char** environ;

namespace {

// 100 MiB (104,857,600 bytes); one constant sizes the generated file, the Content-Length header,
// the sendfile loop and both size checks.
constexpr size_t kFileSize = 100u << 20;

// Serves the one file to every connection: reads the request up to its
// blank line, answers with a header and the whole file, closes.
class FileServer {
 public:
  explicit FileServer(const std::string& path) : path_(path) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address is zeroed, so its port is 0 and bind takes any free loopback port; getsockname
    // below reads back the one chosen.
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 16);
    socklen_t size = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
    // Started last, once listener_ and port_ are set, because Serve reads the listener from the
    // other thread.
    thread_ = std::thread([this] { Serve(); });
  }
  // Serve notices stop_ within one 50 ms poll; the join must come before close so that the thread
  // never polls a closed descriptor.
  ~FileServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  int port() const { return port_; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      // The timeout keeps the loop checking stop_; a blocking accept would leave the destructor's
      // join waiting for a connection that never comes.
      if (poll(&p, 1, 50) != 1) continue;
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // The request is read a byte at a time until its blank line or until the peer stops sending,
      // and its content is not used.
      std::string request;
      char c;
      while (request.find("\r\n\r\n") == std::string::npos && recv(fd, &c, 1, 0) == 1) request += c;
      const int file = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
      const std::string header =
          "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(kFileSize) + "\r\n\r\n";
      // MSG_NOSIGNAL turns a client that already closed into a failed send instead of a SIGPIPE; a
      // short header send skips the body.
      if (send(fd, header.data(), header.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(header.size())) {
        off_t offset = 0;
        // sendfile advances offset itself, and the loop ends at the full size or at the first
        // return of 0 or -1.
        while (offset < static_cast<off_t>(kFileSize) &&
               sendfile(fd, file, &offset, kFileSize - static_cast<size_t>(offset)) > 0) {
        }
      }
      close(file);
      close(fd);
    }
  }

  std::string path_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Files {
  std::string folder, source, ours, theirs;
  Files() {
    // mkdtemp rewrites the XXXXXX in this writable array in place.
    char pattern[] = "/tmp/qbx-bench-net.XXXXXX";
    folder = mkdtemp(pattern);
    source = folder + "/large.bin";
    ours = folder + "/ours.bin";
    theirs = folder + "/curl.bin";
    std::vector<char> block(1 << 20);
    uint32_t seed = 1;
    FILE* f = std::fopen(source.c_str(), "wb");
    for (size_t written = 0; written < kFileSize; written += block.size()) {
      // A fixed seed and a linear congruential step, keeping each result's top byte, write the
      // same 100 blocks of 1 MiB on every run.
      for (char& b : block) b = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
      std::fwrite(block.data(), 1, block.size(), f);
    }
    std::fclose(f);
  }
  ~Files() {
    // ours or theirs may not exist after a failed fetch; remove then just fails.
    for (const std::string& path : {source, ours, theirs}) std::remove(path.c_str());
    rmdir(folder.c_str());
  }
};

bool RunCurl(const std::string& url, const std::string& out) {
  // -f makes curl exit non-zero on an HTTP error status, which RunCurl reports as false.
  std::vector<std::string> args = {"curl", "-s", "-f", "-o", out, url};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp searches PATH, so a missing curl lands here and the benchmark stops with its
  // error.
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

long long SizeOf(const std::string& path) {
  struct stat st {};
  // -1 can never equal kFileSize, so a missing file counts as an incomplete fetch.
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_WebGetToFileAgainstCurl100MB(benchmark::State& state) {
  Files files;
  FileServer server(files.source);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/large.bin";
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const bool ok = qbx::WebGetToFile("127.0.0.1", "/large.bin", server.port(), files.ours.c_str(), 5000);
    ours += Seconds(start);
    start = std::chrono::steady_clock::now();
    const bool curl_ok = RunCurl(url, files.theirs);
    theirs += Seconds(start);
    if (!ok || SizeOf(files.ours) != static_cast<long long>(kFileSize)) {
      state.SkipWithError("WebGetToFile did not fetch the whole file");
      break;
    }
    if (!curl_ok || SizeOf(files.theirs) != static_cast<long long>(kFileSize)) {
      state.SkipWithError("curl did not fetch the whole file (is it installed?)");
      break;
    }
  }
  // With 8 iterations: 100 × 8 = 800 MB over each side's summed seconds; ours_per_curl above 1
  // means WebGetToFile was faster (curl 4 s, ours 2 s gives 2.0).
  const double megabytes = static_cast<double>(kFileSize) / (1 << 20) * static_cast<double>(state.iterations());
  state.counters["ours_MBps"] = megabytes / ours;
  state.counters["curl_MBps"] = megabytes / theirs;
  state.counters["ours_per_curl"] = theirs / ours;
}
BENCHMARK(BM_WebGetToFileAgainstCurl100MB)->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
