// The message session's commands (see net.h): hosting, joining and ending,
// players and their messages, and the questions put to the host. They run
// on the program's thread and meet the session thread only in the record,
// under its lock; the waits for the host's answers release it between
// rounds.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "net/net.h"
#include "net/session_host.h"
#include "net/session_record.h"
#include "net/session_thread.h"
#include "net/socket_slots.h"

namespace qbx {
namespace {

using net::Frame;
using net::LocalPlayer;
using net::Session;
using net::SessionLock;
using net::SessionRecord;

constexpr int32_t kDefaultPort = 27910;
constexpr int32_t kConnectWaitMs = 5000;
// The host's answers are awaited in 250 rounds of 20 ms.
constexpr int kAnswerRounds = 250;
constexpr int kAnswerRoundMs = 20;
// How long the end waits for room for what is still to go to the host.
constexpr int kDrainMs = 1000;

int32_t PortOrDefault(int32_t port) { return port < 1 ? kDefaultPort : port; }

bool ValidField(int32_t value) { return value >= 0 && value <= 0xFFFF; }

// Checks found() under the lock after each round; false when the rounds ran
// out.
template <typename Found>
bool AwaitAnswer(SessionRecord& s, Found found) {
  for (int round = 0; round < kAnswerRounds; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kAnswerRoundMs));
    SessionLock lock(s.lock);
    if (found()) return true;
  }
  return false;
}

// Registers a player here and waits for the host's id for it; 0 when none
// came. A player that gets no id is forgotten.
uint16_t Register(const std::string& name, bool query) {
  SessionRecord& s = Session();
  uint16_t token = 0;
  {
    SessionLock lock(s.lock);
    if (++s.next_token == 0) s.next_token = 1;
    token = s.next_token;
    LocalPlayer p;
    p.token = token;
    p.query = query;
    p.name = name.substr(0, net::kMaxNameLength);
    s.players.push_back(std::move(p));
  }
  const auto mine = [&](const LocalPlayer& p) { return p.token == token && p.id < net::kFirstInvalidId; };
  uint16_t id = 0;
  AwaitAnswer(s, [&] {
    const auto p = std::find_if(s.players.begin(), s.players.end(), mine);
    if (p != s.players.end()) id = p->id;
    return id != 0;
  });
  if (id == 0) {
    SessionLock lock(s.lock);
    std::erase_if(s.players, [&](const LocalPlayer& p) { return p.token == token; });
  }
  return id;
}

// Puts a question to the host and waits for the answer of the same type.
bool AskHost(uint8_t type, std::string payload, Frame* answer) {
  SessionRecord& s = Session();
  {
    SessionLock lock(s.lock);
    s.answers.clear();
    if (!s.connection.Send(Frame{type, 0, s.own_id, std::move(payload)})) return false;
  }
  return AwaitAnswer(s, [&] {
    const auto it = std::find_if(s.answers.begin(), s.answers.end(),
                                 [&](const Frame& f) { return f.type == type; });
    if (it == s.answers.end()) return false;
    *answer = std::move(*it);
    s.answers.erase(it);
    return true;
  });
}

// Closes a slot the session opened without changing the network error the
// failure that made us close it left behind.
void GiveUp(int32_t slot) {
  const int32_t error = NetError();
  SocketClose(slot);
  net::SetNetError(error);
}

// Takes the connection to the host as the session's and starts the thread.
bool Begin(int32_t connection, int32_t listener) {
  SessionRecord& s = Session();
  {
    SessionLock lock(s.lock);
    s.started_network = true;
    s.listen_slot = listener;
    s.connection = net::SessionLink(connection, 0);
    s.hosting = listener >= 0;
  }
  if (net::StartSessionThread(s)) return true;
  NetEndSession();
  return false;
}

}  // namespace

bool NetHostSession(int32_t port) {
  NetEndSession();
  port = PortOrDefault(port);
  NetStart();
  const int32_t listener = SocketListen(port);
  if (listener < 0) {
    NetShutdown();
    return false;
  }
  const int32_t connection = SocketConnect("", port, kConnectWaitMs);
  if (connection < 0) {
    GiveUp(listener);
    NetShutdown();
    return false;
  }
  return Begin(connection, listener);
}

bool NetJoinSession(const char* host, int32_t port) {
  NetEndSession();
  NetStart();
  const int32_t connection = SocketConnect(host ? host : "", PortOrDefault(port), kConnectWaitMs);
  if (connection < 0) {
    NetShutdown();
    return false;
  }
  if (!Begin(connection, -1)) return false;
  const uint16_t own = Register("query", true);
  if (own == 0) {
    NetEndSession();
    net::SetNetError(platform::kSockTimedOut);
    return false;
  }
  SessionRecord& s = Session();
  bool announced = false;
  {
    SessionLock lock(s.lock);
    s.own_id = own;
    announced = s.connection.Send(Frame{net::kFrameJoin, 0, own, {}});
  }
  if (!announced) NetEndSession();
  return announced;
}

void NetEndSession() {
  SessionRecord& s = Session();
  net::StopSessionThread(s);
  bool release = false;
  {
    SessionLock lock(s.lock);
    s.connection.Drain(kDrainMs);
    // The host's own last texts are now waiting on its side of the
    // connection: relay them before the links close, or a goodbye sent just
    // before ending would reach nobody.
    if (s.hosting) net::ServeLinks(s);
    s.connection.Close();
    for (auto& link : s.links) {
      link->Flush();
      link->Close();
    }
    s.links.clear();
    s.hosted.clear();
    if (s.listen_slot >= 0) SocketClose(s.listen_slot);
    s.listen_slot = -1;
    s.players.clear();
    s.new_players.clear();
    s.answers.clear();
    s.next_id = net::kFirstPlayerId;
    s.own_id = 0;
    s.hosting = false;
    s.allow_join = true;
    release = s.started_network;
    s.started_network = false;
  }
  // Only the start the session made is given back: a program's own
  // sockets stay open.
  if (release) NetShutdown();
}

int32_t NetCreatePlayer(const char* name) { return Register(name ? name : "", false); }

bool NetSendMessage(int32_t sender, int32_t receiver, const StrValue& text) {
  if (!ValidField(sender) || !ValidField(receiver)) {
    net::SetNetError(platform::kSockInvalidArgument);
    return false;
  }
  if (text.Length() > net::kMaxFramePayload) {
    net::SetNetError(platform::kSockTooLong);
    return false;
  }
  const Frame frame{net::kFrameText, static_cast<uint16_t>(receiver == 0 ? net::kEveryPlayer : receiver),
                    static_cast<uint16_t>(sender), std::string(text.Text(), text.Length())};
  SessionRecord& s = Session();
  SessionLock lock(s.lock);
  if (!s.connection.open()) {
    net::SetNetError(platform::kSockNotConnected);
    return false;
  }
  return s.connection.Send(frame);
}

StrValue NetGetMessage(int32_t player) {
  SessionRecord& s = Session();
  SessionLock lock(s.lock);
  for (LocalPlayer& p : s.players) {
    if (p.id != player || p.id >= net::kFirstInvalidId || p.messages.empty()) continue;
    StrValue text(p.messages.front().c_str());
    p.messages.pop_front();
    return text;
  }
  return StrValue();
}

void NetKillPlayer(int32_t player) {
  if (player < 1 || player >= net::kFirstInvalidId) return;
  const auto id = static_cast<uint16_t>(player);
  SessionRecord& s = Session();
  SessionLock lock(s.lock);
  s.connection.Send(Frame{net::kFrameRemove, 0, id, {}});
  std::erase_if(s.players, [&](const LocalPlayer& p) { return p.id == id; });
}

void NetAllowJoin(bool on) {
  SessionRecord& s = Session();
  SessionLock lock(s.lock);
  s.allow_join = on;
}

int32_t NetNewPlayer() {
  SessionRecord& s = Session();
  SessionLock lock(s.lock);
  if (!s.hosting || s.new_players.empty()) return 0;
  const uint16_t id = s.new_players.front();
  s.new_players.pop_front();
  return id;
}

int32_t NetPlayerCount() {
  Frame answer;
  if (!AskHost(net::kFrameCount, {}, &answer) || answer.payload.size() < 2) return -1;
  return net::Read16(answer.payload.data());
}

StrValue NetPlayerName(int32_t player) {
  if (!ValidField(player)) return StrValue();
  Frame answer;
  if (!AskHost(net::kFrameQuery, net::Payload16(static_cast<uint16_t>(player)), &answer)) {
    return StrValue("NO_DATA");
  }
  return StrValue(answer.payload.c_str());
}

void NetLeaveSession() {
  SessionRecord& s = Session();
  {
    SessionLock lock(s.lock);
    for (const LocalPlayer& p : s.players) {
      if (p.id >= 1 && p.id < net::kFirstInvalidId) s.connection.Send(Frame{net::kFrameRemove, 0, p.id, {}});
    }
  }
  NetEndSession();
}

}  // namespace qbx
