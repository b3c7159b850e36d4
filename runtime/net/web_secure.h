// Web requests over TLS, through libcurl: the server's certificate and name
// are checked against the system's certificate authorities, or against the
// ones a program named with WebTrustAuthorities.
#pragma once

#include <cstdint>
#include <string>

#include "net/web_body.h"

namespace qbx::net {

// Network errors of TLS requests.
inline constexpr int32_t kCertificateRefused = 12045;
inline constexpr int32_t kSecureChannelFailed = 12157;

bool IsSecureError(int32_t number);
std::string SecureErrorText(int32_t number);

struct WebFailure {
  bool file = false;  // the file target did not take the body
  std::string detail;
};

// GET of path from https://host:port into sink, with the connect timeout
// and the silence limit wait_ms. False with the network error set, or with
// failure->file when the file failed.
bool SecureTransfer(const std::string& host, const char* path, uint16_t port, int wait_ms,
                    BodySink* sink, WebFailure* failure);

}  // namespace qbx::net
