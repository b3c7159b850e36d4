// The end path of a real program: release order, re-entry, the quit
// callback, fatal ends, named calls and debugger output (with the test as
// the program's tracer).
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"

namespace qbx::test {
namespace {

// The probe is built next to the tests, so its path comes from QBX_BIN_DIR at build time.
const std::string kProbe = std::string(QBX_BIN_DIR) + "/qbx_probe";

// Counts matches, including overlapping ones, because each search restarts one byte after the last
// hit: Count("aaa", "aa") is 2.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(EndPath, QuitCallbackRunsOnceBeforeReleaseAndASecondEndReturns) {
  TempDir tmp;
  Child child({kProbe, "quit"}, tmp.path(), "/");
  ASSERT_EQ(child.Wait(30), 0) << child.Stderr();
  std::string out = child.Stdout();
  // Exactly one line each shows the quit callback ran once and that the second end returned
  // without a second release.
  EXPECT_EQ(Count(out, "quit callback pixel 255 0 0\n"), 1) << out;
  EXPECT_EQ(Count(out, "second end returned\n"), 1) << out;
  EXPECT_EQ(ReadFile(tmp.File("quit.txt")), "written at quit");
  std::string log = ReadFile(tmp.File("ErrorLog.txt"));
  EXPECT_EQ(Count(log, "Shutdown QBX\n"), 1) << log;
  EXPECT_EQ(Count(log, "qbx is shut down\n"), 1) << log;
  // A missing line makes find return npos, the largest value, so these order checks also fail when
  // a later marker is absent.
  EXPECT_LT(log.find("Init Finalized\n"), log.find("Shutdown QBX\n"));
  EXPECT_LT(log.find("Shutdown QBX\n"), log.find("qbx is shut down\n"));
}

TEST(EndPath, FailedAssertionEndsWithItsStatusAndTellsTheDebugger) {
  // The exit status 21 must be the same whether or not the test traces the program; only the
  // debugger text on stderr changes.
  for (bool traced : {false, true}) {
    TempDir tmp;
    Child child({kProbe, "assert"}, tmp.path(), "/", {}, traced);
    EXPECT_EQ(child.Wait(30), 21) << child.Stderr();
    std::string out = child.Stdout();
    EXPECT_NE(out.find("after assert 1\n"), std::string::npos);
    // Nothing after the failing assertion may print, so the program must end at that assertion.
    EXPECT_EQ(out.find("after assert 0"), std::string::npos);
    std::string err = child.Stderr();
    EXPECT_EQ(err.find("TXAssertion: Value = 0\n") != std::string::npos, traced) << err;
    EXPECT_NE(err.find("fatal error: 0021 unknown error"), std::string::npos) << err;
    std::string log = ReadFile(tmp.File("ErrorLog.txt"));
    EXPECT_NE(log.find("qbx is shut down\n"), std::string::npos);
  }
}

TEST(EndPath, BreakpointSendsItsValueOnlyWhenTraced) {
  for (bool traced : {false, true}) {
    TempDir tmp;
    Child child({kProbe, "breakpoint"}, tmp.path(), "/", {}, traced);
    EXPECT_EQ(child.Wait(30), 0) << child.Stderr();
    // "BPff" on stderr is the breakpoint's report to a tracer; untraced runs must not send it.
    EXPECT_EQ(child.Stderr().find("BPff") != std::string::npos, traced) << child.Stderr();
    EXPECT_EQ(child.Stdout().find("activateok") != std::string::npos, traced);
  }
}

TEST(EndPath, CallByNameIsCaseSensitiveAndQuietForQuitAndMessage) {
  TempDir tmp;
  // Tracing is on so that failed named calls are reported on stderr, which lets the test check
  // that QBX_ON_QUIT and QBX_WIN32_MSG fail without a report.
  Child child({kProbe, "names"}, tmp.path(), "/", {}, /*traced=*/true);
  ASSERT_EQ(child.Wait(30), 0) << child.Stderr();
  std::string out = child.Stdout();
  EXPECT_NE(out.find("saved called\ncall saved 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("call Saved 0\n"), std::string::npos);
  EXPECT_NE(out.find("call QBX_ON_QUIT 0\n"), std::string::npos);
  EXPECT_NE(out.find("call QBX_WIN32_MSG 0\n"), std::string::npos);
  std::string err = child.Stderr();
  EXPECT_NE(err.find("TXCALLBYNAME \"Saved\" *** failed ***\n"), std::string::npos) << err;
  EXPECT_NE(err.find("TXCALLBYNAME \"QBX_ON_RESUME\" *** failed ***\n"), std::string::npos);
  EXPECT_EQ(err.find("QBX_ON_QUIT"), std::string::npos) << err;
  EXPECT_EQ(err.find("QBX_WIN32_MSG"), std::string::npos) << err;
}

TEST(EndPath, DebugModeLogsStatusAndLineMarkers) {
  TempDir tmp;
  Child child({kProbe, "debugend"}, tmp.path(), "/");
  ASSERT_EQ(child.Wait(30), 0) << child.Stderr();
  std::string log = ReadFile(tmp.File("ErrorLog.txt"));
  // code, status line - 1, current marker, second marker; then the release.
  EXPECT_NE(log.find("-End On Line\n3\n41\n42\n7\nShutdown QBX\n"), std::string::npos) << log;
}

TEST(EndPath, EndAndRunReleasesThenStartsTheCommand) {
  TempDir tmp;
  std::string marker = tmp.File("ran.txt");
  Child child({kProbe, "run", "echo", "started", ">", marker}, tmp.path(), "/");
  ASSERT_EQ(child.Wait(30), 0) << child.Stderr();
  // The command may finish after the probe has exited, so the marker is polled for up to 100 ×
  // 0.05 s = 5 seconds.
  for (int i = 0; i < 100 && ReadFile(marker).empty(); ++i) SleepSeconds(0.05);
  EXPECT_EQ(ReadFile(marker), "started\n");
  std::string log = ReadFile(tmp.File("ErrorLog.txt"));
  EXPECT_NE(log.find("qbx is shut down\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace qbx::test
