// Networking in a whole program: start-up creates the network state between
// the window and the input state, the end path closes every socket whatever
// the start count, and it tells a session's host that the program's players
// leave.
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "session_peers.h"

namespace qbx::test {
namespace {

const std::string kProbe = std::string(QBX_BIN_DIR) + "/qbx_net_probe";

TEST(NetProgram, TheEndPathClosesEverySocket) {
  TempDir tmp;
  Child child({kProbe}, tmp.path(), "/");
  ASSERT_EQ(child.Wait(30), 0) << child.Stderr();
  EXPECT_NE(child.Stdout().find("listening yes\nport free\n"), std::string::npos) << child.Stdout();
  const std::string log = ReadFile(tmp.File("ErrorLog.txt"));
  const size_t network = log.find("Network\n");
  ASSERT_NE(network, std::string::npos) << log;
  EXPECT_LT(log.find("Cptn\n"), network) << log;
  EXPECT_LT(network, log.find("Input\n")) << log;
}

TEST(NetProgram, TheEndPathTellsTheSessionHostThatItsPlayersLeave) {
  TempDir tmp;
  RawListener host;
  Child child({std::string(QBX_BIN_DIR) + "/qbx_session_end_probe"}, tmp.path(), "/",
              {"QBX_SESSION_PORT=" + std::to_string(host.port())});
  const int fd = host.Accept(30);
  ASSERT_GE(fd, 0) << child.Stderr();
  // The process's own id, its join, then its player.
  for (int id : {101, 0, 102}) {
    const auto frame = ReadRawFrame(fd, 30);
    ASSERT_TRUE(frame);
    if (id == 0) {
      EXPECT_EQ(frame->type, 104);
      continue;
    }
    ASSERT_EQ(frame->type, 1);
    SendRaw(fd, EncodeRaw(2, id, ReadLe16(frame->payload, 0), ""));
  }
  ASSERT_TRUE(child.WaitForOutput("joined 1 player 102\n", 30)) << child.Stdout() << child.Stderr();
  std::vector<int> leaving;
  while (const auto frame = ReadRawFrame(fd, 30)) {
    EXPECT_EQ(frame->type, 4);
    EXPECT_EQ(frame->length, 0);
    EXPECT_EQ(frame->receiver, 0);
    leaving.push_back(frame->sender);
  }
  EXPECT_EQ(leaving, (std::vector<int>{101, 102}));
  EXPECT_EQ(child.Wait(30), 0) << child.Stderr();
  close(fd);
}

}  // namespace
}  // namespace qbx::test
