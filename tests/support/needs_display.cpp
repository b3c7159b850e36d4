// Linked into every display test suite. Started directly on a machine
// without a display (no DISPLAY), a suite prints one line naming the wrapper
// that gives it one and skips, instead of failing test after test with
// "cannot open a display". CTest always runs these suites through
// tests/with-xvfb, so there the check passes silently.
#include <errno.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Runs before main: the GL suites open their window before any test starts.
const bool g_display_checked = [] {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return true;
  std::printf("%s: needs a display: run it through tests/with-xvfb\n", program_invocation_short_name);
  std::fflush(stdout);
  std::_Exit(0);
}();

}  // namespace
