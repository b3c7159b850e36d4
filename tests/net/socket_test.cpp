// Socket slots against real peers on loopback: TCP exchange through the
// runtime on both ends, receive outcomes against a raw POSIX peer, UDP with
// the sender's address, the full table, failed connects, names and
// addresses, the start count, free slots, the send wait and the fill mode.
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <thread>

#include "child_process.h"
#include "net/net.h"
#include "net/socket_slots.h"
#include "raw_peer.h"
#include "str_print.h"

namespace qbx::test {
namespace {

constexpr int32_t kLoopbackIp = 0x7F000001;

// Each test starts networking once in SetUp. Tests that shut networking down themselves call
// NetStart again before they return, so TearDown still has a start to end.
class Sockets : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(NetStart()); }
  // The send timeout goes back to 0 because SendWaitsForRoomButNotForEver sets it to 300 ms, and
  // the setting would otherwise carry into later tests. NetShutdownAll ends networking whatever
  // the start count is and closes every slot.
  void TearDown() override {
    SetSocketSendTimeout(0);
    NetShutdownAll();
  }
};

// True once the slot's socket has something to read (2 s at most).
bool WaitSocketReadable(int32_t slot) {
  // Waits on the slot's own descriptor instead of calling SocketReceive, so nothing is read from
  // the slot while waiting.
  return platform::WaitSocket(net::SlotSocket(slot), false, 2000);
}

// Receives until something other than "nothing waiting" comes (2 s at most).
int32_t ReceiveSoon(int32_t slot, StrValue& text, int32_t max_length) {
  // -2 is the "nothing waiting" result. Each poll stores its result in n, so if nothing arrives
  // within 2 s the function returns the last -2.
  int32_t n = -2;
  WaitUntil([&] { return (n = SocketReceive(slot, text, max_length)) != -2; }, 2);
  return n;
}

// A runtime connection to a raw peer: the slot and the peer's descriptor.
struct Connection {
  // The listener is a member, so it is built before the constructor body runs, and its port
  // already exists when the connect starts.
  RawListener listener;
  int32_t slot = -1;
  int peer = -1;
  // The slot is -1 if the connect fails, and every user asserts on it. Accept then takes the
  // pending connection on the raw side.
  Connection() {
    slot = SocketConnect("127.0.0.1", listener.port(), 2000);
    peer = listener.Accept();
  }
  ~Connection() {
    // Tests that close or reset the peer themselves set peer to -1, so the descriptor is not
    // closed a second time.
    if (peer >= 0) close(peer);
  }
};

TEST_F(Sockets, ListenerAndConnectionExchangeTextBothWays) {
  // Port 0 lets the system choose a free port. On a listening slot, SocketRemotePort reports that
  // chosen local port.
  const int32_t listener = SocketListen(0);
  ASSERT_GE(listener, 0) << NetErrorText().Text();
  const int32_t port = SocketRemotePort(listener);
  ASSERT_GT(port, 0);
  int32_t peer_ip = 0;
  // No client exists yet, so accept on the non-blocking listener fails with -1 and NetError 10035,
  // the number EAGAIN maps to.
  EXPECT_EQ(SocketAccept(listener, peer_ip), -1);
  EXPECT_EQ(NetError(), 10035);

  const int32_t client = SocketConnect("127.0.0.1", port, 2000);
  ASSERT_GE(client, 0) << NetErrorText().Text();
  EXPECT_EQ(SocketRemoteIp(client), kLoopbackIp);
  EXPECT_EQ(SocketRemotePort(client), port);
  int32_t server = -1;
  // Accept is polled because the handshake can reach the listener a little after the client's
  // connect returns.
  ASSERT_TRUE(WaitUntil([&] { return (server = SocketAccept(listener, peer_ip)) >= 0; }, 2));
  EXPECT_EQ(peer_ip, kLoopbackIp);
  EXPECT_EQ(SocketRemoteIp(server), kLoopbackIp);

  // The accepted connection is non-blocking like its listener.
  StrValue text("stale");
  // A single receive with nothing waiting returns -2 at once and clears the old text, so the
  // accepted slot does not block.
  EXPECT_EQ(SocketReceive(server, text, 100), -2);
  EXPECT_EQ(text, "");

  EXPECT_EQ(SocketSend(client, StrValue("hello")), 5);
  // ReceiveSoon is used because the five bytes may not have crossed loopback yet.
  EXPECT_EQ(ReceiveSoon(server, text, 100), 5);
  EXPECT_EQ(text, "hello");
  EXPECT_EQ(SocketSendTo(server, StrValue("world!"), 0, 0), 6);  // TCP ignores the target
  EXPECT_EQ(ReceiveSoon(client, text, 100), 6);
  EXPECT_EQ(text, "world!");

  EXPECT_TRUE(SocketClose(client));
  // Once the client has closed, the server's receive returns 0, the end-of-stream result.
  EXPECT_EQ(ReceiveSoon(server, text, 100), 0);
  EXPECT_TRUE(SocketClose(server));
  EXPECT_TRUE(SocketClose(listener));
  // A closed slot reports port 0, the same as any free slot.
  EXPECT_EQ(SocketRemotePort(listener), 0);
}

TEST_F(Sockets, ReceiveOutcomes) {
  // Each case gives what the raw peer sends, how the peer ends, the room asked for, and the
  // expected count, text and NetError. For example "ab\0cd" with room 5 returns 5, so all bytes
  // are taken, but the text stops at the zero byte as "ab". A reset reads as 0 like a close but
  // leaves 10054. Room 0 fails with 10022 even with data waiting.
  struct Case {
    const char* name;
    std::string sent;
    enum { kKeep, kClose, kReset } then;
    int32_t max_length;
    int32_t result;
    const char* text;
    int32_t error;
  } cases[] = {
      {"nothing waiting", "", Case::kKeep, 10, -2, "", 10035},
      {"zero byte cuts the text", std::string("ab\0cd", 5), Case::kKeep, 5, 5, "ab", 0},
      {"at most max_length", "abcdef", Case::kKeep, 4, 4, "abcd", 0},
      {"peer closed", "", Case::kClose, 10, 0, "", 0},
      {"peer reset", "", Case::kReset, 10, 0, "", 10054},
      {"no room asked", "abc", Case::kKeep, 0, -1, "", 10022},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new Connection, so a close or reset in one case cannot affect the next.
    Connection conn;
    ASSERT_GE(conn.slot, 0) << NetErrorText().Text();
    SendRaw(conn.peer, c.sent);
    if (c.then == Case::kClose) close(conn.peer);
    if (c.then == Case::kReset) ResetClose(conn.peer);
    // After a close or reset the descriptor is gone, so the Connection destructor must not close
    // it.
    if (c.then != Case::kKeep) conn.peer = -1;
    // Only cases that sent data wait here. For close and reset, ReceiveSoon's polling picks up the
    // end of the stream.
    if (!c.sent.empty()) {
      ASSERT_TRUE(WaitSocketReadable(conn.slot));
    }
    StrValue text("stale text");
    // The -2 case makes one call, because ReceiveSoon would poll for the full two seconds before
    // returning the same -2.
    const int32_t n = c.result == -2 ? SocketReceive(conn.slot, text, c.max_length)
                                     : ReceiveSoon(conn.slot, text, c.max_length);
    EXPECT_EQ(n, c.result);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(NetError(), c.error);
    // Each case frees its slot, so the next Connection starts with a free slot again.
    SocketClose(conn.slot);
  }
}

TEST_F(Sockets, UdpCarriesTheSendersAddress) {
  // The ports are picked first so that each UDP slot's bound port is known and can be used as a
  // send target.
  const uint16_t port_a = FreePort(SOCK_DGRAM);
  const uint16_t port_b = FreePort(SOCK_DGRAM);
  const int32_t a = SocketOpenUdp(port_a);
  const int32_t b = SocketOpenUdp(port_b);
  ASSERT_GE(a, 0) << NetErrorText().Text();
  ASSERT_GE(b, 0) << NetErrorText().Text();
  // Before anything arrives, a UDP slot reports the port it is bound to.
  EXPECT_EQ(SocketRemotePort(a), port_a);

  StrValue text("stale");
  EXPECT_EQ(SocketReceive(a, text, 100), -2);
  EXPECT_EQ(SocketRemotePort(a), 0);  // cleared for the sender that did not come

  // After the datagram is received, the receiving slot reports the sender's address and port,
  // which here are b's loopback address and port_b.
  EXPECT_EQ(SocketSendTo(b, StrValue("ping"), kLoopbackIp, port_a), 4);
  EXPECT_EQ(ReceiveSoon(a, text, 100), 4);
  EXPECT_EQ(text, "ping");
  EXPECT_EQ(SocketRemoteIp(a), kLoopbackIp);
  EXPECT_EQ(SocketRemotePort(a), port_b);

  // UDP has no peer of its own: a send needs a target.
  EXPECT_EQ(SocketSend(b, StrValue("lost")), -1);
  // On a UDP slot, a plain send and a SendTo with ip 0 and port 0 both fail with 10039.
  EXPECT_EQ(NetError(), 10039);
  EXPECT_EQ(SocketSendTo(b, StrValue("lost"), 0, 0), -1);
  EXPECT_EQ(NetError(), 10039);

  // A datagram longer than the room asked for is refused, never cut.
  EXPECT_EQ(SocketSendTo(b, StrValue("0123456789"), kLoopbackIp, port_a), 10);
  // Waiting first ensures the datagram is queued, so the -1 below cannot really be a -2.
  ASSERT_TRUE(WaitSocketReadable(a));
  // A 10-byte datagram with room 4 gives -1, NetError 10040 and an empty text.
  EXPECT_EQ(SocketReceive(a, text, 4), -1);
  EXPECT_EQ(NetError(), 10040);
  EXPECT_EQ(text, "");
  // The refused datagram is consumed by the failed receive, so the next receive finds nothing.
  EXPECT_EQ(SocketReceive(a, text, 100), -2);

  int32_t ip = 0;
  // Accept on a UDP slot returns -1 but leaves NetError at 0.
  EXPECT_EQ(SocketAccept(a, ip), -1);
  EXPECT_EQ(NetError(), 0);
}

TEST_F(Sockets, TheTableHoldsExactly1024Slots) {
  std::set<int32_t> slots;
  // Slots are handed out in order: the n-th open on an empty table gets slot n-1.
  for (int i = 0; i < kSocketSlotCount; ++i) {
    const int32_t slot = SocketOpenUdp(0);
    ASSERT_EQ(slot, i) << NetErrorText().Text();
    slots.insert(slot);
  }
  // With every slot taken, UDP, listen and connect all fail with -1 and NetError 8, which
  // NetErrors reads as "Cannot allocate memory".
  EXPECT_EQ(SocketOpenUdp(0), -1);
  EXPECT_EQ(NetError(), 8);
  EXPECT_EQ(SocketListen(0), -1);
  EXPECT_EQ(NetError(), 8);
  // Error 8 rather than 10061 shows that the table is checked before any connect is tried.
  EXPECT_EQ(SocketConnect("127.0.0.1", 1, 100), -1);
  EXPECT_EQ(NetError(), 8);

  // A freed slot is the first free one again.
  EXPECT_TRUE(SocketClose(500));
  EXPECT_EQ(SocketOpenUdp(0), 500);
}

TEST_F(Sockets, FailedConnectsFreeTheirSlot) {
  // A listener whose queue is full drops the handshake: the connect waits.
  RawListener full(0, 0);
  // This raw client takes the place in the full listener's queue, so the runtime's connect to that
  // port gets no answer.
  const int queued = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = Loopback(full.port());
  ASSERT_EQ(connect(queued, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);

  // Port 65536 + 80 is refused with 10022 instead of being cut to 16 bits, which would give port
  // 80. A silent listener gives 10036 after the 300 ms timeout.
  struct Case {
    const char* name;
    const char* host;
    int32_t port;
    int32_t timeout;
    int32_t error;
    const char* text;
  } cases[] = {
      {"nobody listens", "127.0.0.1", FreePort(), 2000, 10061, "10061 Connection refused"},
      {"no answer in time", "127.0.0.1", full.port(), 300, 10036, "10036 Operation now in progress"},
      {"unknown name", "bad..name", 80, 2000, 11001, "11001 Name or service not known"},
      {"port beyond 16 bits", "127.0.0.1", 65536 + 80, 2000, 10022, "10022 Invalid argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SocketConnect(c.host, c.port, c.timeout), -1);
    EXPECT_EQ(NetError(), c.error);
    EXPECT_EQ(NetErrorText(), c.text);
    // The table is empty in this test, so slot 0 being handed out again proves the failed connect
    // gave its slot back.
    EXPECT_EQ(SocketOpenUdp(0), 0);  // slot 0 was given back
    SocketClose(0);
  }
  // The raw client stays connected through every case, because the "no answer in time" case needs
  // the queue to stay full.
  close(queued);
}

TEST_F(Sockets, NamesAndAddresses) {
  struct Name {
    const char* name;
    int32_t ip;
  } names[] = {
      {"1.2.3.4", 0x01020304}, {"127.0.0.1", kLoopbackIp}, {"localhost", kLoopbackIp}, {"bad..name", -1}};
  for (const Name& n : names) EXPECT_EQ(HostToIp(n.name), n.ip) << n.name;

  struct Text {
    int32_t ip;
    const char* text;
  } texts[] = {{0x01020304, "1.2.3.4"},
               {static_cast<int32_t>(0xC0A80001u), "192.168.0.1"},
               {-1, "255.255.255.255"},
               {0, "0.0.0.0"}};
  // IpToText reads the high byte first. 0xC0A80001 needs a cast because it is larger than the
  // int32_t range.
  for (const Text& t : texts) EXPECT_EQ(IpToText(t.ip), t.text);

  // The loopback address comes last and no separator trails.
  const std::string list = LocalIpList().Text();
  ASSERT_FALSE(list.empty());
  EXPECT_NE(list.back(), '|');
  const size_t last = list.rfind('|');
  EXPECT_EQ(list.substr(last == std::string::npos ? 0 : last + 1), "127.0.0.1") << list;
  // If there is no '|', find returns npos and substr takes the whole list as the first entry.
  std::string first = list.substr(0, list.find('|'));
  // For the last entry, find returns npos, which min clamps to size. Then start becomes size + 1
  // and the loop ends. Each entry must come back unchanged through HostToIp and IpToText.
  for (size_t start = 0; start <= list.size();) {
    const size_t end = std::min(list.find('|', start), list.size());
    const std::string entry = list.substr(start, end - start);
    EXPECT_EQ(IpToText(HostToIp(entry.c_str())), entry.c_str()) << list;
    start = end + 1;
  }
  // The empty name is this machine: its first address.
  EXPECT_EQ(HostToIp(""), HostToIp(first.c_str()));
}

TEST_F(Sockets, StartsAreCountedAndTheLastShutdownClosesEverySlot) {
  RawListener peer;
  // SetUp has already started networking once, so the count is now two.
  ASSERT_TRUE(NetStart());
  const int32_t slot = SocketConnect("127.0.0.1", peer.port(), 2000);
  ASSERT_GE(slot, 0);
  const int fd = peer.Accept();
  // The count drops to one. The slot stays open, as the successful send below shows.
  NetShutdown();
  EXPECT_EQ(SocketSend(slot, StrValue("still")), 5);
  NetShutdown();  // the fixture's start
  // The last shutdown closes the slot, so the raw peer reads "still" and then the end of the
  // stream.
  EXPECT_EQ(ReadUntilClosed(fd, 2), "still");
  EXPECT_EQ(SocketRemotePort(slot), 0);
  close(fd);

  // Before a start nothing opens.
  EXPECT_EQ(SocketListen(0), -1);
  // With no start, listen fails with 10093 ("Networking has not been started") and HostToIp fails
  // with -1.
  EXPECT_EQ(NetError(), 10093);
  EXPECT_EQ(HostToIp("127.0.0.1"), -1);

  // The end path ends networking whatever the count.
  for (int i = 0; i < 20; ++i) NetStart();
  const int32_t listener = SocketListen(0);
  ASSERT_GE(listener, 0);
  // A single NetShutdownAll ends twenty starts. The listener closes and later opens fail.
  NetShutdownAll();
  EXPECT_EQ(SocketRemotePort(listener), 0);
  EXPECT_EQ(SocketListen(0), -1);
  NetStart();  // for TearDown
}

TEST_F(Sockets, FreeSlotsAndNumbersOutsideTheTableFailCleanly) {
  // Slot 7 is in range but was never opened in this test, while -1, kSocketSlotCount and 1 << 30
  // lie outside the table. All of them fail the same way: -1 or false, with 10038 where it is
  // checked.
  for (int32_t slot : {7, -1, kSocketSlotCount, 1 << 30}) {
    SCOPED_TRACE(slot);
    StrValue text("stale");
    EXPECT_EQ(SocketSend(slot, StrValue("x")), -1);
    EXPECT_EQ(NetError(), 10038);
    EXPECT_EQ(SocketReceive(slot, text, 10), -1);
    EXPECT_EQ(text, "");
    int32_t ip = 5;
    EXPECT_EQ(SocketAccept(slot, ip), -1);
    // A failed accept leaves the caller's ip untouched, while a failed receive still clears the
    // text.
    EXPECT_EQ(ip, 5);
    EXPECT_FALSE(SocketSetBlocking(slot, true));
    EXPECT_FALSE(SocketClose(slot));
    EXPECT_EQ(NetError(), 10038);
    EXPECT_EQ(SocketRemoteIp(slot), 0);
  }
}

TEST_F(Sockets, SendWaitsForRoomButNotForEver) {
  Connection conn;
  ASSERT_GE(conn.slot, 0);
  // A peer that reads slowly gets every byte of a text far larger than the
  // send buffer.
  const std::string big(32 << 20, 'q');
  std::string received;
  // The reader starts before the send. SocketClose after the send is what ends its read.
  std::thread reader([&] { received = ReadUntilClosed(conn.peer, 20); });
  EXPECT_EQ(SocketSend(conn.slot, StrValue(big.c_str())), static_cast<int32_t>(big.size()));
  SocketClose(conn.slot);
  reader.join();
  EXPECT_EQ(received.size(), big.size());

  // A peer that takes nothing ends the send after the send timeout.
  Connection stuck;
  ASSERT_GE(stuck.slot, 0);
  // The timeout is set only after the first transfer so that transfer is not cut short. TearDown
  // sets it back to 0.
  SetSocketSendTimeout(300);
  EXPECT_EQ(SocketSend(stuck.slot, StrValue(big.c_str())), -1);
  EXPECT_EQ(NetError(), 10060);
}

TEST_F(Sockets, BlockingReceiveWaitsForData) {
  Connection conn;
  ASSERT_GE(conn.slot, 0);
  // While blocking, the receive waits for the peer's bytes, which arrive about 0.1 s later,
  // instead of returning -2.
  ASSERT_TRUE(SocketSetBlocking(conn.slot, true));
  std::thread late([&] {
    SleepSeconds(0.1);
    SendRaw(conn.peer, "late");
  });
  StrValue text;
  EXPECT_EQ(SocketReceive(conn.slot, text, 10), 4);
  EXPECT_EQ(text, "late");
  late.join();
  ASSERT_TRUE(SocketSetBlocking(conn.slot, false));
  // Back in non-blocking mode, an empty socket gives -2 again.
  EXPECT_EQ(SocketReceive(conn.slot, text, 10), -2);
}

TEST_F(Sockets, FillModeWaitsForTheWholeBlock) {
  // net::Receive in fill mode (true) returns only a whole block. The pieces 3 + 4 + 3 = 10 bytes
  // fill the block. An empty socket gives -2 and 10035 at once. A peer end after 3 bytes gives 0.
  // Silence after 3 bytes gives -1 and 10060 once the 300 ms have passed.
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    bool close_after;
    int64_t result;
    int32_t error;
  } cases[] = {
      {"pieces make the block", {"abc", "defg", "hij"}, false, 10, 0},
      {"nothing waiting", {}, false, -2, 10035},
      {"peer closes part way", {"abc"}, true, 0, 0},
      {"peer falls silent part way", {"abc"}, false, -1, 10060},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Connection conn;
    ASSERT_GE(conn.slot, 0);
    // The 50 ms gaps make the block arrive over several reads, so the fill has to loop.
    std::thread sender([&] {
      for (const std::string& piece : c.pieces) {
        SendRaw(conn.peer, piece);
        SleepSeconds(0.05);
      }
      // SHUT_WR ends the stream but keeps the descriptor open for the Connection destructor to
      // close.
      if (c.close_after) shutdown(conn.peer, SHUT_WR);
    });
    // Waiting for the first piece makes the fill start with data ready. The empty case skips the
    // wait so net::Receive sees an empty socket.
    if (!c.pieces.empty()) {
      EXPECT_TRUE(WaitSocketReadable(conn.slot));
    }
    char block[10] = {};
    EXPECT_EQ(net::Receive(conn.slot, block, sizeof block, true, 300), c.result);
    EXPECT_EQ(NetError(), c.error);
    if (c.result == 10) {
      EXPECT_EQ(std::string(block, 10), "abcdefghij");
    }
    // The sender is joined before conn is destroyed, because the thread uses conn.peer.
    sender.join();
  }
}

TEST(NetErrors, NumbersReadAsTheSystemsWords) {
  struct Case {
    int32_t number;
    const char* text;
  } cases[] = {
      {0, "0 Success"},
      {8, "8 Cannot allocate memory"},
      {10035, "10035 Resource temporarily unavailable"},
      {10054, "10054 Connection reset by peer"},
      {10060, "10060 Connection timed out"},
      {11001, "11001 Name or service not known"},
      {28, "28 No space left on device"},
      {10093, "10093 Networking has not been started"},
      {12045, "12045 SSL peer certificate or SSH remote key was not OK"},
      {99999, ""},
      {-3, ""},
  };
  // The text is the number, a space, then the system's words. Numbers with no words, such as 99999
  // and -3, give an empty text.
  for (const Case& c : cases) {
    net::SetNetError(c.number);
    EXPECT_EQ(NetErrorText(), c.text) << c.number;
  }
  struct Errno {
    int error;
    int32_t number;
  } errnos[] = {{EAGAIN, 10035}, {EINPROGRESS, 10036}, {ECONNRESET, 10054}, {ECONNREFUSED, 10061},
                {EBADF, 10038},  {EPIPE, 10058},       {ENOSPC, 28},        {0, 0}};
  // errno values map to these numbers: 0 stays 0, ENOSPC keeps 28, and the socket errors move into
  // the 10000 range.
  for (const Errno& e : errnos) EXPECT_EQ(platform::SocketErrorOf(e.error), e.number) << e.error;
}

}  // namespace
}  // namespace qbx::test
