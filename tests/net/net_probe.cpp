// A program on the runtime for the end-path test: it starts networking 20
// times, opens a listener, runs the release sequence the end path runs and
// then reports whether the listener's port can be taken again.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "frame/app_main.h"
#include "frame/end_program.h"
#include "net/net.h"
#include "raw_peer.h"

void AppMain() {
  for (int i = 0; i < 20; ++i) qbx::NetStart();
  const int32_t listener = qbx::SocketListen(0);
  const uint16_t port = static_cast<uint16_t>(qbx::SocketRemotePort(listener));
  std::printf("listening %s\n", listener >= 0 ? "yes" : "no");
  qbx::ReleaseRuntime();
  // A listener still open keeps its port even from an address-reusing bind.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address = qbx::test::Loopback(port);
  const bool taken = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  std::printf("port %s\n", taken ? "free" : "still held");
  std::fflush(stdout);
  close(fd);
  qbx::EndProgram();
}
