// Message session speed on loopback: this process hosts, 8 joined
// processes (forked before the host starts, so no thread is copied) each
// register a player.
//
// Relay: the host's player sends a batch of texts to every player; the
// host relays each to the 8 joiners, which count what they get and report
// at a closing mark. The figure is texts delivered per second, with every
// joiner required to have every text (none lost).
//
// Round trip: the host's player sends one text to a joiner's player, whose
// program sends it straight back; the time until the program holds it
// again. Both sides poll their queues as a game loop would.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "net/net.h"
#include "../../tests/net/raw_peer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kJoiners = 8;

// A joined process: registers its player, reports its id, then counts
// texts until a "mark" (which it reports), answers "ping ID" texts to ID,
// and leaves at "quit". It polls without pause while texts come and
// sleeps 1 ms between polls once none came for a millisecond.
[[noreturn]] void JoinerMain(uint16_t port, int report) {
  bool joined = false;
  for (int tries = 0; tries < 200 && !joined; ++tries) {
    joined = qbx::NetJoinSession("127.0.0.1", port);
    if (!joined) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  const int32_t me = joined ? qbx::NetCreatePlayer("joiner") : 0;
  dprintf(report, "%d\n", static_cast<int>(me));
  long count = 0;
  auto last = Clock::now();
  while (me != 0) {
    const qbx::StrValue text = qbx::NetGetMessage(me);
    if (text.Length() == 0) {
      if (Clock::now() - last > std::chrono::milliseconds(1)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } else {
        std::this_thread::yield();
      }
      continue;
    }
    last = Clock::now();
    if (std::strncmp(text.Text(), "ping ", 5) == 0) {
      qbx::NetSendMessage(me, std::atoi(text.Text() + 5), text);
    } else if (text == "mark") {
      dprintf(report, "%ld\n", count);
      count = 0;
    } else if (text == "quit") {
      break;
    } else {
      ++count;
    }
  }
  qbx::NetEndSession();
  _exit(0);
}

// The host and its joiners for one benchmark.
class Session {
 public:
  Session() {
    const uint16_t port = qbx::test::FreePort();
    int fds[2];
    if (pipe(fds) != 0) return;
    for (int i = 0; i < kJoiners; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        close(fds[0]);
        JoinerMain(port, fds[1]);
      }
      children_.push_back(pid);
    }
    close(fds[1]);
    reports_ = fdopen(fds[0], "r");
    if (!qbx::NetHostSession(port)) return;
    me_ = qbx::NetCreatePlayer("host");
    for (int i = 0; i < kJoiners; ++i) {
      const long id = Report();
      if (id > 0) ids_.push_back(static_cast<int32_t>(id));
    }
  }
  ~Session() {
    Send(0, "quit");
    for (pid_t pid : children_) {
      int status = 0;
      for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
    }
    if (reports_) std::fclose(reports_);
    qbx::NetEndSession();
  }

  bool ready() const { return me_ != 0 && ids_.size() == kJoiners; }
  int32_t me() const { return me_; }
  int32_t joiner(int i) const { return ids_[static_cast<size_t>(i)]; }

  // Sends, waiting while the backlog to the host is full.
  void Send(int32_t to, const qbx::StrValue& text) {
    while (!qbx::NetSendMessage(me_, to, text) && qbx::NetError() == 10055) std::this_thread::yield();
  }
  // The next number a joiner reported (-1 when they are gone).
  long Report() {
    long value = -1;
    return reports_ && std::fscanf(reports_, "%ld", &value) == 1 ? value : -1;
  }

 private:
  std::vector<pid_t> children_;
  std::FILE* reports_ = nullptr;
  int32_t me_ = 0;
  std::vector<int32_t> ids_;
};

void BM_SessionRelayToEightJoiners(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  const auto batch = static_cast<long>(state.range(1));
  Session session;
  if (!session.ready()) return state.SkipWithError("the session did not come together");
  const qbx::StrValue text(std::string(size, 'm').c_str());
  long delivered = 0;
  for (auto _ : state) {
    for (long i = 0; i < batch; ++i) session.Send(0, text);
    session.Send(0, "mark");
    for (int j = 0; j < kJoiners; ++j) {
      const long got = session.Report();
      if (got != batch) return state.SkipWithError(("a joiner got " + std::to_string(got) + " texts").c_str());
      delivered += got;
    }
  }
  state.counters["delivered_per_s"] = benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kIsRate);
  state.counters["sent_per_s"] =
      benchmark::Counter(static_cast<double>(delivered) / kJoiners, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SessionRelayToEightJoiners)
    ->Args({32, 20000})
    ->Args({1024, 2000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SessionRoundTrip(benchmark::State& state) {
  Session session;
  if (!session.ready()) return state.SkipWithError("the session did not come together");
  const qbx::StrValue ping(("ping " + std::to_string(session.me())).c_str());
  for (auto _ : state) {
    session.Send(session.joiner(0), ping);
    const auto give_up = Clock::now() + std::chrono::seconds(5);
    while (qbx::NetGetMessage(session.me()).Length() == 0) {
      if (Clock::now() > give_up) return state.SkipWithError("no answer");
      std::this_thread::yield();
    }
  }
}
BENCHMARK(BM_SessionRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
