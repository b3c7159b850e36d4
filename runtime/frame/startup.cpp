// Start-up (see startup.h).
#include "frame/startup.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/debug_out.h"
#include "core/random.h"
#include "core/status.h"
#include "frame/clock.h"
#include "frame/end_program.h"
#include "frame/error_log.h"
#include "frame/frame_loop.h"
#include "frame/scale_choice.h"
#include "frame/settings.h"
#include "frame/system_links.h"
#include "frame/window.h"
#include "files/file_channels.h"
#include "files/key_file.h"
#include "files/library_entry.h"
#include "files/line_files.h"
#include "files/pack.h"
#include "gfx2d/font.h"
#include "gfx2d/image/image_decode.h"
#include "gfx2d/renderer.h"
#include "gfx3d/scene.h"
#include "input/input_state.h"
#include "net/net.h"
#include "platform/platform.h"
#include "sound/sound.h"

namespace qbx {
namespace {
std::string g_exe_folder;
ScaleFlag g_scale_flag;

void ReleaseInput() { DestroyInput(); }

void ReleaseRenderer() {
  DestroyScene3D();  // it draws through the renderer, so it goes first
  delete Renderer();
  SetRenderer(nullptr);
}

// The display connection itself stays open until the process ends: closing
// it tears down the software rasterizer's worker threads, which can hang
// under load, and the exit that follows releases it anyway.
void ReleaseWindow() {
  platform::DestroyWindow();
  platform::DestroyGLContext();
}

void RestoreDirectory() { platform::ChangeDirectory(g_exe_folder); }

// Sound comes last, once the window exists. Without a device the program
// runs silent: the sound commands fail quietly and the log says why.
void StartSound() {
  std::string error;
  if (!CreateSoundManager(&error)) LogLine("no sound: " + error + "\n");
  SetReleaseStep(ReleaseStep::kSound, DestroySoundManager);
}

void DebuggerSink(const char* text) {
  if (platform::DebuggerAttached()) platform::DebuggerOutput(text);
}

std::string CutAtLastSlash(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(0, cut);
}
}  // namespace

const std::string& ExecutableFolder() { return g_exe_folder; }

int RuntimeStart(int show_state, const char* caption) {
  SetFatalHandler(FatalEndProgram);
  SetDebugSink(DebuggerSink);
  SetImageLogSink(LogLine);
  LinkSystemCommands();

  StartErrorLog();
  AutoPause = 1;

  LogLine("timer\n");
  InitTimer();

  LogLine("rozi\n");
  auto* renderer = new OpenGLDizevide();
  SetRenderer(renderer);
  SetRendererAlive(true);
  SetReleaseStep(ReleaseStep::kRenderer, ReleaseRenderer);
  SetReleaseStep(ReleaseStep::kWindow, ReleaseWindow);
  LogLine("rozi init\n");

  std::string error;
  const ProjectSettings& s = Settings();
  if (!platform::VideoInit(&error)) {
    LogLine("no display: " + error + "\n");
    std::fprintf(stderr, "quorbix: cannot open a display: %s\n", error.c_str());
    return 0;
  }
  if (!CreateGLWindow(renderer, s.window_width, s.window_height, 0, s.frame_rate, s.antialias)) {
    LogLine("no window or GL context\n");
    std::fprintf(stderr, "quorbix: cannot create a window with an OpenGL context\n");
    return 0;
  }

  platform::SetWindowTitle(caption);
  SetStoredCaption(caption);
  LogLine("Cptn\n");

  SeedRandom(static_cast<int32_t>(ElapsedMs()));

  LogLine("Network\n");
  // The socket table starts empty; the end path closes whatever is open,
  // after telling a session's host that this program's players leave.
  SetReleaseStep(ReleaseStep::kNetSession, NetLeaveSession);
  SetReleaseStep(ReleaseStep::kNetworking, NetShutdownAll);
  LogLine("3D\n");
  CreateScene3D(renderer);

  LogLine("Input\n");
  CreateInput();
  SetReleaseStep(ReleaseStep::kInput, ReleaseInput);

  // Data files not found on disk come from the pack appended to the program.
  CreatePacks();
  const std::string pack_path = platform::ExecutablePath();
  SetPackPaths(pack_path.c_str(), pack_path.c_str());
  SetReleaseStep(ReleaseStep::kPacks, ReleasePacks);
  SetReleaseStep(ReleaseStep::kFileChannels, [] {
    KeyFileEnd();
    LineFileEnd();
    CloseAllFiles();
  });

  std::string complaints;
  SetWantedScale(ChooseScale(g_scale_flag, std::getenv("QBX_SCALE"), s.scale, &complaints));
  if (!complaints.empty()) LogLine(complaints);
  LogLine("Window mode\n");
  if (s.full_screen == 0) {
    WindowedMode(renderer);
  } else {
    FullScreenMode(renderer);
  }

  LogLine("Create DXin\n");
  Input()->Init(s.hide_mouse != 0);
  LogLine("reptr\n");

  LogLine("getexe\n");
  std::string exe = platform::ExecutablePath();
  g_exe_folder = CutAtLastSlash(exe);
  LogLine("cd\n");
  platform::ChangeDirectory(g_exe_folder);
  SetReleaseStep(ReleaseStep::kRestoreDirectory, RestoreDirectory);
  LogLine("exepath=curdir= " + g_exe_folder + "\n");

  SetAllMarks(TimerMs());

  renderer->ClearScreen(0);
  PresentFrame(renderer, nullptr);
  renderer->Reset2DState();
  LoadStartupFont();

  SetPaused(0);

  SetAllMarks(TimerMs());

  if (show_state == kShowHidden) HideWindow(renderer);

  // The mouse follows HideMouse: a program that draws its own pointer reads
  // the mouse as a device and gets no system pointer over the window.
  Input()->pointer_visible = s.hide_mouse == 0;
  Input()->ApplyMouseMode();

  platform::InhibitScreenSaver();

  // The foreign functions the program declared; their modules stay loaded
  // until the very end.
  LogLine("Declare\n");
  BindForeignFunctions();
  SetReleaseStep(ReleaseStep::kLibraries, ReleaseLibraries);

  StartSound();

  LogLine("Init Finalized\n");
  return 1;
}

void RunApplication(int argc, const char* const* argv, void (*app_main)(), void (*settings)()) {
  // "--scale" is the runtime's: the program's command line is what is left.
  const std::vector<const char*> args = TakeScaleFlag(argc, argv, &g_scale_flag);
  StoreCommandLine(static_cast<int>(args.size()), args.data());
  ApplyProgramSettings();
  if (settings) settings();
  const char* show = std::getenv("QBX_SHOW_STATE");
  int show_state = show ? std::atoi(show) : kShowDefault;
  if (!RuntimeStart(show_state, ProjectName().c_str())) EndAfterFailedStart();
  ClearStatus();
  app_main();
  ClearStatus();
  EndProgram();
  std::exit(0);
}

}  // namespace qbx
