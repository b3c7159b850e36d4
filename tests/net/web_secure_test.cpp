// https requests against a local TLS server (openssl s_server) whose
// certificate a certificate authority made by the test signed: trusted, the
// documents arrive whole; not trusted, the request is refused.
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "core/status.h"
#include "net/net.h"
#include "raw_peer.h"
#include "str_print.h"

namespace qbx::test {
namespace {

// A test authority, a second one that signed nothing here, and a server
// certificate for 127.0.0.1 and localhost signed by the first.
class TlsServer : public ::testing::Test {
 protected:
  // Every certificate and key is made with the openssl command line inside the temporary folder.
  // Each shell line changes into that folder first, so the files land there.
  void SetUp() override {
    openssl_ = Shell("command -v openssl");
    ASSERT_FALSE(openssl_.empty()) << "openssl is missing";
    // Each key is a prime256v1 EC key with no passphrase (-nodes), so s_server can load its key
    // without a prompt.
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    const std::string in = "cd '" + tmp_.path() + "' && " + openssl_;
    WriteFile(tmp_.File("names.cnf"), "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    Shell(in + " req -x509" + key + " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Test CA' 2>&1");
    Shell(in + " req -x509" + key + " -keyout other.key -out other.pem -days 2 -subj '/CN=Other CA' 2>&1");
    Shell(in + " req" + key + " -keyout server.key -out server.csr -subj /CN=localhost 2>&1");
    Shell(in + " x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2"
               " -extfile names.cnf -out server.pem 2>&1");
    ASSERT_FALSE(ReadFile(tmp_.File("server.pem")).empty()) << "no server certificate";

    // 4 MiB of random bytes that s_server -WWW serves from the working folder as /large.bin.
    data_ = RandomBytes(4 << 20, 3);
    WriteFile(tmp_.File("large.bin"), data_);
    WriteFile(tmp_.File("note.txt"), "A note over TLS.\n");
    server_ = std::make_unique<Child>(
        std::vector<std::string>{openssl_, "s_server", "-WWW", "-accept", "127.0.0.1:0", "-cert",
                                 tmp_.File("server.pem"), "-key", tmp_.File("server.key")},
        tmp_.path(), tmp_.path());
    ASSERT_TRUE(server_->WaitForOutput("ACCEPT 127.0.0.1:", 10)) << server_->Stderr();
    const std::string out = server_->Stdout();
    port_ = std::atoi(out.c_str() + out.find("ACCEPT 127.0.0.1:") + 17);
  }
  // Passing nullptr goes back to the system's authorities, so one test's trust setting does not
  // reach the next.
  void TearDown() override { WebTrustAuthorities(nullptr); }

  TempDir tmp_;
  std::string openssl_;
  std::string data_;
  std::unique_ptr<Child> server_;
  int32_t port_ = 0;
};

TEST_F(TlsServer, TrustedCertificateDeliversTheDocuments) {
  WebTrustAuthorities(tmp_.File("ca.pem").c_str());
  EXPECT_TRUE(WebGetToFile("https://127.0.0.1", "/large.bin", port_, tmp_.File("copy.bin").c_str(), 5000))
      << NetErrorText().Text();
  EXPECT_EQ(Status().code, 0u);
  EXPECT_TRUE(ReadFile(tmp_.File("copy.bin")) == data_) << "the copy differs";
  EXPECT_EQ(WebGetToString("https://localhost", "/note.txt", port_, 1000, 5000), "A note over TLS.\n");
  EXPECT_EQ(NetError(), 0);
  // A path without a leading slash still fetches the note, and a maximum length of 6 cuts it to "A
  // note".
  EXPECT_EQ(WebGetToString("https://localhost", "note.txt", port_, 6, 5000), "A note");
}

TEST_F(TlsServer, UntrustedCertificateIsRefused) {
  for (const char* authorities : {"other.pem", ""}) {
    SCOPED_TRACE(*authorities ? authorities : "the system's authorities");
    // other.pem signed nothing here, and the system's authorities do not include the test
    // authority. In both setups the request fails with 12045 and no body bytes reach the file or
    // the string.
    WebTrustAuthorities(*authorities ? tmp_.File(authorities).c_str() : nullptr);
    EXPECT_FALSE(WebGetToFile("https://127.0.0.1", "/large.bin", port_, tmp_.File("copy.bin").c_str(), 5000));
    EXPECT_EQ(NetError(), 12045) << NetErrorText().Text();
    EXPECT_EQ(ReadFile(tmp_.File("copy.bin")), "");
    EXPECT_EQ(WebGetToString("https://localhost", "/note.txt", port_, 100, 5000), "");
    EXPECT_EQ(NetError(), 12045);
  }
}

// A TLS server that answers the start of a body and then falls silent.
constexpr char kSilentServer[] = R"(
import socket, ssl, sys, time
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen()
print("port", listener.getsockname()[1], flush=True)
connection = context.wrap_socket(listener.accept()[0], server_side=True)
connection.recv(4096)
connection.sendall(b"HTTP/1.0 200 OK\r\n\r\nHel")
time.sleep(60)
)";

// The script sends the header and "Hel", then sleeps. With a 300 ms timeout the request returns
// the partial body and NetError 10060.
TEST_F(TlsServer, ASilentServerEndsTheRequestAfterTheTimeout) {
  WebTrustAuthorities(tmp_.File("ca.pem").c_str());
  Child silent({Shell("command -v python3"), "-c", kSilentServer, tmp_.File("server.pem"),
                tmp_.File("server.key")},
               tmp_.path(), tmp_.path());
  ASSERT_TRUE(silent.WaitForOutput("port ", 10)) << silent.Stderr();
  // 5 skips "port ", the first thing the script prints.
  const int32_t port = std::atoi(silent.Stdout().c_str() + 5);
  EXPECT_EQ(WebGetToString("https://localhost", "/", port, 100, 300), "Hel");
  EXPECT_EQ(NetError(), 10060);
}

TEST(TlsRequest, FailuresBeforeTheReply) {
  // This listener never answers the TLS handshake, so the request ends after 300 ms with 10036. A
  // port with no listener gives 10061.
  RawListener mute;
  EXPECT_EQ(WebGetToString("https://127.0.0.1", "/", mute.port(), 100, 300), "");
  EXPECT_EQ(NetError(), 10036);
  EXPECT_EQ(WebGetToString("https://127.0.0.1", "/", FreePort(), 100, 2000), "");
  EXPECT_EQ(NetError(), 10061);
  // A host with a user, port or path in it would lead elsewhere.
  for (const char* host : {"https://user@127.0.0.1", "https://127.0.0.1:1", "https://127.0.0.1/x"}) {
    // A host with a user, port or path is refused with 10022.
    EXPECT_EQ(WebGetToString(host, "/", mute.port(), 100, 300), "") << host;
    EXPECT_EQ(NetError(), 10022) << host;
  }
}

}  // namespace
}  // namespace qbx::test
