// Program end and release sequence (see end_program.h).
#include "frame/end_program.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/status.h"
#include "frame/error_log.h"
#include "frame/named_calls.h"
#include "frame/settings.h"
#include "platform/platform.h"

namespace qbx {
namespace {
// Set by the first EndProgram, so any later call, including one from a release step, returns at
// once.
bool g_ending = false;
bool g_fatal = false;
// When set, the reason was already reported, so EndProgram skips its stderr line.
bool g_reason_given = false;
bool g_quit_called = false;
bool g_renderer_alive = false;
// Indexed by ReleaseStep and run in index order by ReleaseRuntime; empty slots are skipped.
std::array<ReleaseFn, static_cast<size_t>(ReleaseStep::kCount)> g_steps{};

void LogNumber(long value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld\n", value);
  LogLine(buf);
}
}  // namespace

void SetReleaseStep(ReleaseStep step, ReleaseFn fn) { g_steps[static_cast<size_t>(step)] = fn; }

void SetRendererAlive(bool alive) { g_renderer_alive = alive; }

bool Ending() { return g_ending; }

int EndExitCode() {
  // A fatal end never exits with 0: status 0 becomes 1, and any other status is the code itself.
  if (!g_fatal) return 0;
  int code = static_cast<int>(Status().code);
  return code == 0 ? 1 : code;
}

void ReleaseRuntime() {
  // The quit call runs at most once, even when the renderer is not alive or a later end path comes
  // through here again.
  if (!g_quit_called) {
    g_quit_called = true;
    CallByName("QBX_ON_QUIT");
  }
  // Afterwards the flag is false, so a second ReleaseRuntime skips the steps and the log lines.
  if (!g_renderer_alive) return;
  LogLine("Shutdown QBX\n");
  for (size_t i = 0; i < g_steps.size(); ++i) {
    ReleaseFn fn = g_steps[i];
    g_steps[i] = nullptr;  // each step runs once, even if a step ends again
    if (fn) fn();
  }
  g_renderer_alive = false;
  LogLine("qbx is shut down\n");
}

void EndProgram() {
  if (g_ending) return;
  g_ending = true;
  if (Settings().debug_mode) {
    LogLine("-End On Line\n");
    LogNumber(static_cast<long>(Status().code));
    LogNumber(static_cast<long>(Status().line) - 1);
    LogNumber(LineMarker());
    LogNumber(SecondMarker());
  }
  ReleaseRuntime();
  std::fputs("exit\n", stdout);
  std::fflush(stdout);
  if (g_fatal && !g_reason_given) {
    std::fprintf(stderr, "quorbix: fatal error: %s (line %d)\n", StatusText().Text(),
                 Status().line);
    std::fflush(stderr);
  }
  std::exit(EndExitCode());
}

void EndAndRun(const char* command_line) {
  // The command is copied before the release steps run.
  std::string command = command_line ? command_line : "";
  ReleaseRuntime();
  // A failed start is reported on stderr, but the exit code stays 0.
  if (!command.empty() && !platform::StartProcess(command)) {
    std::fprintf(stderr, "quorbix: could not start: %s\n", command.c_str());
  }
  std::fflush(stdout);
  std::exit(0);
}

void EndAfterFailedStart() {
  // g_ending is set first, so an EndProgram reached during the release returns at once and the
  // exit below decides the code.
  g_ending = true;
  g_fatal = true;
  g_reason_given = true;
  SetStatus(kStatusNoSuchFile);
  ReleaseRuntime();
  std::exit(1);
}

void FatalEndProgram() {
  // Also while an end is under way: a failure of the end itself, such as
  // written data that cannot reach the disk, makes it a failed end.
  g_fatal = true;
  EndProgram();
}

}  // namespace qbx
