// Names and addresses: resolving host names (the empty name is this
// machine), dotted text, and the list of this machine's addresses.
#include <cstdio>
#include <string>

#include "net/net.h"
#include "net/socket_slots.h"

namespace qbx {
namespace {

constexpr uint32_t kLoopback = 0x7F000001;

std::string Dotted(uint32_t ip) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF,
                ip & 0xFF);
  return text;
}

// This machine's addresses, each followed by the separator, the loopback
// address moved to the end; adding stops before the text would grow past
// limit characters.
std::string LocalAddressText(char separator, size_t limit) {
  std::string text;
  bool loopback = false;
  auto add = [&](uint32_t ip) {
    const std::string entry = Dotted(ip) + separator;
    if (text.size() + entry.size() > limit) return false;
    text += entry;
    return true;
  };
  for (uint32_t ip : platform::LocalIpv4Addresses()) {
    if (ip == kLoopback) {
      loopback = true;
    } else if (!add(ip)) {
      return text;
    }
  }
  if (loopback) add(kLoopback);
  return text;
}

}  // namespace

namespace net {

bool ResolveName(const char* name, uint32_t* ip) {
  if (name && *name) {
    const bool found = platform::ResolveHost(name, ip);
    KeepPlatformError();
    return found;
  }
  // This machine: its first address, else the loopback address.
  const std::string list = LocalAddressText('\n', 1023);
  const std::string first = list.substr(0, list.find('\n'));
  for (const char* candidate : {first.c_str(), "127.0.0.1", "localhost.local"}) {
    if (!*candidate) continue;
    const bool found = platform::ResolveHost(candidate, ip);
    KeepPlatformError();
    if (found) return true;
  }
  return false;
}

}  // namespace net

int32_t HostToIp(const char* name) {
  uint32_t ip = 0;
  if (!net::RequireStart() || !net::ResolveName(name, &ip)) return -1;
  return static_cast<int32_t>(ip);
}

StrValue IpToText(int32_t ip) { return StrValue(Dotted(static_cast<uint32_t>(ip)).c_str()); }

StrValue LocalIpList() {
  NetStart();
  std::string list = LocalAddressText('|', 2047);
  if (!list.empty()) list.pop_back();
  NetShutdown();
  return StrValue(list.c_str());
}

}  // namespace qbx
