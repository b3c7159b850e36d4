// System commands in a real program under Xvfb: "GLEXT:" against the real
// GL context, the version texts, RunProgram around a full-screen window, and
// the binding pass of start-up with its reports in the error log.
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"

namespace qbx::test {
namespace {

const std::string kProbe = std::string(QBX_BIN_DIR) + "/qbx_files_system_probe";

struct ProbeRun {
  TempDir tmp;
  Child child;
  explicit ProbeRun(const std::string& mode) : child({kProbe, mode}, tmp.path(), "/") {}
  std::string Log() const { return ReadFile(tmp.File("ErrorLog.txt")); }
};

TEST(SystemProgram, GlEntryPointsAreThoseTheContextOffers) {
  ProbeRun run("glext");
  ASSERT_EQ(run.child.Wait(30), 0) << run.child.Stderr();
  const std::string out = run.child.Stdout();
  for (const char* line : {"GLEXT:glBegin = 1\n", "GLEXT:glActiveTextureARB = 1\n",
                           "glext:glActiveTextureARB = 1\n",     // the name keeps its case
                           "GLEXT:glactivetexturearb = 0\n", "GLEXT:glMadeUpEntryPoint = 0\n",
                           "GLEXT: = 0\n",
                           "GLEXT:glTbufferMask3DFX = 0\n",      // an extension this GL lacks
                           "GLEXT:wglSwapIntervalEXT = 0\n", "COMPILED = Oct 16 2013-20:19:29\n",
                           "HOSTID = 7e619821\n", "VERSION = 000.001\n"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
  }
}

TEST(SystemProgram, AFullScreenWindowIsFullScreenAgainAfterAProgram) {
  ProbeRun run("run");
  ASSERT_EQ(run.child.Wait(30), 0) << run.child.Stderr();
  const std::string out = run.child.Stdout();
  EXPECT_NE(out.find("fullscreen 1\nmissing 0 0 fullscreen 1\nthree 1 3 fullscreen 1\n"), std::string::npos)
      << out;
}

TEST(SystemProgram, StartUpBindsTheDeclaredFunctions) {
  ProbeRun run("declare");
  ASSERT_EQ(run.child.Wait(30), 0) << run.child.Stderr();
  EXPECT_NE(run.child.Stdout().find("cos(0) = 1, missing (nil) (nil)\n"), std::string::npos)
      << run.child.Stdout();
  const std::string log = run.Log();
  const size_t declare = log.find(
      "Declare\n"
      "DECLARE entry not found: qbx_no_such_entry\n\n"
      "DECLARE module not found: qbx-no-such-module.so\n\n");
  EXPECT_NE(declare, std::string::npos) << log;
  EXPECT_LT(log.find("exepath=curdir="), declare);
  EXPECT_LT(declare, log.find("Init Finalized\n"));
  EXPECT_NE(log.find("qbx is shut down\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace qbx::test
