// The socket slot table and the network error, shared by the socket
// commands, the web requests and the message session.
//
// A slot holds a platform socket (kNoSocket while free), its stored IPv4
// address and whether it is UDP. Slots are taken under a lock, so the
// session thread may open its own; each slot is then used by the thread
// that opened it. Depends on the platform layer's sockets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace qbx::net {

// The error of a full slot table.
inline constexpr int32_t kTableFull = 8;
// The error of a socket call made before NetStart.
inline constexpr int32_t kNotStarted = 10093;
// The longest connect wait, and what a timeout of 0 or less means.
inline constexpr int kMaxWaitMs = 30000;

// A timeout as the commands take it: 0 or less, or above 30000, is 30000.
int WaitMs(int32_t timeout_ms);

void SetNetError(int32_t number);
// From now on this thread keeps a network error of its own, which NetError
// reads on this thread: the session thread's would-blocks must not
// overwrite what the program's own last call left there.
void KeepOwnNetError();
// The platform's outcome of the last socket call on this thread.
void KeepPlatformError();
// True while networking is started; otherwise false with error 10093.
bool RequireStart();

// The slot's socket, or kNoSocket for a free slot or a number outside the
// table.
platform::SocketHandle SlotSocket(int32_t slot);
bool SlotIsUdp(int32_t slot);
void SetSlotAddress(int32_t slot, uint32_t ip, uint16_t port);
uint32_t SlotIp(int32_t slot);
uint16_t SlotPort(int32_t slot);

// Opens a socket (blocking) in the first free slot; -1 with network error
// 10093 before NetStart, 8 when all slots are taken, or the platform's.
int32_t OpenSlot(bool udp);
// Accepts the next connection of a listener into the first free slot, which
// stores the peer's address. With no free slot the connection stays waiting.
int32_t AcceptInto(platform::SocketHandle listener);
// Linger off, both directions shut down, closed; the slot is free after.
bool CloseSlot(int32_t slot);

// Resolves a name with this machine for "" ; false with the lookup's error.
bool ResolveName(const char* name, uint32_t* ip);

// Connects a new slot to ip and port, waiting up to wait_ms; -1 with 10036
// when the time passed, or with the reason.
int32_t ConnectSlot(uint32_t ip, uint16_t port, int wait_ms);

// Sends all size bytes on a TCP slot. A full send buffer waits up to
// stall_ms for room; no room in that time fails with 10060. Returns size,
// or -1.
int64_t SendAll(int32_t slot, const char* data, size_t size, int stall_ms);

// Sends what the socket takes now of size bytes: the bytes taken (0 when
// its send buffer is full), or -1 on an error.
int64_t SendSome(int32_t slot, const char* data, size_t size);

// One receive of up to size bytes: the bytes received, 0 when the peer
// closed or reset, -2 when nothing waits, -1 on another error. With fill,
// receives until size bytes came: -2 only when nothing waited at first;
// after the first byte it waits for the rest up to stall_ms (10060 after).
int64_t Receive(int32_t slot, char* buffer, size_t size, bool fill, int stall_ms);

// The send timeout that SocketSend uses (SetSocketSendTimeout).
int SendTimeoutMs();

}  // namespace qbx::net
