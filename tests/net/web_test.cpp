// Web requests against servers on loopback: a scripted server that sends
// its reply in timed chunks (the request text, header skip, body limits,
// silent and resetting servers), refused file targets, a file target that
// cannot grow, and a real HTTP server with a large file.
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "core/status.h"
#include "net/net.h"
#include "net/socket_slots.h"
#include "raw_peer.h"
#include "str_print.h"
#include "../files/small_disk.h"

namespace qbx::test {
namespace {

using End = ScriptedServer::End;

// The request must be exactly this: HTTP/1.0, "Host:" with no space before the name, then Accept,
// User-Agent and a blank line.
TEST(WebGet, SendsTheRequestTextByteForByte) {
  ScriptedServer server({"HTTP/1.0 200 OK\r\n\r\nok"}, End::kClose);
  ASSERT_TRUE(server.ok());
  EXPECT_EQ(WebGetToString("127.0.0.1", "/a/b.txt?x=1", server.port(), 100, 2000), "ok");
  EXPECT_EQ(server.request(0),
            "GET /a/b.txt?x=1 HTTP/1.0\r\nHost:127.0.0.1\r\nAccept: */*\r\nUser-Agent: Quorbix\r\n\r\n");
  // A plain scheme is the same request.
  EXPECT_EQ(WebGetToString("http://localhost", "/", server.port(), 100, 2000), "ok");
  EXPECT_EQ(server.request(1), "GET / HTTP/1.0\r\nHost:localhost\r\nAccept: */*\r\nUser-Agent: Quorbix\r\n\r\n");
}

// Each script is fetched into a string and into a file.
TEST(WebGet, ScriptedReplies) {
  const std::string zero("ab\0cd", 5);
  // The string request caps the body at max_length and ends at a zero byte, while the file request
  // writes every body byte. So "Hello" with a limit of 3 gives "Hel" as text but "Hello" in the
  // file. A 404 body counts as success just like a 200 body.
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    End end;
    int32_t max_length;
    int32_t timeout;
    std::string text;       // WebGetToString
    int32_t text_error;
    std::string file;       // what WebGetToFile wrote
    bool file_ok;
    int32_t file_error;
    bool client_hangs_up;   // the string request ended while the server held on
  } cases[] = {
      {"200 body", {"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nHello"}, End::kClose, 100, 2000,
       "Hello", 0, "Hello", true, 0, false},
      {"404 body, same success", {"HTTP/1.0 404 Not Found\r\n\r\nGone"}, End::kClose, 100, 2000, "Gone", 0,
       "Gone", true, 0, false},
      {"header split between its line feeds", {"HTTP/1.0 200 OK\r\n", "\r\nHello"}, End::kClose, 100,
       2000, "Hello", 0, "Hello", true, 0, false},
      {"one feed, a byte, one feed is no end", {"HTTP/1.0 200 OK\r\nX: 1\r\n", "\r", "\nBo", "dy"},
       End::kClose, 100, 2000, "Body", 0, "Body", true, 0, false},
      {"zero byte in the body", {"HTTP/1.0 200 OK\r\n\r\n", zero}, End::kClose, 100, 2000, "ab", 0, zero,
       true, 0, false},
      {"maximum length 3, body after the header", {"HTTP/1.0 200 OK\r\n\r\n", "Hello"}, End::kHold, 3,
       500, "Hel", 0, "Hello", false, 10060, true},
      // The chunk that ends the header never ends the transfer: the request
      // waits for more (here in vain).
      {"maximum length 3, body with the header", {"HTTP/1.0 200 OK\r\n\r\nHello"}, End::kHold, 3, 300,
       "Hel", 10060, "Hello", false, 10060, true},
      {"server falls silent", {"HTTP/1.0 200 OK\r\n\r\nHel"}, End::kHold, 100, 300, "Hel", 10060, "Hel",
       false, 10060, true},
      {"server resets part way", {"HTTP/1.0 200 OK\r\n\r\nHel"}, End::kReset, 100, 2000, "Hel", 10054,
       "Hel", false, 10054, false},
  };
  TempDir tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server(c.chunks, c.end);
    ASSERT_TRUE(server.ok());
    // With a limit of 3, a body that arrives in its own chunk ends the string request with
    // NetError 0. A body in the same chunk as the header ends it only when the timeout runs out,
    // with 10060.
    EXPECT_EQ(WebGetToString("127.0.0.1", "/", server.port(), c.max_length, c.timeout), c.text.c_str());
    EXPECT_EQ(NetError(), c.text_error) << NetErrorText().Text();
    if (c.client_hangs_up) {
      // For servers that hold the connection, this confirms that the string request closed its
      // side instead of leaving the connection open.
      EXPECT_TRUE(WaitUntil([&] { return server.client_hung_up(); }, 2));
    }
    // Against a silent or resetting server the file request returns false but keeps the bytes it
    // has already written.
    EXPECT_EQ(WebGetToFile("127.0.0.1", "/", server.port(), tmp.File("body").c_str(), c.timeout), c.file_ok);
    EXPECT_EQ(ReadFile(tmp.File("body")), c.file);
    EXPECT_EQ(NetError(), c.file_error) << NetErrorText().Text();
    // Network failures show up only in NetError, so Status stays 0 in every case.
    EXPECT_EQ(Status().code, 0u);
  }
}

TEST(WebGet, FileTargetsThatCannotBeWrittenFailBeforeAnyTraffic) {
  ScriptedServer server({"HTTP/1.0 200 OK\r\n\r\nHello"}, End::kClose);
  TempDir tmp;
  for (const std::string& name : {std::string("mem://      10.       1"), tmp.File("no/such/folder/x"),
                                  tmp.path(), std::string()}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(WebGetToFile("127.0.0.1", "/", server.port(), name.c_str(), 2000));
    EXPECT_EQ(Status().code, 3u);
  }
  SleepSeconds(0.1);
  // After a short pause the server has seen no connection, so the target is checked before the
  // request connects.
  EXPECT_EQ(server.connections(), 0);
  // Backslashes are folder separators.
  EXPECT_TRUE(WebGetToFile("127.0.0.1", "/", server.port(), (tmp.path() + "\\out.txt").c_str(), 2000));
  EXPECT_EQ(ReadFile(tmp.File("out.txt")), "Hello");
}

TEST(WebGet, AFileThatCannotGrowFailsTheRequest) {
  const std::string body = RandomBytes(256 << 10, 7);
  ScriptedServer server({"HTTP/1.0 200 OK\r\n\r\n" + body}, End::kClose);
  TempDir tmp;
  const std::string out = tmp.File("out.bin");
  // The child runs with a 64 KiB file size limit. The 256 KiB body cannot fit, so the request
  // returns false with Status 3 and the file keeps exactly the first 64 KiB.
  const std::string result = InChildWithFileLimit(64 << 10, [&] {
    const bool ok = WebGetToFile("127.0.0.1", "/", server.port(), out.c_str(), 2000);
    return std::string(ok ? "true" : "false") + " status " + std::to_string(Status().code);
  });
  EXPECT_EQ(result, "false status 3");
  EXPECT_EQ(ReadFile(out), body.substr(0, 64 << 10));
}

TEST(WebGet, FailuresBeforeTheReply) {
  struct Case {
    const char* name;
    const char* host;
    int32_t port;
    int32_t error;
  } cases[] = {
      {"nobody listens", "127.0.0.1", FreePort(), 10061},
      {"unknown name", "bad..name", 80, 11001},
      {"port beyond 16 bits", "127.0.0.1", 1 << 16, 10022},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // NetError is reset first so a number left from an earlier case cannot make the check pass.
    net::SetNetError(0);
    EXPECT_EQ(WebGetToString(c.host, "/", c.port, 100, 2000), "");
    EXPECT_EQ(NetError(), c.error);
  }
}

TEST(WebGet, PortZeroIsPort80) {
  ScriptedServer server({"HTTP/1.0 200 OK\r\n\r\non 80"}, End::kClose, 80);
  // Binding port 80 can fail without privileges, and then the test is skipped instead of failed.
  if (!server.ok()) GTEST_SKIP() << "port 80 cannot be taken here";
  EXPECT_EQ(WebGetToString("127.0.0.1", "/", 0, 100, 2000), "on 80");
}

// A real server: python's http.server on a folder with a large file.
TEST(WebGet, LargeFileFromARealServerArrivesWhole) {
  TempDir tmp;
  const std::string data = RandomBytes(24 << 20, 11);
  WriteFile(tmp.File("large.bin"), data);
  WriteFile(tmp.File("note.txt"), "A note for the test.\n");
  const std::string python = Shell("command -v python3");
  ASSERT_FALSE(python.empty()) << "python3 is missing";
  Child server({python, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", tmp.path()},
               tmp.path(), tmp.path());
  ASSERT_TRUE(server.WaitForOutput("port ", 10)) << server.Stderr();
  const std::string out = server.Stdout();
  // http.server prints "port" followed by the number, and 5 skips "port ".
  const int32_t port = std::atoi(out.c_str() + out.find("port ") + 5);

  // The 24 MiB file is compared byte for byte against the data that was written.
  EXPECT_TRUE(WebGetToFile("127.0.0.1", "/large.bin", port, tmp.File("copy.bin").c_str(), 5000))
      << NetErrorText().Text();
  EXPECT_TRUE(ReadFile(tmp.File("copy.bin")) == data) << "the copy differs";
  // The same note is fetched with a limit of 6, which cuts it, and a limit of 1000, which returns
  // it whole.
  EXPECT_EQ(WebGetToString("localhost", "/note.txt", port, 6, 5000), "A note");
  EXPECT_EQ(WebGetToString("localhost", "/note.txt", port, 1000, 5000), "A note for the test.\n");
}

}  // namespace
}  // namespace qbx::test
