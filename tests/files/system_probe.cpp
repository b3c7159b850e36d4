// A program on the runtime for the system-command tests that need a window
// or a GL context. Its settings routine declares three foreign functions
// (one real, one missing entry, one missing module), so start-up binds them.
// Its argument text picks what it does:
//   glext      prints PlatformInfo answers for "GLEXT:" names and versions
//   run        goes full screen, then runs a missing program and one that
//              exits with 3, printing results and the full-screen state
//   declare    calls the bound cosine
// Every mode then ends through EndProgram.
#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "files/external_program.h"
#include "files/library_entry.h"
#include "files/platform_info.h"
#include "frame/app_main.h"
#include "frame/end_program.h"
#include "frame/settings.h"
#include "frame/startup.h"
#include "frame/window.h"
#include "platform/platform.h"

namespace {

void* g_cosine = nullptr;
void* g_missing_entry = &g_cosine;
void* g_missing_module = &g_cosine;
const qbx::ForeignFunction kDeclared[] = {{"libm.so.6", "cos", &g_cosine},
                                          {"libm.so.6", "qbx_no_such_entry", &g_missing_entry},
                                          {"qbx-no-such-module.so", "f", &g_missing_module},
                                          {nullptr, nullptr, nullptr}};

void Declare() { qbx::DeclareForeignFunctions(kDeclared); }

void PrintInfo(const char* key) {
  qbx::StrValue k(key);
  const qbx::StrValue answer = qbx::PlatformInfo(k);
  std::printf("%s = %s\n", key, answer.Text());
}

void RunAndReport(const char* label, const char* command, double show) {
  qbx::StrValue line(command);
  double code = -1;
  const int started = qbx::RunProgram(line, 1, show, code);
  std::printf("%s %d %g fullscreen %d\n", label, started, code, qbx::IsFullScreen());
}

}  // namespace

void AppMain() {
  const std::string args = qbx::ArgumentText();
  if (args == "glext") {
    std::printf("GL %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    for (const char* key : {"GLEXT:glBegin", "GLEXT:glActiveTextureARB", "glext:glActiveTextureARB",
                            "GLEXT:glactivetexturearb", "GLEXT:glMadeUpEntryPoint", "GLEXT:",
                            "GLEXT:glTbufferMask3DFX", "GLEXT:wglSwapIntervalEXT", "COMPILED", "HOSTID",
                            "VERSION"}) {
      PrintInfo(key);
    }
  }
  if (args == "run") {
    int width = 0, height = 0, bits = 0;
    qbx::platform::GetDesktopMode(&width, &height, &bits);
    qbx::SetScreen(width, height, 1);
    std::printf("fullscreen %d\n", qbx::IsFullScreen());
    RunAndReport("missing", "qbx-no-such-program --flag", 1);
    RunAndReport("three", "sh -c 'exit 3'", 0);
  }
  if (args == "declare") {
    std::printf("cos(0) = %g, missing %p %p\n", g_cosine ? reinterpret_cast<double (*)(double)>(g_cosine)(0) : -1,
                g_missing_entry, g_missing_module);
  }
  std::fflush(stdout);
  qbx::EndProgram();
}

int main(int argc, char** argv) { qbx::RunApplication(argc, argv, AppMain, Declare); }
