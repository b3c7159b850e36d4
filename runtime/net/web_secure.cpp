// TLS web requests through libcurl (see web_secure.h). The body reaches the
// same sink as a plain request; curl's outcome is turned into the network
// error numbers that the plain request gives for the same failure.
#include "net/web_secure.h"

#include <curl/curl.h>

#include <cerrno>
#include <chrono>
#include <mutex>

#include "net/net.h"
#include "net/socket_slots.h"

namespace qbx {
namespace net {
namespace {

using Clock = std::chrono::steady_clock;

std::mutex g_authorities_lock;
std::string g_authorities;  // PEM file; empty for the system's

struct Request {
  CURL* curl = nullptr;
  BodySink* sink = nullptr;
  bool full = false;        // the text target filled up: a normal end
  bool file_failed = false;
  bool silent = false;      // the server sent nothing for wait_ms
  int wait_ms = 0;
  curl_off_t seen = -1;
  Clock::time_point last_byte{};
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<Request*>(user);
  const size_t bytes = size * count;
  if (!r->sink->Take(data, bytes)) {
    r->file_failed = true;
    return 0;
  }
  if (r->sink->Full()) {
    r->full = true;
    return 0;  // ends the transfer; counted as success
  }
  return bytes;
}

// The silence limit: the clock starts once the connection (and the TLS
// handshake) is made and restarts at every byte of the body. curl calls
// this at least about once a second while nothing arrives.
int OnProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  auto* r = static_cast<Request*>(user);
  curl_off_t connected = 0;
  curl_easy_getinfo(r->curl, CURLINFO_PRETRANSFER_TIME_T, &connected);
  const Clock::time_point now = Clock::now();
  if (connected == 0 || received != r->seen) {
    r->seen = received;
    r->last_byte = now;
    return 0;
  }
  if (now - r->last_byte >= std::chrono::milliseconds(r->wait_ms)) {
    r->silent = true;
    return 1;
  }
  return 0;
}

// The network error of a failed transfer.
int32_t ErrorOf(CURL* curl, CURLcode code) {
  long os_error = 0;
  curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_error);
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return platform::kSockHostNotFound;
    case CURLE_OPERATION_TIMEDOUT:
      return platform::kSockInProgress;  // as a plain connect that timed out
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return platform::kSockInvalidArgument;
    case CURLE_OUT_OF_MEMORY:
      return platform::SocketErrorOf(ENOMEM);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_CRL_BADFILE:
      return kCertificateRefused;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
      return kSecureChannelFailed;
    default:
      break;
  }
  if (os_error != 0) return platform::SocketErrorOf(static_cast<int>(os_error));
  if (code == CURLE_COULDNT_CONNECT) return platform::kSockRefused;
  // A reply cut short or none at all.
  return platform::SocketErrorOf(ECONNABORTED);
}

std::string Authorities() {
  std::lock_guard<std::mutex> lock(g_authorities_lock);
  return g_authorities;
}

CURL* NewRequest() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  return curl_easy_init();
}

}  // namespace

bool IsSecureError(int32_t number) {
  return number == kCertificateRefused || number == kSecureChannelFailed;
}

std::string SecureErrorText(int32_t number) {
  return curl_easy_strerror(number == kCertificateRefused ? CURLE_PEER_FAILED_VERIFICATION
                                                         : CURLE_SSL_CONNECT_ERROR);
}

bool SecureTransfer(const std::string& host, const char* path, uint16_t port, int wait_ms,
                    BodySink* sink, WebFailure* failure) {
  Request r;
  r.curl = NewRequest();
  if (!r.curl) {
    SetNetError(platform::SocketErrorOf(ENOMEM));
    return false;
  }
  r.sink = sink;
  r.wait_ms = wait_ms;
  std::string url = "https://" + host + ":" + std::to_string(port);
  if (!path || *path != '/') url += '/';
  url += path ? path : "";
  const std::string authorities = Authorities();
  char message[CURL_ERROR_SIZE] = {};

  CURL* c = r.curl;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Quorbix");
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!authorities.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, authorities.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(wait_ms));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &r);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &r);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);

  const CURLcode code = curl_easy_perform(c);
  bool ok = code == CURLE_OK || r.full;
  if (r.file_failed) {
    failure->file = true;
    failure->detail = sink->WriteFailure();
    ok = false;
  } else if (r.silent) {
    SetNetError(platform::kSockTimedOut);
    failure->detail = "no data for the timeout";
  } else if (ok) {
    SetNetError(0);
  } else {
    SetNetError(ErrorOf(c, code));
    failure->detail = *message ? message : curl_easy_strerror(code);
  }
  curl_easy_cleanup(c);
  return ok;
}

}  // namespace net

void WebTrustAuthorities(const char* pem_file) {
  std::lock_guard<std::mutex> lock(net::g_authorities_lock);
  net::g_authorities = pem_file ? pem_file : "";
}

}  // namespace qbx
