// The socket commands (see net.h) over the slot table of socket_slots.h.
#include <cstdio>
#include <string>

#include "net/net.h"
#include "net/socket_slots.h"
#include "net/web_secure.h"

namespace qbx {
namespace {

using platform::kNoSocket;

// How many waiting connections ListenSocket is asked to queue before the program accepts them.
constexpr int kListenBacklog = 10;

// Ports are 16-bit; anything else would reach another port than asked.
bool ValidPort(int32_t port) {
  if (port >= 0 && port <= 0xFFFF) return true;
  // A failed check sets this argument error, so NetErrorText has a reason to show.
  net::SetNetError(platform::kSockInvalidArgument);
  return false;
}

// Keeps the platform's outcome of a set-up step; a failed step gives the
// slot up with that reason.
bool Step(int32_t slot, bool ok) {
  net::KeepPlatformError();
  if (ok) return true;
  // The failed step's error is saved before CloseSlot and put back after it, so the caller sees
  // why the step failed and not how the close went.
  const int32_t error = NetError();
  net::CloseSlot(slot);
  net::SetNetError(error);
  return false;
}

}  // namespace

int32_t SocketListen(int32_t port) {
  if (!ValidPort(port)) return -1;
  const int32_t slot = net::OpenSlot(false);
  if (slot < 0) return -1;
  const platform::SocketHandle s = net::SlotSocket(slot);
  uint32_t ip = 0;
  uint16_t bound = 0;
  // The chain stops at the first failing step, which has already freed the slot. Reuse is set
  // before bind. The address is read back after listen, so the slot stores the port actually bound
  // rather than the one asked.
  if (!Step(slot, platform::SetReuseAddress(s)) ||
      !Step(slot, platform::BindSocket(s, 0, static_cast<uint16_t>(port))) ||
      !Step(slot, platform::ListenSocket(s, kListenBacklog)) ||
      !Step(slot, platform::SetSocketBlocking(s, false)) ||
      !Step(slot, platform::SocketLocalAddress(s, &ip, &bound))) {
    return -1;
  }
  net::SetSlotAddress(slot, ip, bound);
  return slot;
}

int32_t SocketAccept(int32_t slot, int32_t& peer_ip) {
  // A UDP slot has no connections to accept: it gives -1 with error 0.
  if (net::SlotIsUdp(slot)) {
    net::SetNetError(0);
    return -1;
  }
  const int32_t accepted = net::AcceptInto(net::SlotSocket(slot));
  // peer_ip is written only on success and is left as it was otherwise.
  if (accepted >= 0) peer_ip = static_cast<int32_t>(net::SlotIp(accepted));
  return accepted;
}

int32_t SocketConnect(const char* host, int32_t port, int32_t timeout_ms) {
  if (!net::RequireStart() || !ValidPort(port)) return -1;
  uint32_t ip = 0;
  if (!net::ResolveName(host, &ip)) return -1;
  // A timeout of 0 waits 30000 ms (WaitMs).
  return net::ConnectSlot(ip, static_cast<uint16_t>(port), net::WaitMs(timeout_ms));
}

int32_t SocketOpenUdp(int32_t port) {
  if (!ValidPort(port)) return -1;
  const int32_t slot = net::OpenSlot(true);
  if (slot < 0) return -1;
  const platform::SocketHandle s = net::SlotSocket(slot);
  if (!Step(slot, platform::SetReuseAddress(s))) return -1;
  // With port 0 the socket is not bound here, and the slot's stored address stays as it was.
  if (port != 0) {
    if (!Step(slot, platform::BindSocket(s, 0, static_cast<uint16_t>(port)))) return -1;
    net::SetSlotAddress(slot, 0, static_cast<uint16_t>(port));
  }
  if (!Step(slot, platform::SetBroadcast(s)) || !Step(slot, platform::SetSocketBlocking(s, false))) {
    return -1;
  }
  return slot;
}

int32_t SocketSend(int32_t slot, const StrValue& text) {
  // A UDP slot has no peer of its own, so it must send through SocketSendTo.
  if (net::SlotIsUdp(slot)) {
    net::SetNetError(platform::kSockNeedsTarget);
    return -1;
  }
  return static_cast<int32_t>(net::SendAll(slot, text.Text(), text.Length(), net::SendTimeoutMs()));
}

int32_t SocketSendTo(int32_t slot, const StrValue& text, int32_t ip, int32_t port) {
  // On a TCP slot, ip and port are ignored.
  if (!net::SlotIsUdp(slot)) return SocketSend(slot, text);
  if (ip == 0 && port == 0) {
    net::SetNetError(platform::kSockNeedsTarget);
    return -1;
  }
  if (!ValidPort(port)) return -1;
  const platform::SocketHandle s = net::SlotSocket(slot);
  // A would-block waits for room up to the send timeout and then tries again. Any other outcome,
  // sent or failed, is returned as it is.
  for (;;) {
    const int64_t n = platform::SendDatagram(s, text.Text(), text.Length(), static_cast<uint32_t>(ip),
                                             static_cast<uint16_t>(port));
    net::KeepPlatformError();
    if (n >= 0 || NetError() != platform::kSockWouldBlock) return static_cast<int32_t>(n);
    if (!platform::WaitSocket(s, true, net::SendTimeoutMs())) {
      net::KeepPlatformError();
      return -1;
    }
  }
}

int32_t SocketReceive(int32_t slot, StrValue& text, int32_t max_length) {
  char* buffer = text.WritableBuffer(max_length > 0 ? static_cast<size_t>(max_length) : 0);
  int64_t n = -1;
  if (max_length > 0) {
    n = net::Receive(slot, buffer, static_cast<size_t>(max_length), false, 0);
  } else {
    net::SetNetError(platform::kSockInvalidArgument);
  }
  // Every result below 1 (0, -1, -2) ends the text at 0, so it reads as empty. For example, 5
  // bytes received put the end at buffer[5], and SyncLength then gives a length of 5.
  buffer[n > 0 ? n : 0] = 0;
  text.SyncLength();
  return static_cast<int32_t>(n);
}

bool SocketClose(int32_t slot) { return net::CloseSlot(slot); }

bool SocketSetBlocking(int32_t slot, bool on) {
  // A free or out-of-range slot passes kNoSocket, and the platform's error for that is kept.
  const bool ok = platform::SetSocketBlocking(net::SlotSocket(slot), on);
  net::KeepPlatformError();
  return ok;
}

int32_t SocketRemoteIp(int32_t slot) { return static_cast<int32_t>(net::SlotIp(slot)); }

int32_t SocketRemotePort(int32_t slot) { return net::SlotPort(slot); }

StrValue NetErrorText() {
  const int32_t number = NetError();
  std::string text;
  if (number == net::kNotStarted) {
    text = "Networking has not been started";
  } else if (net::IsSecureError(number)) {
    text = net::SecureErrorText(number);
  } else {
    text = platform::SocketErrorText(number);
  }
  // A number with no known text gives an empty string rather than a bare number.
  if (text.empty()) return StrValue();
  char head[16];
  // The number leads the text, for example "10060 " before the platform's message.
  std::snprintf(head, sizeof head, "%d ", static_cast<int>(number));
  return StrValue((head + text).c_str());
}

}  // namespace qbx
