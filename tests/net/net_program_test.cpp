// Networking in a whole program: start-up creates the network state between
// the window and the input state, and the end path closes every socket
// whatever the start count.
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"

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

}  // namespace
}  // namespace qbx::test
