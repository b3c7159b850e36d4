// Whole session processes on loopback (qbx_session_probe): a host and three
// joiners register players and exchange texts to one player and to all,
// the host lists the processes that joined and counts the players, players
// leave by name, by the end path and by a process that dies; and peers
// that send oversized, truncated and random frames, or stall mid-frame,
// leave the host serving the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "session_peers.h"

namespace qbx::test {
namespace {

// The host process plus joined processes on a free port.
struct Sessions {
  explicit Sessions(int joiners) : port(std::to_string(FreePort())) {
    EXPECT_EQ(host.Do("host " + port), "1") << host.Stderr();
    for (int i = 0; i < joiners; ++i) {
      auto& j = joined.emplace_back(std::make_unique<ProbePeer>());
      EXPECT_EQ(j->Do("join 127.0.0.1 " + port), "1") << j->Stderr();
    }
  }
  ProbePeer& operator[](size_t i) { return *joined[i]; }

  std::string port;
  ProbePeer host;
  std::vector<std::unique_ptr<ProbePeer>> joined;
};

std::string Send(ProbePeer& from, int sender, int receiver, const std::string& text) {
  return from.Do("send " + std::to_string(sender) + " " + std::to_string(receiver) + " " + text);
}

std::string Await(ProbePeer& peer, int player) { return peer.Do("await " + std::to_string(player) + " 5"); }

TEST(SessionProcesses, AHostAndThreeJoinersRegisterAndExchangeTexts) {
  Sessions s(3);
  const int h = s.host.Number("create h");
  const int a = s[0].Number("create a");
  const int b = s[1].Number("create b");
  const int c = s[2].Number("create c");
  // Ids from 101 in order of registration: each joined process took one
  // for itself when it joined, and the host lists those.
  EXPECT_EQ(s.host.Do("new"), "101");
  EXPECT_EQ(s.host.Do("new"), "102");
  EXPECT_EQ(s.host.Do("new"), "103");
  EXPECT_EQ(s.host.Do("new"), "0");
  EXPECT_EQ(h, 104);
  EXPECT_EQ(a, 105);
  EXPECT_EQ(b, 106);
  EXPECT_EQ(c, 107);
  EXPECT_EQ(s[0].Do("new"), "0");
  EXPECT_EQ(s[2].Do("count"), "7");
  EXPECT_EQ(s[0].Do("name " + std::to_string(c)), "c");

  // To one player: b alone has it. The host's next texts to a and c come
  // through the same link after it, so nothing came to them before.
  EXPECT_EQ(Send(s.host, h, b, "to b"), "1");
  EXPECT_EQ(Send(s.host, h, a, "next a"), "1");
  EXPECT_EQ(Send(s.host, h, c, "next c"), "1");
  EXPECT_EQ(Await(s[1], b), "to b");
  EXPECT_EQ(Await(s[0], a), "next a");
  EXPECT_EQ(Await(s[2], c), "next c");

  // To all: every player but the sender, whose own next text is first.
  EXPECT_EQ(Send(s[0], a, 0, "to all"), "1");
  EXPECT_EQ(Send(s[0], a, a, "a to itself"), "1");
  EXPECT_EQ(Await(s.host, h), "to all");
  EXPECT_EQ(Await(s[1], b), "to all");
  EXPECT_EQ(Await(s[2], c), "to all");
  EXPECT_EQ(Await(s[0], a), "a to itself");
  EXPECT_EQ(s[0].Do("get " + std::to_string(a)), "");

  // Leaving by name, by the end path's farewell and by dying: the count
  // follows, and texts to a player that left go nowhere.
  // (Each comes on its own connection, so the host's count may lag.)
  const auto count_becomes = [&](const std::string& n) { return WaitUntil([&] { return s.host.Do("count") == n; }, 5); };
  s[1].Do("kill " + std::to_string(b));
  EXPECT_TRUE(count_becomes("6"));
  EXPECT_EQ(s[2].Do("quit"), "bye");
  EXPECT_EQ(s[2].Wait(5), 0);
  EXPECT_TRUE(count_becomes("4"));
  s[0].Do("leave");
  EXPECT_TRUE(count_becomes("2"));
  EXPECT_EQ(Send(s.host, h, 0, "who is left"), "1");
  EXPECT_EQ(Send(s.host, h, 102, "to b's process"), "1");
  EXPECT_EQ(Await(s[1], 102), "to b's process");
  EXPECT_EQ(s[1].Do("get " + std::to_string(b)), "");
}

TEST(SessionProcesses, TheHostsLastTextsReachEveryoneBeforeItEnds) {
  for (int round = 0; round < 5; ++round) {
    Sessions s(2);
    const int h = s.host.Number("create h");
    const int a = s[0].Number("create a");
    const int b = s[1].Number("create b");
    EXPECT_EQ(Send(s.host, h, a, "to a"), "1");
    EXPECT_EQ(s.host.Do("send-end " + std::to_string(h) + " 0 goodbye"), "1");
    EXPECT_EQ(Await(s[0], a), "to a") << "round " << round;
    EXPECT_EQ(Await(s[0], a), "goodbye") << "round " << round;
    EXPECT_EQ(Await(s[1], b), "goodbye") << "round " << round;
  }
}

TEST(SessionProcesses, PeersThatMisbehaveLeaveTheHostServingTheOthers) {
  Sessions s(2);
  const int a = s[0].Number("create a");
  const int b = s[1].Number("create b");
  const uint16_t port = static_cast<uint16_t>(std::stoi(s.port));

  // One holds half a header for the whole test.
  RawSessionPeer stalled(port);
  stalled.Send(std::string("\x03\x05\x00", 3));

  // Too long: refused, and the connection closed.
  for (int length : {1025, 0xFFFF}) {
    RawSessionPeer big(port);
    ASSERT_EQ(big.Register("big"), length == 1025 ? 105 : 106);
    big.Send(std::string("\x03", 1) + Le16(length) + Le16(0xFFFF) + Le16(105) + std::string(1100, 'B'));
    EXPECT_TRUE(ClosedWithin(big.fd(), 5)) << length;
  }
  // Cut short, then gone: mid-header, mid-payload, by an end and by a reset.
  for (const std::string& part : {std::string("\x03\x10", 2), EncodeRaw(3, 0xFFFF, 1, "0123456789").substr(0, 12)}) {
    RawSessionPeer cut(port);
    cut.Send(part);
    RawSessionPeer reset(port);
    reset.Send(part);
    reset.Reset();
  }
  // Random bytes, from several seeds.
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    RawSessionPeer noise(port);
    noise.Send(RandomBytes(4096, seed));
  }

  EXPECT_EQ(Send(s[0], a, b, "still here"), "1");
  EXPECT_EQ(Await(s[1], b), "still here");
  EXPECT_EQ(Send(s[1], b, 0, "and all"), "1");
  EXPECT_EQ(Await(s[0], a), "and all");
  // Only the well-behaved players remain (and new ones still come in).
  EXPECT_TRUE(WaitUntil([&] { return s.host.Do("count") == "4"; }, 5)) << s.host.Do("count");
  ProbePeer late;
  EXPECT_EQ(late.Do("join 127.0.0.1 " + s.port), "1");
  EXPECT_GT(late.Number("create late"), 104);
  EXPECT_FALSE(ClosedWithin(stalled.fd(), 0.1));
}

}  // namespace
}  // namespace qbx::test
