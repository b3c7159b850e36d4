// System command links (see system_links.h).
#include "frame/system_links.h"

#include "files/external_program.h"
#include "files/library_entry.h"
#include "files/platform_info.h"
#include "frame/error_log.h"
#include "frame/platform_info_gl.h"
#include "frame/settings.h"
#include "frame/window.h"
#include "gfx2d/renderer.h"
#include "platform/platform.h"

namespace qbx {
namespace {

// The started program may want the screen: the window goes windowed first.
bool LeaveScreenForProgram() {
  // Reports whether the window was full screen, so ReturnFromProgram can restore that mode later;
  // without a renderer nothing changes and the result is false.
  OpenGLDizevide* renderer = Renderer();
  if (!renderer) return false;
  const bool full_screen = renderer->full_screen;
  WindowedMode(renderer);
  return full_screen;
}

// Takes LeaveScreenForProgram's result and re-enters full screen only when the window had it
// before.
void ReturnFromProgram(bool full_screen) {
  OpenGLDizevide* renderer = Renderer();
  if (!renderer) return;
  platform::RaiseWindow();
  if (full_screen) FullScreenMode(renderer);
}

}  // namespace

// Hands the file layer the GL entry-point query, the three version texts, the pair of window steps
// used around an external program, and a log sink.
void LinkSystemCommands() {
  PlatformInfoSources sources;
  sources.gl_entry_point = GLEntryPointOffered;
  sources.compile_stamp = CompileStamp;
  sources.build_id = BuildId;
  sources.version = VersionText;
  SetPlatformInfoSources(sources);
  SetProgramWindowSteps({LeaveScreenForProgram, ReturnFromProgram});
  // Library messages go to the error log through LogLine.
  SetLibraryLogSink([](const char* text) { LogLine(text); });
}

}  // namespace qbx
