// The socket slot table, the start count and the network error (see
// socket_slots.h), with NetStart, NetShutdown and NetError.
#include "net/socket_slots.h"

#include <array>
#include <atomic>
#include <mutex>

#include "net/net.h"

namespace qbx {
namespace net {
namespace {

using platform::kNoSocket;
using platform::SocketHandle;

// A slot being filled: taken, but no socket in it yet.
constexpr SocketHandle kClaimed = -2;

struct Slot {
  // The handle is atomic so SlotSocket can read it without g_table_lock: kNoSocket means free,
  // kClaimed taken, any value from 0 up an open socket.
  std::atomic<SocketHandle> socket{kNoSocket};
  uint32_t ip = 0;
  uint16_t port = 0;
  bool udp = false;
};

std::array<Slot, kSocketSlotCount> g_slots;
std::mutex g_table_lock;  // taking and freeing slots, the start count
int g_starts = 0;
// The error seen by every thread that has not called KeepOwnNetError.
std::atomic<int32_t> g_error{0};
std::atomic<int> g_send_timeout_ms{kMaxWaitMs};
// A thread that keeps its own network error (the session thread).
thread_local bool t_own_error = false;
// Used in place of g_error only on threads where t_own_error is set.
thread_local int32_t t_error = 0;

bool InTable(int32_t slot) { return slot >= 0 && slot < kSocketSlotCount; }

// Takes the first free slot for the caller, or -1 with error 8.
int32_t ClaimSlot() {
  // Under the lock two threads cannot claim the same free slot; kClaimed reserves it, so the
  // socket itself is made outside the lock.
  std::lock_guard<std::mutex> lock(g_table_lock);
  for (int32_t i = 0; i < kSocketSlotCount; ++i) {
    if (g_slots[i].socket.load() == kNoSocket) {
      g_slots[i].socket.store(kClaimed);
      return i;
    }
  }
  SetNetError(kTableFull);
  return -1;
}

void FillSlot(int32_t slot, SocketHandle socket, bool udp, uint32_t ip, uint16_t port) {
  Slot& s = g_slots[slot];
  s.ip = ip;
  s.port = port;
  s.udp = udp;
  // The handle is stored after the address, so a thread that loads a non-negative handle also sees
  // the address written before it.
  s.socket.store(socket);
}

void FreeSlot(int32_t slot) {
  Slot& s = g_slots[slot];
  s.ip = 0;
  s.port = 0;
  s.udp = false;
  s.socket.store(kNoSocket);
}

// Closes without changing the network error: for sockets given up after a
// failure whose reason the caller keeps.
void Discard(int32_t slot) {
  // CloseSlot records the close's own result; restoring the earlier number keeps the failure's
  // reason for the caller.
  const int32_t error = NetError();
  CloseSlot(slot);
  SetNetError(error);
}

void CloseAllSlots() {
  for (int32_t i = 0; i < kSocketSlotCount; ++i) {
    // Skips free and claimed slots alike, as their handles are negative.
    if (g_slots[i].socket.load() >= 0) CloseSlot(i);
  }
}

bool Started() {
  std::lock_guard<std::mutex> lock(g_table_lock);
  return g_starts > 0;
}

}  // namespace

int WaitMs(int32_t timeout_ms) {
  // 0, negative values and values above kMaxWaitMs all become kMaxWaitMs; a value inside the range
  // stays as it is.
  return timeout_ms <= 0 || timeout_ms > kMaxWaitMs ? kMaxWaitMs : timeout_ms;
}

void SetNetError(int32_t number) {
  if (t_own_error) {
    t_error = number;
  } else {
    g_error.store(number, std::memory_order_relaxed);
  }
}

void KeepOwnNetError() { t_own_error = true; }

void KeepPlatformError() { SetNetError(platform::SocketError()); }

bool RequireStart() {
  if (Started()) return true;
  SetNetError(kNotStarted);
  return false;
}

// Out-of-range, free and claimed slots all give kNoSocket, so the accessors below treat them
// alike.
SocketHandle SlotSocket(int32_t slot) {
  if (!InTable(slot)) return kNoSocket;
  const SocketHandle socket = g_slots[slot].socket.load();
  return socket >= 0 ? socket : kNoSocket;
}

bool SlotIsUdp(int32_t slot) { return SlotSocket(slot) != kNoSocket && g_slots[slot].udp; }

void SetSlotAddress(int32_t slot, uint32_t ip, uint16_t port) {
  if (SlotSocket(slot) == kNoSocket) return;
  g_slots[slot].ip = ip;
  g_slots[slot].port = port;
}

uint32_t SlotIp(int32_t slot) { return SlotSocket(slot) == kNoSocket ? 0 : g_slots[slot].ip; }

uint16_t SlotPort(int32_t slot) { return SlotSocket(slot) == kNoSocket ? 0 : g_slots[slot].port; }

int32_t OpenSlot(bool udp) {
  // The error from OpenSocket is recorded even on success; on failure the claimed slot goes back
  // to the table.
  if (!RequireStart()) return -1;
  const int32_t slot = ClaimSlot();
  if (slot < 0) return -1;
  const SocketHandle socket = platform::OpenSocket(udp);
  KeepPlatformError();
  if (socket == kNoSocket) {
    FreeSlot(slot);
    return -1;
  }
  FillSlot(slot, socket, udp, 0, 0);
  return slot;
}

int32_t AcceptInto(SocketHandle listener) {
  const int32_t slot = ClaimSlot();
  if (slot < 0) return -1;
  uint32_t ip = 0;
  uint16_t port = 0;
  // The peer's address is written into the slot with the socket.
  const SocketHandle socket = platform::AcceptSocket(listener, &ip, &port);
  KeepPlatformError();
  if (socket == kNoSocket) {
    FreeSlot(slot);
    return -1;
  }
  FillSlot(slot, socket, false, ip, port);
  return slot;
}

bool CloseSlot(int32_t slot) {
  const SocketHandle socket = SlotSocket(slot);
  if (socket != kNoSocket) {
    // Linger is turned off and the socket shut down before it is closed.
    platform::SetLingerOff(socket);
    platform::ShutdownSocket(socket);
  }
  const bool closed = platform::CloseSocket(socket);
  KeepPlatformError();
  if (socket != kNoSocket) FreeSlot(slot);
  return closed;
}

int32_t ConnectSlot(uint32_t ip, uint16_t port, int wait_ms) {
  const int32_t slot = OpenSlot(false);
  if (slot < 0) return -1;
  SetSlotAddress(slot, ip, port);
  const SocketHandle socket = SlotSocket(slot);
  // Non-blocking, so the connect can be bounded by wait_ms instead of the system's own timeout.
  if (!platform::SetSocketBlocking(socket, false)) {
    KeepPlatformError();
    Discard(slot);
    return -1;
  }
  if (platform::StartConnect(socket, ip, port)) {
    // A connect that completes at once clears the error to 0.
    SetNetError(0);
    return slot;
  }
  KeepPlatformError();
  // Would-block and in-progress mean the connect is under way; any other error ends it here.
  if (NetError() != platform::kSockWouldBlock && NetError() != platform::kSockInProgress) {
    Discard(slot);
    return -1;
  }
  const platform::ConnectWait wait = platform::WaitForConnect(socket, wait_ms);
  KeepPlatformError();
  if (wait == platform::ConnectWait::kConnected) return slot;
  // A timeout is reported as the in-progress error, so the caller can tell it from a refused
  // connect.
  if (wait == platform::ConnectWait::kTimedOut) SetNetError(platform::kSockInProgress);
  Discard(slot);
  return -1;
}

// Returns size once everything went, or -1 on a send error or after waiting longer than stall_ms
// for room.
int64_t SendAll(int32_t slot, const char* data, size_t size, int stall_ms) {
  const SocketHandle socket = SlotSocket(slot);
  size_t done = 0;
  while (done < size) {
    const int64_t n = platform::SendStream(socket, data + done, size - done);
    KeepPlatformError();
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && NetError() != platform::kSockWouldBlock) return -1;
    // A full send buffer: wait for room instead of spinning, but not for
    // ever on a peer that takes nothing.
    if (!platform::WaitSocket(socket, true, stall_ms)) {
      KeepPlatformError();
      return -1;
    }
  }
  return static_cast<int64_t>(done);
}

int64_t SendSome(int32_t slot, const char* data, size_t size) {
  const int64_t n = platform::SendStream(SlotSocket(slot), data, size);
  KeepPlatformError();
  if (n >= 0) return n;
  // Would-block becomes 0, so SessionLink::Flush reads a full buffer as nothing sent now rather
  // than a failure.
  return NetError() == platform::kSockWouldBlock ? 0 : -1;
}

int64_t Receive(int32_t slot, char* buffer, size_t size, bool fill, int stall_ms) {
  const SocketHandle socket = SlotSocket(slot);
  if (SlotIsUdp(slot)) {
    uint32_t ip = 0;
    uint16_t port = 0;
    // Each datagram sets the slot's address to its sender; the address is cleared first so a stale
    // one does not remain.
    SetSlotAddress(slot, 0, 0);
    const int64_t n = platform::ReceiveDatagram(socket, buffer, size, &ip, &port);
    KeepPlatformError();
    SetSlotAddress(slot, ip, port);
    if (n >= 0) return n;
    // On a datagram socket a reset reads as 0, an end, like a stream.
    if (NetError() == platform::kSockReset) return 0;
    return NetError() == platform::kSockWouldBlock ? -2 : -1;
  }
  size_t got = 0;
  for (;;) {
    const int64_t n = platform::ReceiveStream(socket, buffer + got, size - got);
    KeepPlatformError();
    if (n > 0) {
      got += static_cast<size_t>(n);
      // With fill false the first bytes return at once; with fill true it goes on until size bytes
      // came. Example: size 8 and 3 bytes arrive; false returns 3, true waits for 5 more.
      if (!fill || got == size) return static_cast<int64_t>(got);
      continue;
    }
    if (n == 0 || NetError() == platform::kSockReset) return 0;
    if (NetError() != platform::kSockWouldBlock) return -1;
    // -2 only when nothing came at all; once some bytes have come with fill set, it waits up to
    // stall_ms for the rest.
    if (got == 0) return -2;
    if (!platform::WaitSocket(socket, false, stall_ms)) {
      KeepPlatformError();
      return -1;
    }
  }
}

int SendTimeoutMs() { return g_send_timeout_ms.load(); }

}  // namespace net

bool NetStart() {
  std::lock_guard<std::mutex> lock(net::g_table_lock);
  // The platform is prepared only by the first start; later starts only count.
  if (net::g_starts == 0) platform::PrepareSockets(kSocketSlotCount);
  ++net::g_starts;
  return true;
}

void NetShutdown() {
  {
    std::lock_guard<std::mutex> lock(net::g_table_lock);
    // The count never drops below zero, and only the last shutdown closes the slots, outside the
    // lock.
    if (net::g_starts == 0 || --net::g_starts > 0) return;
  }
  net::CloseAllSlots();
}

void NetShutdownAll() {
  {
    std::lock_guard<std::mutex> lock(net::g_table_lock);
    // Every start is dropped at once, however many were counted.
    net::g_starts = 0;
  }
  net::CloseAllSlots();
}

int32_t NetError() { return net::t_own_error ? net::t_error : net::g_error.load(std::memory_order_relaxed); }

// Goes through WaitMs, so 0 or a negative value sets the longest wait.
void SetSocketSendTimeout(int32_t timeout_ms) { net::g_send_timeout_ms.store(net::WaitMs(timeout_ms)); }

}  // namespace qbx
