// The message session's record, one per process, shared by the program's
// thread and the session thread. Every field is read and written under
// `lock`, a re-entrant lock; the program's waits release it between polls.
//
// Every process has a client side: its link to the host (the host connects
// to itself too), the players registered here with their message queues,
// the answers to its queries. The hosting process also has the server
// side: the listener, one link per accepted connection and the record of
// every registered player with the link it came on.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/session_frame.h"
#include "net/session_link.h"

namespace qbx::net {

// A local player's id while the session thread has not announced it, and
// from then until the host's answer.
inline constexpr uint16_t kUnannounced = 0xFFFE;
inline constexpr uint16_t kAwaitingId = 0xFFFC;

// How many messages one player's queue keeps before new ones are dropped,
// and how many query answers wait at most.
inline constexpr size_t kMaxQueuedMessages = 65536;
inline constexpr size_t kMaxQueuedAnswers = 16;

struct LocalPlayer {
  uint16_t id = kUnannounced;
  uint16_t token = 0;  // matches the host's answer to this player
  bool query = false;  // the process's own id, not a game player
  std::string name;
  std::deque<std::string> messages;
};

struct HostedPlayer {
  uint16_t id = 0;
  uint32_t link = 0;  // serial of the link it was registered on
  bool query = false;
  bool joined = false;  // its join announcement was taken
  std::string name;
};

struct SessionRecord {
  std::recursive_mutex lock;

  uint16_t next_id = kFirstPlayerId;
  uint16_t own_id = 0;
  uint16_t next_token = 0;
  bool stop_requested = false;
  bool thread_finished = true;
  bool hosting = false;
  bool allow_join = true;
  bool started_network = false;  // this session holds one NetStart

  SessionLink connection;  // to the host
  std::vector<LocalPlayer> players;
  std::deque<uint16_t> new_players;
  std::deque<Frame> answers;

  // The host's side.
  int32_t listen_slot = -1;
  uint32_t next_link_serial = 1;
  std::vector<std::unique_ptr<SessionLink>> links;
  std::vector<HostedPlayer> hosted;

  std::thread thread;
};

using SessionLock = std::lock_guard<std::recursive_mutex>;

// The process's record. It is never destroyed, so a session thread still
// running while the process exits finds it intact.
SessionRecord& Session();

}  // namespace qbx::net
