// POSIX backend of the socket part of the platform layer: IPv4 TCP and UDP
// sockets, waits with poll (never select, which cannot take descriptors
// above 1023), name lookups with getaddrinfo and the local addresses with
// getifaddrs. errno values are turned into the socket error numbers that
// programs compare against (see platform.h).
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace qbx::platform {
namespace {

// Last socket error number of the calling thread, 0 after a success; each thread keeps its own,
// and SocketError reads it back.
thread_local int32_t t_error = 0;

// One row of the errno table: a system errno value and the socket error number it becomes.
struct ErrnoNumber {
  int error;
  int32_t number;
};

// errno to socket error number. Where several errno values meet one number
// the first listed gives the number its text.
constexpr ErrnoNumber kErrnoNumbers[] = {
    {EINTR, 10004},           {EBADF, kSockNotSocket},   {EACCES, 10013},
    {EPERM, 10013},           {EFAULT, 10014},           {EINVAL, kSockInvalidArgument},
    {EMFILE, 10024},          {ENFILE, 10024},           {EAGAIN, kSockWouldBlock},
    {EINPROGRESS, kSockInProgress},                      {EALREADY, 10037},
    {ENOTSOCK, kSockNotSocket},                          {EDESTADDRREQ, kSockNeedsTarget},
    {EMSGSIZE, kSockTooLong}, {EPROTOTYPE, 10041},       {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044},  {EOPNOTSUPP, 10045},
    {EPFNOSUPPORT, 10046},    {EAFNOSUPPORT, 10047},     {EADDRINUSE, 10048},
    {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},         {ENETUNREACH, 10051},
    {ENETRESET, 10052},       {ECONNABORTED, 10053},     {ECONNRESET, kSockReset},
    {ENOBUFS, 10055},         {ENOMEM, 10055},           {EISCONN, 10056},
    {ENOTCONN, 10057},        {ESHUTDOWN, 10058},        {EPIPE, 10058},
    {ETOOMANYREFS, 10059},    {ETIMEDOUT, kSockTimedOut}, {ECONNREFUSED, kSockRefused},
    {ELOOP, 10062},           {ENAMETOOLONG, 10063},     {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},    {ENOTEMPTY, 10066},        {EUSERS, 10068},
    {EDQUOT, 10069},          {ESTALE, 10070},           {EREMOTE, 10071},
};

// Name lookup failures have numbers of their own.
struct LookupNumber {
  // One row of the lookup table: a getaddrinfo code and the socket error number ResolveHost stores
  // for it.
  int code;
  int32_t number;
};
// ResolveHost uses these numbers as they stand, without SocketErrorOf; SocketErrorText checks them
// before the errno table and gives them gai_strerror's text.
constexpr LookupNumber kLookupNumbers[] = {
    {EAI_NONAME, kSockHostNotFound}, {EAI_AGAIN, 11002}, {EAI_FAIL, 11003},
    {EAI_NODATA, 11004},             {EAI_ADDRFAMILY, 11004},
};

// Clears the thread's error and returns 0, so a call can end with "return Succeed(), value".
int32_t Succeed() { return t_error = 0; }

// The default argument reads errno at the moment Fail is called, so no other system call may run
// between the failing call and Fail. Callers with a reason of their own, such as a timeout, pass
// that errno instead.
template <typename T>
T Fail(T result, int error = errno) {
  t_error = SocketErrorOf(error);
  return result;
}

// For calls that return 0 on success and -1 with errno set on failure.
bool Check(int result) { return result == 0 ? (Succeed(), true) : Fail(false); }

// ip and port arrive in host byte order and are stored in network order; the rest of the structure
// stays zeroed.
sockaddr_in Address(uint32_t ip, uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(ip);
  address.sin_port = htons(port);
  return address;
}

// Either output pointer may be null, and that part is then skipped.
void ReadAddress(const sockaddr_in& address, uint32_t* ip, uint16_t* port) {
  if (ip) *ip = ntohl(address.sin_addr.s_addr);
  if (port) *port = ntohs(address.sin_port);
}

bool SetOption(SocketHandle socket, int level, int name, const void* value, socklen_t size) {
  return Check(setsockopt(socket, level, name, value, size));
}

// Turns on a boolean SOL_SOCKET option with the int value 1.
bool SetFlag(SocketHandle socket, int name) {
  const int on = 1;
  return SetOption(socket, SOL_SOCKET, name, &on, sizeof on);
}

// poll for one event, restarted after a signal with what is left of the time.
int PollFor(SocketHandle socket, short events, int timeout_ms, short* revents) {
  using Clock = std::chrono::steady_clock;
  // The deadline is fixed once, so restarts after signals do not stretch the wait. With 500 ms and
  // a signal after 200 ms, poll is called again with about 300 ms. A zero or negative timeout
  // polls once without waiting.
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    pollfd entry{socket, events, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    const int n = poll(&entry, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
    // On any other failure n is -1 and errno is still poll's, for the caller's Fail.
    if (n < 0 && errno == EINTR) continue;
    *revents = entry.revents;
    return n;
  }
}

}  // namespace

int32_t SocketError() { return t_error; }

// EWOULDBLOCK is checked before the table so it maps to kSockWouldBlock even where it differs from
// EAGAIN. An errno that is not in the table comes back unchanged.
int32_t SocketErrorOf(int error) {
  if (error == 0) return 0;
  if (error == EWOULDBLOCK) return kSockWouldBlock;
  for (const ErrnoNumber& entry : kErrnoNumbers) {
    if (entry.error == error) return entry.number;
  }
  return error;
}

// Lookups run in this order: 0, the full-table number, lookup codes, then the errno table, where
// the first matching row gives the text. So 10013 reads as EACCES, not EPERM.
std::string SocketErrorText(int32_t number) {
  if (number == 0) return std::strerror(0);
  // A full socket table: the system's words for running out of resources.
  if (number == 8) return std::strerror(ENOMEM);
  for (const LookupNumber& entry : kLookupNumbers) {
    if (entry.number == number) return gai_strerror(entry.code);
  }
  for (const ErrnoNumber& entry : kErrnoNumbers) {
    if (entry.number == number) return std::strerror(entry.error);
  }
  // Negative numbers, and numbers of 10000 and up that no table holds, have no text.
  if (number < 0 || number >= 10000) return {};
  // Other system errors keep their errno value; numbers the system does not
  // know read "Unknown error N" there, which is no text.
  const std::string text = std::strerror(number);
  // rfind with position 0 tests whether the text starts with that prefix.
  return text.rfind("Unknown error", 0) == 0 ? std::string() : text;
}

// Raises only the soft descriptor limit, and never lowers it. For 1000 sockets the wanted limit is
// 1256: a soft limit of 1024 with a hard limit of 4096 becomes 1256, while a hard limit of 1100
// caps it at 1100.
void PrepareSockets(int sockets) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  // Room for the table and for the files, pipes and libraries beside it.
  const rlim_t wanted = static_cast<rlim_t>(sockets) + 256;
  if (limit.rlim_cur >= wanted) return;
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max > wanted ? wanted : limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

SocketHandle OpenSocket(bool udp) {
  // SOCK_CLOEXEC keeps the descriptor out of programs started through exec.
  const int fd = socket(AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
  return fd < 0 ? Fail(kNoSocket) : (Succeed(), fd);
}

bool SetSocketBlocking(SocketHandle socket, bool blocking) {
  // The current status flags are read first so that only O_NONBLOCK changes.
  const int flags = fcntl(socket, F_GETFL);
  if (flags < 0) return Fail(false);
  return Check(fcntl(socket, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK));
}

bool SetReuseAddress(SocketHandle socket) { return SetFlag(socket, SO_REUSEADDR); }

bool SetBroadcast(SocketHandle socket) { return SetFlag(socket, SO_BROADCAST); }

// l_onoff 0 turns lingering off, so close returns at once.
bool SetLingerOff(SocketHandle socket) {
  const linger off{0, 0};
  return SetOption(socket, SOL_SOCKET, SO_LINGER, &off, sizeof off);
}

bool BindSocket(SocketHandle socket, uint32_t ip, uint16_t port) {
  const sockaddr_in address = Address(ip, port);
  return Check(bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address));
}

bool SocketLocalAddress(SocketHandle socket, uint32_t* ip, uint16_t* port) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) return Fail(false);
  ReadAddress(address, ip, port);
  return Succeed(), true;
}

bool ListenSocket(SocketHandle socket, int backlog) { return Check(listen(socket, backlog)); }

// Restarts after signals. The address is read only for a socket that was accepted.
SocketHandle AcceptSocket(SocketHandle listener, uint32_t* ip, uint16_t* port) {
  const int flags = fcntl(listener, F_GETFL);
  if (flags < 0) return Fail(kNoSocket);
  // An accepted socket does not inherit the listener's mode on Linux.
  const int mode = (flags & O_NONBLOCK) ? SOCK_NONBLOCK : 0;
  sockaddr_in address{};
  for (;;) {
    // accept4 overwrites size with the address's real length, so it is set again before each try.
    socklen_t size = sizeof address;
    const int fd = accept4(listener, reinterpret_cast<sockaddr*>(&address), &size, mode | SOCK_CLOEXEC);
    if (fd >= 0) {
      ReadAddress(address, ip, port);
      return Succeed(), fd;
    }
    if (errno != EINTR) return Fail(kNoSocket);
  }
}

bool StartConnect(SocketHandle socket, uint32_t ip, uint16_t port) {
  const sockaddr_in address = Address(ip, port);
  return Check(connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address));
}

// Meant for a non-blocking socket whose StartConnect failed with kSockInProgress.
ConnectWait WaitForConnect(SocketHandle socket, int timeout_ms) {
  short revents = 0;
  const int n = PollFor(socket, POLLOUT, timeout_ms, &revents);
  if (n < 0) return Fail(ConnectWait::kFailed);
  // A timeout leaves kSockInProgress as the error, since the connect may still finish.
  if (n == 0) return Fail(ConnectWait::kTimedOut, EINPROGRESS);
  // Writable alone does not mean connected here: a refused connect is
  // writable too, with the reason kept on the socket.
  int error = 0;
  socklen_t size = sizeof error;
  if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return Fail(ConnectWait::kFailed);
  // The socket's own error, such as ECONNREFUSED, becomes the thread's error, here kSockRefused.
  if (error != 0) return Fail(ConnectWait::kFailed, error);
  return Succeed(), ConnectWait::kConnected;
}

// A timeout becomes kSockTimedOut and a closed or invalid descriptor becomes kSockNotSocket.
// Hang-up and error events still count as ready, so the next send or receive reports the cause.
bool WaitSocket(SocketHandle socket, bool for_writing, int timeout_ms) {
  short revents = 0;
  const int n = PollFor(socket, for_writing ? POLLOUT : POLLIN, timeout_ms, &revents);
  if (n < 0) return Fail(false);
  if (n == 0) return Fail(false, ETIMEDOUT);
  if (revents & POLLNVAL) return Fail(false, EBADF);
  return Succeed(), true;
}

// Returns how many watched sockets are ready, 0 on timeout, or -1. It uses the same fixed deadline
// as PollFor. A watch for writing waits for readable or writable.
int WaitSockets(const SocketWatch* watches, size_t count, int timeout_ms) {
  std::vector<pollfd> entries(count);
  for (size_t i = 0; i < count; ++i) {
    entries[i] = {watches[i].socket, static_cast<short>(watches[i].for_writing ? POLLIN | POLLOUT : POLLIN), 0};
  }
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    const int n = poll(entries.data(), entries.size(), left.count() > 0 ? static_cast<int>(left.count()) : 0);
    if (n >= 0) return Succeed(), n;
    if (errno != EINTR) return Fail(-1);
  }
}

// Returns the bytes taken, which may be fewer than size; the rest is left to the caller.
// MSG_NOSIGNAL turns writing to a closed peer into EPIPE instead of a signal.
int64_t SendStream(SocketHandle socket, const void* data, size_t size) {
  for (;;) {
    const ssize_t n = send(socket, data, size, MSG_NOSIGNAL);
    if (n >= 0) return Succeed(), n;
    if (errno != EINTR) return Fail(int64_t{-1});
  }
}

int64_t SendDatagram(SocketHandle socket, const void* data, size_t size, uint32_t ip, uint16_t port) {
  const sockaddr_in address = Address(ip, port);
  for (;;) {
    const ssize_t n = sendto(socket, data, size, MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (n >= 0) return Succeed(), n;
    if (errno != EINTR) return Fail(int64_t{-1});
  }
}

// 0 means the peer closed its end; -1 with kSockWouldBlock means a non-blocking socket has nothing
// yet.
int64_t ReceiveStream(SocketHandle socket, void* buffer, size_t size) {
  for (;;) {
    const ssize_t n = recv(socket, buffer, size, 0);
    if (n >= 0) return Succeed(), n;
    if (errno != EINTR) return Fail(int64_t{-1});
  }
}

int64_t ReceiveDatagram(SocketHandle socket, void* buffer, size_t size, uint32_t* ip, uint16_t* port) {
  sockaddr_in address{};
  for (;;) {
    socklen_t address_size = sizeof address;
    // MSG_TRUNC reports the datagram's whole length, so one that did not fit
    // is known and refused rather than handed out cut short.
    const ssize_t n = recvfrom(socket, buffer, size, MSG_TRUNC,
                               reinterpret_cast<sockaddr*>(&address), &address_size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(int64_t{-1});
    ReadAddress(address, ip, port);
    // The sender's address is already stored, so even a refused datagram has a known source. A
    // 600-byte datagram into a 512-byte buffer gives -1 with kSockTooLong.
    if (static_cast<size_t>(n) > size) return Fail(int64_t{-1}, EMSGSIZE);
    return Succeed(), n;
  }
}

bool ShutdownSocket(SocketHandle socket) { return Check(shutdown(socket, SHUT_RDWR)); }

bool CloseSocket(SocketHandle socket) {
  // Linux releases the descriptor even when close is interrupted.
  if (close(socket) == 0 || errno == EINTR) return Succeed(), true;
  // No retry is made after EINTR, because the descriptor number may already belong to a new file.
  return Fail(false);
}

// Only the first IPv4 result is used. SOCK_STREAM in the hints keeps each address from appearing
// once per socket type.
bool ResolveHost(const char* name, uint32_t* ip) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int code = getaddrinfo(name ? name : "", nullptr, &hints, &found);
  if (code != 0) {
    // EAI_SYSTEM means the reason is in errno.
    if (code == EAI_SYSTEM) return Fail(false);
    if (code == EAI_MEMORY) return Fail(false, ENOMEM);
    for (const LookupNumber& entry : kLookupNumbers) {
      if (entry.code == code) {
        t_error = entry.number;
        return false;
      }
    }
    // Any other lookup code counts as an invalid argument.
    return Fail(false, EINVAL);
  }
  ReadAddress(*reinterpret_cast<const sockaddr_in*>(found->ai_addr), ip, nullptr);
  freeaddrinfo(found);
  return Succeed(), true;
}

// Addresses come back in host order, including loopback when it is up. A failure returns an empty
// list with the error set.
std::vector<uint32_t> LocalIpv4Addresses() {
  std::vector<uint32_t> addresses;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return Fail(addresses);
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // Entries without an address, and those of other families, are skipped.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    if (!(entry->ifa_flags & IFF_UP)) continue;
    uint32_t ip = 0;
    ReadAddress(*reinterpret_cast<const sockaddr_in*>(entry->ifa_addr), &ip, nullptr);
    addresses.push_back(ip);
  }
  freeifaddrs(list);
  Succeed();
  return addresses;
}

}  // namespace qbx::platform
