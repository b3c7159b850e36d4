// Video playback (see video.h). The player itself is the platform layer's
// (platform.h, "Media playback"); this module keeps the background video's
// record (its player, the moment of its next restart, the last volume sent)
// and runs the blocking playback's loop over the program's window.
#include "frame/video.h"

#include <string>

#include "core/debug_out.h"
#include "core/status.h"
#include "files/pack.h"
#include "frame/clock.h"
#include "frame/end_program.h"
#include "frame/frame_loop.h"
#include "frame/named_calls.h"
#include "gfx2d/renderer.h"
#include "input/input_state.h"
#include "platform/platform.h"

namespace qbx {
namespace {

// A looping video never starts over sooner than this after its last start.
constexpr double kShortestLoopMs = 500;

struct BackgroundVideo {
  platform::MediaPlayer* player = nullptr;
  // Above 0 while a looping video plays: the TimerMs moment of its next
  // restart; 0 when not looping; negated while a looping video is paused.
  double restart_time = 0;
  double pause_moment = 0;
  // The last volume sent; -1 after a stop, so the next one is always sent.
  double volume_cache = -1.0;
  std::string file_name;
};

BackgroundVideo g_video;

void Report(const char* command, const std::string& name, const std::string& reason) {
  DebugOut((std::string(command) + ": cannot play '" + name + "': " + reason + "\n").c_str());
}

// Videos are played from a real file, so a packed one is unpacked into a
// temporary file of the second pack.
bool ResolveVideo(const char* command, const char* name, std::string* path) {
  if (!name || !*name || !ResolvePath(SecondPack(), name, path, false)) {
    Report(command, name ? name : "", "no such file");
    return false;
  }
  return true;
}

double LoopLength(platform::MediaPlayer* player) {
  const double length = platform::MediaLength(player);
  return length > kShortestLoopMs ? length : kShortestLoopMs;
}

void StartOver(platform::MediaPlayer* player) {
  platform::MediaSeekToStart(player);
  platform::MediaSetPaused(player, false);
}

// A key press or a mouse button since the counts were taken, or a button
// held now.
bool UserInterrupted(uint32_t keys, uint32_t buttons) {
  platform::PumpInput();
  int x = 0, y = 0, held = 0;
  platform::ReadPointer(&x, &y, &held);
  return platform::KeyPressCount() != keys || platform::ButtonPressCount() != buttons || held != 0;
}

void DrawVideoFrame(platform::MediaPlayer* player) {
  int w = 0, h = 0;
  platform::GetWindowSize(&w, &h);
  // The player fits the picture into the window the way a media window is
  // placed: scale min(window / source) on both axes, centred.
  if (platform::MediaDrawFrame(player, w, h)) {
    platform::SwapBuffers();
    platform::MediaFramePresented(player);
  }
}

}  // namespace

void StopVideo() {
  g_video.volume_cache = -1.0;
  g_video.restart_time = 0;
  platform::MediaClose(g_video.player);
  g_video.player = nullptr;
}

void StartVideo(const char* file_name, int32_t loop) {
  ClearStatus();
  StopVideo();
  g_video.file_name = file_name ? file_name : "";
  std::string path, reason;
  if (!ResolveVideo("StartVideo", file_name, &path)) {
    SetStatus(kStatusNoSuchFile);
    return;
  }
  g_video.player = platform::MediaOpen(path, platform::MediaSurface::kOwnWindow, &reason);
  if (!g_video.player) {
    Report("StartVideo", g_video.file_name, reason);
    SetStatus(kStatusNoSuchFile);
    return;
  }
  SetReleaseStep(ReleaseStep::kStopVideo, StopVideo);
  g_video.restart_time = loop ? TimerMs() + LoopLength(g_video.player) : 0;
  StartOver(g_video.player);
  platform::FocusProgramWindow();
  // The player's window must not take the pointer away from a program that
  // reads the mouse as a device.
  if (InputState* input = Input()) input->ApplyMouseMode();
  if (g_video.volume_cache != 1.0) {
    g_video.volume_cache = 1.0;
    platform::MediaSetVolume(g_video.player, 1000);
  }
  SetPaused(0);
}

void RestartVideo() {
  if (g_video.player) StartOver(g_video.player);
}

void SetVideoVolume(double volume) {
  if (volume == g_video.volume_cache) return;
  g_video.volume_cache = volume;
  if (g_video.player) platform::MediaSetVolume(g_video.player, static_cast<int>(volume * 1000));
}

int32_t VideoPlaying() {
  if (!g_video.player) return 0;
  if (g_video.restart_time > 0) return 1;
  return platform::MediaAtEnd(g_video.player) ? 0 : 1;
}

void PauseVideo(int32_t flag) {
  if (!g_video.player) return;
  if (flag) {
    if (g_video.restart_time > 0) {
      g_video.pause_moment = TimerMs();
      g_video.restart_time = -g_video.restart_time;
    }
    platform::MediaSetPaused(g_video.player, true);
  } else {
    if (g_video.restart_time < 0) {
      g_video.restart_time = -g_video.restart_time + (TimerMs() - g_video.pause_moment);
    }
    platform::MediaSetPaused(g_video.player, false);
  }
}

double VideoPosition() {
  return g_video.player ? platform::MediaPosition(g_video.player) : -1;
}

void RestartDueVideo() {
  if (!g_video.player || g_video.restart_time <= 0) return;
  const double now = TimerMs();
  if (now < g_video.restart_time) return;
  g_video.restart_time = now + LoopLength(g_video.player);
  StartOver(g_video.player);
}

int32_t PlayVideo(const char* file_name, int32_t loop) {
  std::string path, reason;
  OpenGLDizevide* r = Renderer();
  if (!ResolveVideo("PlayVideo", file_name, &path)) {
    SetStatus(kStatusNoSuchFile);
    return kStatusNoSuchFile;
  }
  platform::MediaPlayer* player =
      r ? platform::MediaOpen(path, platform::MediaSurface::kProgramWindow, &reason) : nullptr;
  if (!player) {
    Report("PlayVideo", file_name, r ? reason : "no window");
    SetStatus(kStatusNoSuchFile);
    return kStatusNoSuchFile;
  }
  const MessageCallback callback = FindByName("QBX_WIN32_MSG");

  // Input from before the video does not end it: presses already made are
  // passed over, and a button still held is waited out.
  platform::PumpInput();
  for (int x, y, held = 1; held;) {
    platform::ReadPointer(&x, &y, &held);
    if (!held) break;
    PumpMessages(r, callback);
    platform::WaitForEvent(10);
    platform::PumpInput();
  }
  const uint32_t keys = platform::KeyPressCount();
  const uint32_t buttons = platform::ButtonPressCount();

  StartOver(player);
  // The player takes a moment to leave the end after a seek to the start.
  double started = TimerMs();
  while (!UserInterrupted(keys, buttons)) {
    const bool at_end = platform::MediaAtEnd(player);
    if (at_end && !loop) break;
    RestartDueVideo();
    PumpMessages(r, callback);
    if (at_end && TimerMs() - started > 100) {
      StartOver(player);
      started = TimerMs();
    }
    DrawVideoFrame(player);
    platform::WaitForEvent(4);
  }
  platform::MediaClose(player);

  // The player drew behind the renderer's back: its GL settings, the
  // picture the next frame starts from and the record of the shown frame
  // are all to be made anew.
  r->Reset2DState();
  r->PrepareNextFrame();
  r->draws.MarkStale();
  return 0;
}

int32_t PlayVideoLooped(const char* file_name) { return PlayVideo(file_name, 1); }
int32_t PlayVideoOnce(const char* file_name) { return PlayVideo(file_name, 0); }

}  // namespace qbx
