// A program on the runtime for the end-path test of the message session: it
// joins the session on 127.0.0.1 at the port in QBX_SESSION_PORT, registers
// one player, says so and ends through EndProgram, whose release sequence
// tells the host that its players leave.
#include <cstdio>
#include <cstdlib>

#include "frame/app_main.h"
#include "frame/end_program.h"
#include "net/net.h"

void AppMain() {
  const char* port = std::getenv("QBX_SESSION_PORT");
  const bool joined = port && qbx::NetJoinSession("127.0.0.1", std::atoi(port));
  const int32_t player = joined ? qbx::NetCreatePlayer("p") : 0;
  std::printf("joined %d player %d\n", joined ? 1 : 0, static_cast<int>(player));
  std::fflush(stdout);
  qbx::EndProgram();
}
