// Web requests (see net.h): one blocking GET into a file, a string or both.
// A plain request is our own HTTP/1.0 exchange over a socket slot; a host
// that begins with "https://" goes through web_secure.cpp instead. Either
// way the body reaches a BodySink, and the network error of the transfer
// survives the NetShutdown that ends it.
#include <cstring>
#include <string>
#include <vector>

#include "core/debug_out.h"
#include "core/status.h"
#include "files/memory_file.h"
#include "files/path_text.h"
#include "net/net.h"
#include "net/socket_slots.h"
#include "net/web_body.h"
#include "net/web_secure.h"

namespace qbx {
namespace {

constexpr char kPlainScheme[] = "http://";
constexpr char kSecureScheme[] = "https://";
constexpr uint16_t kPlainPort = 80;
constexpr uint16_t kSecurePort = 443;

// Bytes asked of each receive.
constexpr size_t kChunk = 64 * 1024;

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

struct Target {
  std::string host;
  uint16_t port = 0;
  bool secure = false;
};

// The host without its scheme, and the port (0 is the scheme's own).
bool ParseTarget(const char* host, int32_t port, Target* target) {
  if (port < 0 || port > 0xFFFF) {
    net::SetNetError(platform::kSockInvalidArgument);
    return false;
  }
  host = host ? host : "";
  target->secure = StartsWith(host, kSecureScheme);
  if (target->secure) {
    host += std::strlen(kSecureScheme);
  } else if (StartsWith(host, kPlainScheme)) {
    host += std::strlen(kPlainScheme);
  }
  target->host = host;
  target->port = port != 0 ? static_cast<uint16_t>(port) : target->secure ? kSecurePort : kPlainPort;
  // The host becomes part of a URL: a port, user or path hidden in it
  // would send the request somewhere else than the program asked.
  if (target->secure && target->host.find_first_of("/\\:@?#[] \t\r\n") != std::string::npos) {
    net::SetNetError(platform::kSockInvalidArgument);
    return false;
  }
  return true;
}

// Chunks until the server closes, the text target is full or the server
// stays silent for wait_ms. A chunk that carried header bytes never ends
// the transfer early.
bool ReceiveBody(int32_t slot, int wait_ms, net::BodySink* sink, net::WebFailure* failure) {
  std::vector<char> buffer(kChunk);
  net::HeaderSkip header;
  for (;;) {
    const int64_t n = net::Receive(slot, buffer.data(), buffer.size(), false, 0);
    if (n == -2) {
      if (!platform::WaitSocket(net::SlotSocket(slot), false, wait_ms)) {
        net::KeepPlatformError();
        return false;
      }
      continue;
    }
    // A reset is no end of the body: what came may be cut short.
    if (n == 0) return NetError() != platform::kSockReset;
    if (n < 0) return false;
    const bool header_chunk = !header.Done();
    const size_t body = header.Skip(buffer.data(), static_cast<size_t>(n));
    if (!sink->Take(buffer.data() + body, static_cast<size_t>(n) - body)) {
      failure->file = true;
      failure->detail = sink->WriteFailure();
      return false;
    }
    if (!header_chunk && sink->Full()) return true;
  }
}

bool PlainTransfer(const Target& target, const char* path, int wait_ms, net::BodySink* sink,
                   net::WebFailure* failure) {
  uint32_t ip = 0;
  if (!net::ResolveName(target.host.c_str(), &ip)) return false;
  const int32_t slot = net::ConnectSlot(ip, target.port, wait_ms);
  if (slot < 0) return false;
  const std::string request = std::string("GET ") + path + " HTTP/1.0\r\nHost:" + target.host +
                              "\r\nAccept: */*\r\nUser-Agent: Quorbix\r\n\r\n";
  const bool ok = net::SendAll(slot, request.data(), request.size(), wait_ms) > 0 &&
                  ReceiveBody(slot, wait_ms, sink, failure);
  const int32_t error = NetError();
  net::CloseSlot(slot);
  net::SetNetError(error);
  return ok;
}

bool Transfer(const char* command, const char* host, const char* path, int32_t port,
              int32_t timeout_ms, net::BodySink* sink, net::WebFailure* failure) {
  path = path ? path : "";
  NetStart();
  Target target;
  const int wait_ms = net::WaitMs(timeout_ms);
  bool ok = ParseTarget(host, port, &target);
  if (ok && target.secure) {
    ok = net::SecureTransfer(target.host, path, target.port, wait_ms, sink, failure);
  } else if (ok) {
    ok = PlainTransfer(target, path, wait_ms, sink, failure);
  }
  const int32_t error = NetError();
  NetShutdown();
  net::SetNetError(error);
  if (!ok && !failure->file) {
    std::string why = failure->detail.empty() ? NetErrorText().Text() : failure->detail;
    DebugOut((std::string(command) + ": " + (host ? host : "") + path + ": " + why + "\n").c_str());
  }
  return ok;
}

bool FileFailed(const char* file_name, const std::string& reason) {
  SetStatus(kStatusNoSuchFile);
  DebugOut(("WebGetToFile: cannot write " + std::string(file_name ? file_name : "") + ": " + reason +
            "\n").c_str());
  return false;
}

}  // namespace

bool WebGetToFile(const char* host, const char* path, int32_t port, const char* file_name,
                  int32_t timeout_ms) {
  ClearStatus();
  if (!file_name || !*file_name || IsMemoryFileName(file_name)) {
    return FileFailed(file_name, "not a file on disk");
  }
  std::string reason;
  const platform::FileHandle file = platform::OpenForWriting(NativePath(file_name), false, &reason);
  if (file == platform::kNoFile) return FileFailed(file_name, reason);
  net::BodySink sink(file, false, 0);
  net::WebFailure failure;
  bool ok = Transfer("WebGetToFile", host, path, port, timeout_ms, &sink, &failure);
  if (!platform::CloseHandle(file, &reason) && !failure.file) {
    failure.file = true;
    failure.detail = reason;
  }
  if (failure.file) return FileFailed(file_name, failure.detail);
  return ok;
}

StrValue WebGetToString(const char* host, const char* path, int32_t port, int32_t max_length,
                        int32_t timeout_ms) {
  net::BodySink sink(platform::kNoFile, true, max_length > 0 ? static_cast<size_t>(max_length) : 0);
  net::WebFailure failure;
  Transfer("WebGetToString", host, path, port, timeout_ms, &sink, &failure);
  return StrValue(sink.Text().c_str());
}

}  // namespace qbx
