// The message session in this process against raw peers on loopback: the
// frames a joined process sends and how it files what comes, the host's
// registration, routing and answers, joins while not allowed, a peer that
// stops reading, the default port, the registration wait without a host,
// and what a session leaves alone of the program's own sockets.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "net/net.h"
#include "session_peers.h"
#include "str_print.h"

namespace qbx::test {
namespace {

using Clock = std::chrono::steady_clock;

class Session : public ::testing::Test {
 protected:
  void TearDown() override {
    NetEndSession();
    NetShutdownAll();
  }
};

// The next message for the player within seconds ("" when none came).
std::string AwaitMessage(int32_t player, double seconds = 5) {
  std::string text;
  WaitUntil([&] { return !(text = NetGetMessage(player).Text()).empty(); }, seconds);
  return text;
}

std::string PayloadOf(const std::optional<RawFrame>& frame) { return frame ? frame->payload : "(none)"; }

// This process joined to a raw host, which checks the join's frames and
// hands out ids from 101 as a host would.
class RawHost {
 public:
  // Listens on listen_port (0: a free one); the join asks for join_port
  // (-1: the one listened on).
  explicit RawHost(uint16_t listen_port = 0, int32_t join_port = -1) : listener_(listen_port) {
    if (join_port < 0) join_port = listener_.port();
    auto joined = std::async(std::launch::async, [=] { return NetJoinSession("127.0.0.1", join_port); });
    fd_ = listener_.Accept();
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(AnswerAnnouncement("query", true), 101);
    const auto join = ReadRawFrame(fd_);
    EXPECT_TRUE(join && join->type == 104 && join->length == 0 && join->receiver == 0 && join->sender == 101);
    EXPECT_TRUE(joined.get()) << NetErrorText().Text();
  }
  ~RawHost() { close(fd_); }

  int fd() const { return fd_; }
  void Send(int type, int receiver, int sender, const std::string& payload) {
    SendRaw(fd_, EncodeRaw(type, receiver, sender, payload));
  }
  int32_t CreatePlayer(const std::string& name) {
    auto created = std::async(std::launch::async, [&] { return NetCreatePlayer(name.c_str()); });
    AnswerAnnouncement(name, false);
    return created.get();
  }
  // Nothing more arrives for a moment.
  bool Silent() {
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 150) == 0;
  }

 private:
  // Reads a type-1 frame, checks it and answers with the next id.
  int AnswerAnnouncement(const std::string& name, bool query) {
    const auto a = ReadRawFrame(fd_);
    if (!a) return ADD_FAILURE() << "no announcement", 0;
    EXPECT_EQ(a->type, 1);
    EXPECT_EQ(a->length, 136);
    EXPECT_EQ(a->receiver, 0);
    EXPECT_EQ(ReadLe16(a->payload, 4), 0xFFFE);  // the id it had when announced
    EXPECT_EQ(a->payload[6], query ? 1 : 0);
    EXPECT_EQ(a->payload[7], 0);  // not the host
    EXPECT_EQ(a->payload.substr(8), name + std::string(128 - name.size(), '\0'));
    const int id = next_id_++;
    Send(2, id, ReadLe16(a->payload, 0), "");
    return id;
  }

  RawListener listener_;
  int fd_ = -1;
  int next_id_ = 101;
};

TEST_F(Session, AJoinedProcessSendsFramesByteForByte) {
  RawHost host;
  const int32_t alice = host.CreatePlayer("alice");
  ASSERT_EQ(alice, 102);

  // A text of 5 characters to every player: 12 bytes, receiver 0xFFFF.
  EXPECT_TRUE(NetSendMessage(alice, 0, "hello"));
  EXPECT_EQ(ReadExactly(host.fd(), 12, 2), std::string("\x03\x05\x00\xFF\xFF\x66\x00hello", 12));
  EXPECT_TRUE(NetSendMessage(alice, 101, "x"));
  EXPECT_EQ(ReadExactly(host.fd(), 8, 2), std::string("\x03\x01\x00\x65\x00\x66\x00x", 8));

  // The longest text fits; a longer one and ids outside 16 bits send nothing.
  const std::string longest(1024, 'L');
  EXPECT_TRUE(NetSendMessage(alice, 101, longest.c_str()));
  EXPECT_EQ(ReadExactly(host.fd(), 7 + 1024, 2), EncodeRaw(3, 101, 102, longest));
  EXPECT_FALSE(NetSendMessage(alice, 101, (longest + "L").c_str()));
  EXPECT_EQ(NetError(), 10040);
  EXPECT_FALSE(NetSendMessage(alice, 65536, "x"));
  EXPECT_FALSE(NetSendMessage(-1, 101, "x"));

  // Leaving: ids outside 1 to 65279 send nothing, a player a 7-byte frame.
  for (int32_t id : {0, 65280, -1, 70000}) NetKillPlayer(id);
  EXPECT_TRUE(host.Silent());
  NetKillPlayer(alice);
  EXPECT_EQ(ReadExactly(host.fd(), 7, 2), std::string("\x04\x00\x00\x00\x00\x66\x00", 7));

  // The end path's farewell names the players still here, then closes.
  NetLeaveSession();
  const auto bye = ReadRawFrame(host.fd());
  ASSERT_TRUE(bye);
  EXPECT_EQ(bye->type, 4);
  EXPECT_EQ(bye->sender, 101);
  EXPECT_TRUE(ClosedWithin(host.fd(), 2));
}

TEST_F(Session, AJoinedProcessFilesWhatTheHostSends) {
  RawHost host;
  const int32_t bob = host.CreatePlayer("bob");
  host.Send(3, bob, 101, "first");
  host.Send(3, 999, 101, "for nobody");
  host.Send(77, bob, 101, "an unknown type");
  host.Send(3, bob, 101, std::string("ab\0cd", 5));
  host.Send(3, 101, 101, "to the process");
  EXPECT_EQ(AwaitMessage(bob), "first");
  EXPECT_EQ(AwaitMessage(bob), "ab");  // cut at its zero byte
  EXPECT_EQ(AwaitMessage(101), "to the process");
  EXPECT_EQ(NetGetMessage(bob), "");
  EXPECT_EQ(NetGetMessage(999), "");

  // An id answered for a player that no longer waits is given back.
  host.Send(2, 150, 4242, "");
  const auto release = ReadRawFrame(host.fd());
  ASSERT_TRUE(release);
  EXPECT_EQ(release->type, 4);
  EXPECT_EQ(release->sender, 150);

  // A frame longer than 1024 bytes ends the link to that host.
  SendRaw(host.fd(), std::string("\x03\x01\x04\x66\x00\x65\x00", 7) + std::string(1025, 'x'));
  EXPECT_TRUE(ClosedWithin(host.fd(), 2));
  EXPECT_FALSE(NetSendMessage(bob, 0, "anyone?"));
  EXPECT_EQ(NetError(), 10057);
}

TEST_F(Session, ASenderFarAheadOfItsHostIsToldToWaitAndLosesNothing) {
  RawHost host;
  const std::string text(1024, 't');
  int sent = 0;
  while (sent < 20000 && NetSendMessage(101, 101, text.c_str())) ++sent;
  ASSERT_LT(sent, 20000) << "the host never fell behind";
  EXPECT_EQ(NetError(), 10055);
  // Everything taken arrives whole once the host reads, and sending goes on.
  std::thread read([&] {
    for (int i = 0; i < sent + 1; ++i) {
      const auto f = ReadRawFrame(host.fd(), 10);
      if (!f || f->payload != (i < sent ? text : "again")) return ADD_FAILURE() << "frame " << i;
    }
  });
  EXPECT_TRUE(WaitUntil([] { return NetSendMessage(101, 101, "again"); }, 10));
  read.join();
}

// This process hosts; raw peers join it.
class Hosting : public Session {
 protected:
  void SetUp() override {
    port_ = FreePort();
    ASSERT_TRUE(NetHostSession(port_)) << NetErrorText().Text();
  }
  uint16_t port_ = 0;
};

TEST_F(Hosting, RegistersRoutesAndAnswers) {
  ASSERT_EQ(NetCreatePlayer("host"), 101);
  RawSessionPeer a(port_), b(port_), c(port_);
  ASSERT_TRUE(a.connected() && b.connected() && c.connected());
  ASSERT_EQ(a.Register("A"), 102);
  ASSERT_EQ(b.Register("B"), 103);
  ASSERT_EQ(c.Register("C"), 104);

  // To every player but the sender, each copy addressed to its player.
  a.SendFrame(3, 0xFFFF, 102, "all");
  for (auto [peer, id] : {std::pair{&b, 103}, std::pair{&c, 104}}) {
    const auto f = peer->Read();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->type, 3);
    EXPECT_EQ(f->receiver, id);
    EXPECT_EQ(f->sender, 102);
    EXPECT_EQ(f->payload, "all");
  }
  EXPECT_EQ(AwaitMessage(101), "all");
  // To one player only; to an id nobody has, nowhere. The sender's next
  // frame is its own note to itself, so nothing came before it.
  a.SendFrame(3, 103, 102, "to B");
  a.SendFrame(3, 999, 102, "lost");
  a.SendFrame(3, 102, 102, "note to self");
  EXPECT_EQ(PayloadOf(b.Read()), "to B");
  EXPECT_EQ(PayloadOf(a.Read()), "note to self");
  EXPECT_TRUE(c.Silent(0.1));

  // The count of registered players and a player's name.
  c.SendFrame(101, 0, 104);
  auto count = c.Read();
  ASSERT_TRUE(count);
  EXPECT_EQ(count->type, 101);
  EXPECT_EQ(count->receiver, 104);
  EXPECT_EQ(count->payload, Le16(4));
  EXPECT_EQ(NetPlayerCount(), 4);
  EXPECT_EQ(NetPlayerName(103), "B");
  EXPECT_EQ(NetPlayerName(999), "");

  // Type 4 removes only a player registered on the same connection; a
  // connection that ends takes its players; unknown types are dropped.
  a.SendFrame(4, 0, 103);
  EXPECT_EQ(a.Count(), 4);
  b.SendFrame(4, 0, 103);
  EXPECT_EQ(b.Count(), 3);
  c.SendFrame(200, 0, 104, "?");
  EXPECT_EQ(c.Count(), 3);
  c.Reset();
  EXPECT_TRUE(WaitUntil([] { return NetPlayerCount() == 2; }, 3));
  a.SendFrame(3, 0xFFFF, 102, "after");
  EXPECT_EQ(AwaitMessage(101), "after");
}

TEST_F(Hosting, NewPlayersAreTheProcessesThatJoined) {
  RawSessionPeer a(port_), b(port_);
  const int own_a = a.Register("query", true);
  const int own_b = b.Register("query", true);
  b.SendFrame(104, 0, own_b);
  ASSERT_EQ(b.Count(), 2);
  a.SendFrame(104, 0, own_a);
  a.SendFrame(104, 0, own_a);  // once is enough
  a.SendFrame(104, 0, own_b);  // not a's to announce
  ASSERT_EQ(a.Count(), 2);
  EXPECT_EQ(NetNewPlayer(), own_b);
  EXPECT_EQ(NetNewPlayer(), own_a);
  EXPECT_EQ(NetNewPlayer(), 0);
  // A process's own id gets no texts meant for every player.
  ASSERT_EQ(NetCreatePlayer("host"), 103);
  EXPECT_TRUE(NetSendMessage(103, 0, "all"));
  EXPECT_TRUE(a.Silent(0.2));
}

TEST_F(Hosting, TakesJoinsOnlyWhileAllowed) {
  RawSessionPeer a(port_);
  ASSERT_EQ(a.Register("A"), 101);
  NetAllowJoin(false);
  RawSessionPeer late(port_);
  late.SendFrame(1, 0, 0, AnnounceRaw(1, "late"));
  a.SendFrame(1, 0, 0, AnnounceRaw(2, "A2"));
  EXPECT_TRUE(late.Silent(0.3));
  EXPECT_TRUE(a.Silent(0.1));
  NetAllowJoin(true);
  // The waiting connection is taken now, and its announcement with it.
  const auto answer = late.Read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->type, 2);
  EXPECT_EQ(answer->receiver, 102);
}

TEST_F(Hosting, GoesOnBesideAPeerThatStopsReading) {
  RawSessionPeer sender(port_), reader(port_), stuck(port_);
  ASSERT_EQ(sender.Register("sender"), 101);
  ASSERT_EQ(reader.Register("reader"), 102);
  ASSERT_EQ(stuck.Register("stuck"), 103);
  // Far more than the stuck peer's socket and its backlog at the host hold.
  constexpr int kMessages = 12000;
  const std::string text(1000, 'm');
  std::atomic<int> received{0};
  std::thread read([&] {
    while (received < kMessages) {
      const auto f = reader.Read(10);
      if (!f || f->payload != text) return;
      ++received;
    }
  });
  for (int i = 0; i < kMessages; ++i) sender.SendFrame(3, 0xFFFF, 101, text);
  read.join();
  EXPECT_EQ(received, kMessages);
  EXPECT_TRUE(ClosedWithin(stuck.fd(), 10));
  EXPECT_EQ(NetPlayerCount(), 2);
}

TEST_F(Session, PortZeroMeans27910) {
  ASSERT_TRUE(NetHostSession(0)) << NetErrorText().Text();
  {
    RawSessionPeer peer(27910);
    ASSERT_TRUE(peer.connected());
    EXPECT_EQ(peer.Register("p"), 101);
  }
  NetEndSession();
  RawHost host(27910, 0);
}

TEST_F(Session, CreatePlayerWithoutAHostGivesZeroAfterFiveSeconds) {
  const auto start = Clock::now();
  EXPECT_EQ(NetCreatePlayer("alone"), 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_GT(seconds, 4.5);
  EXPECT_LT(seconds, 8);
  // A join with nothing to join fails at once.
  EXPECT_FALSE(NetJoinSession("127.0.0.1", FreePort()));
  EXPECT_EQ(NetError(), 10061);
}

TEST_F(Session, LeavesTheProgramsOwnSocketsAndErrorAlone) {
  ASSERT_TRUE(NetStart());
  const int32_t mine = SocketListen(0);
  ASSERT_GE(mine, 0);
  NetEndSession();  // no session: nothing of ours to end
  const uint16_t port = FreePort();
  ASSERT_TRUE(NetHostSession(port));
  RawSessionPeer peer(port);
  ASSERT_EQ(peer.Register("p"), 101);
  // While the session thread reads (and finds nothing more waiting), the
  // program's last error stays its own.
  EXPECT_LT(SocketConnect("127.0.0.1", FreePort(), 1000), 0);
  ASSERT_EQ(NetError(), 10061);
  for (int i = 0; i < 20; ++i) {
    peer.SendFrame(103, 0, 101);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(NetError(), 10061);
  NetEndSession();
  int32_t ip = 0;
  EXPECT_EQ(SocketAccept(mine, ip), -1);
  EXPECT_EQ(NetError(), 10035);  // still a listener, with nobody waiting
}

}  // namespace
}  // namespace qbx::test
