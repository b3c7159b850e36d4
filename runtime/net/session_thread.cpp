// The session thread (see session_thread.h).
#include "net/session_thread.h"

#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

#include "net/session_client.h"
#include "net/session_host.h"
#include "net/socket_slots.h"
#include "platform/platform.h"

namespace qbx::net {
namespace {

// The longest wait between polls: players registered meanwhile are
// announced at the latest after it.
constexpr int kPollWaitMs = 10;
constexpr int kStopPollMs = 50;

void Watch(std::vector<platform::SocketWatch>* watches, const SessionLink& link) {
  // A link with a backlog is watched for room to write too, so the wait ends as soon as the socket
  // takes more.
  if (link.open()) watches->push_back({SlotSocket(link.slot()), link.has_backlog()});
}

// One poll; returns the sockets worth waiting for until the next.
void Poll(SessionRecord& s, std::vector<platform::SocketWatch>* watches) {
  // Announcing before ReadFromHost lets its Flush push the new announcements out in the same poll.
  AnnouncePlayers(s);
  ReadFromHost(s);
  bool listener_ready = true;
  if (s.hosting) {
    // After a false result the listener is left out of the watches below; a connection the slot
    // table cannot take would otherwise end every wait at once.
    listener_ready = AcceptJoiner(s);
    ServeLinks(s);
  }
  watches->clear();
  Watch(watches, s.connection);
  if (s.hosting && s.allow_join && listener_ready && s.listen_slot >= 0) {
    watches->push_back({SlotSocket(s.listen_slot), false});
  }
  for (const auto& link : s.links) Watch(watches, *link);
}

void Run(SessionRecord* s) {
  // This thread's socket errors go to its own value, leaving the NetError the program's thread
  // sees untouched.
  KeepOwnNetError();
  std::vector<platform::SocketWatch> watches;
  for (;;) {
    {
      SessionLock lock(s->lock);
      if (s->stop_requested) break;
      Poll(*s, &watches);
    }
    // The wait runs outside the lock so the program's thread can use the record meanwhile; it ends
    // after at most 10 ms.
    platform::WaitSockets(watches.data(), watches.size(), kPollWaitMs);
  }
  SessionLock lock(s->lock);
  // This is the flag StopSessionThread checks; it is set as the last step, under the lock.
  s->thread_finished = true;
}

}  // namespace

bool StartSessionThread(SessionRecord& s) {
  {
    SessionLock lock(s.lock);
    s.stop_requested = false;
    // Cleared before the thread exists, so a StopSessionThread called right after start waits for
    // it.
    s.thread_finished = false;
  }
  try {
    s.thread = std::thread(Run, &s);
  } catch (const std::system_error&) {
    SessionLock lock(s.lock);
    // std::thread throws std::system_error when no thread can be started; the flag goes back so
    // nothing waits for a thread that never ran.
    s.thread_finished = true;
    return false;
  }
  return true;
}

void StopSessionThread(SessionRecord& s) {
  if (!s.thread.joinable()) return;
  {
    SessionLock lock(s.lock);
    s.stop_requested = true;
  }
  for (;;) {
    {
      SessionLock lock(s.lock);
      if (s.thread_finished) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kStopPollMs));
  }
  // Reached only after Run set thread_finished, so the join waits no longer than Run's return.
  s.thread.join();
}

}  // namespace qbx::net
