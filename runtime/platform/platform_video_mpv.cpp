// Media playback on libmpv (see platform.h, "Media playback").
//
// One mpv instance per opened file, kept paused and open at the end of the
// file, so that the runtime decides when a video starts over. In the
// program's window the frames come through mpv's render API into our GL
// context; in a window of its own mpv's video output shows them from its own
// threads. mpv reads no configuration, binds no keys and shows no on-screen
// display, and falls back to a silent audio output when no device opens.
#include <SDL.h>
#include <sys/stat.h>

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/mpv_library.h"
#include "platform/platform.h"
#include "platform/sdl_internal.h"

namespace qbx::platform {

struct MediaPlayer {
  mpv_handle* mpv = nullptr;
  mpv_render_context* render = nullptr;
};

namespace {

// How long a file may take to open before it counts as unplayable.
constexpr int kOpenTimeoutMs = 10000;

void* GLLookup(void*, const char* name) { return GLProcAddress(name); }

// mpv keeps its events in a queue of its own; nothing here waits on them but
// the open, so they are only taken away so the queue never fills.
void DrainEvents(MediaPlayer* p) {
  while (mpv_wait_event(p->mpv, 0)->event_id != MPV_EVENT_NONE) {
  }
}

double DoubleProperty(MediaPlayer* p, const char* name, double fallback) {
  double v = 0;
  return mpv_get_property(p->mpv, name, MPV_FORMAT_DOUBLE, &v) >= 0 && std::isfinite(v) ? v
                                                                                         : fallback;
}

int64_t IntProperty(MediaPlayer* p, const char* name, int64_t fallback) {
  int64_t v = 0;
  return mpv_get_property(p->mpv, name, MPV_FORMAT_INT64, &v) >= 0 ? v : fallback;
}

// True when the loaded file has a picture or a sound track to play.
bool HasPlayableTrack(MediaPlayer* p) {
  const int64_t count = IntProperty(p, "track-list/count", 0);
  for (int64_t i = 0; i < count; ++i) {
    const std::string key = "track-list/" + std::to_string(i) + "/type";
    char* type = mpv_get_property_string(p->mpv, key.c_str());
    const bool playable = type && (std::strcmp(type, "video") == 0 || std::strcmp(type, "audio") == 0);
    mpv_free(type);
    if (playable) return true;
  }
  return false;
}

// Waits for the file to be loaded or refused.
bool AwaitLoad(MediaPlayer* p, std::string* reason) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenTimeoutMs);
  for (;;) {
    const double left =
        std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      *reason = "the file took too long to open";
      return false;
    }
    mpv_event* e = mpv_wait_event(p->mpv, left);
    if (e->event_id == MPV_EVENT_FILE_LOADED) {
      if (HasPlayableTrack(p)) return true;
      *reason = "no picture or sound in the file";
      return false;
    }
    if (e->event_id == MPV_EVENT_END_FILE) {
      auto* end = static_cast<mpv_event_end_file*>(e->data);
      *reason = end->reason == MPV_END_FILE_REASON_ERROR ? mpv_error_string(end->error)
                                                          : "the file could not be played";
      return false;
    }
    if (e->event_id == MPV_EVENT_SHUTDOWN) {
      *reason = "the player stopped";
      return false;
    }
  }
}

bool SetOptions(mpv_handle* mpv, MediaSurface surface) {
  const char* options[][2] = {
      {"config", "no"},
      {"terminal", "no"},
      {"load-scripts", "no"},
      {"ytdl", "no"},
      {"input-default-bindings", "no"},
      {"input-vo-keyboard", "no"},
      {"input-cursor", "no"},
      {"osd-level", "0"},
      {"stop-screensaver", "no"},
      {"hwdec", "no"},
      {"audio-fallback-to-null", "yes"},
      {"keep-open", "yes"},
      {"idle", "yes"},
      {"pause", "yes"},
      {"background", "#000000"},
  };
  for (auto& o : options) {
    if (mpv_set_option_string(mpv, o[0], o[1]) < 0) return false;
  }
  if (surface == MediaSurface::kProgramWindow) return mpv_set_option_string(mpv, "vo", "libmpv") >= 0;
  return mpv_set_option_string(mpv, "vo", "gpu,x11") >= 0 &&
         mpv_set_option_string(mpv, "title", "${filename}") >= 0 &&
         mpv_set_option_string(mpv, "border", "no") >= 0 &&
         mpv_set_option_string(mpv, "cursor-autohide", "always") >= 0;
}

}  // namespace

MediaPlayer* MediaOpen(const std::string& path, MediaSurface surface, std::string* reason) {
  // Only regular files: the player would wait for ever on a named pipe
  // without a writer, and could not be closed while it does.
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *reason = "not a regular file";
    return nullptr;
  }
  if (!LoadMpv(reason)) return nullptr;
  auto* p = new MediaPlayer;
  p->mpv = mpv_create();
  if (!p->mpv) {
    *reason = "the media player could not be started";
    delete p;
    return nullptr;
  }
  if (!SetOptions(p->mpv, surface) || mpv_initialize(p->mpv) < 0) {
    *reason = "the media player could not be set up";
    MediaClose(p);
    return nullptr;
  }
  if (surface == MediaSurface::kProgramWindow) {
    mpv_opengl_init_params gl_init{GLLookup, nullptr};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl_init},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    const int rc = mpv_render_context_create(&p->render, p->mpv, params);
    if (rc < 0) {
      p->render = nullptr;
      *reason = std::string("no video drawing in this GL context: ") + mpv_error_string(rc);
      MediaClose(p);
      return nullptr;
    }
  }
  // The name goes over as the player's own argument, never through its
  // command parser, so any character in it is safe.
  const char* load[] = {"loadfile", path.c_str(), nullptr};
  if (mpv_command(p->mpv, load) < 0 || !AwaitLoad(p, reason)) {
    MediaClose(p);
    return nullptr;
  }
  return p;
}

void MediaClose(MediaPlayer* p) {
  if (!p) return;
  // The render context goes before the player it draws for.
  if (p->render) mpv_render_context_free(p->render);
  if (p->mpv) mpv_terminate_destroy(p->mpv);
  delete p;
}

bool MediaVideoSize(MediaPlayer* p, int* width, int* height) {
  const int64_t w = IntProperty(p, "width", 0), h = IntProperty(p, "height", 0);
  if (w <= 0 || h <= 0) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

double MediaLength(MediaPlayer* p) { return DoubleProperty(p, "duration", 0) * 1000.0; }

double MediaPosition(MediaPlayer* p) {
  DrainEvents(p);
  return DoubleProperty(p, "time-pos", 0) * 1000.0;
}

bool MediaAtEnd(MediaPlayer* p) {
  DrainEvents(p);
  int flag = 0;
  return mpv_get_property(p->mpv, "eof-reached", MPV_FORMAT_FLAG, &flag) >= 0 && flag;
}

void MediaSeekToStart(MediaPlayer* p) {
  const char* seek[] = {"seek", "0", "absolute+exact", nullptr};
  mpv_command(p->mpv, seek);
}

void MediaSetPaused(MediaPlayer* p, bool paused) {
  int flag = paused ? 1 : 0;
  mpv_set_property(p->mpv, "pause", MPV_FORMAT_FLAG, &flag);
}

void MediaSetVolume(MediaPlayer* p, int volume) {
  // mpv counts in percent of the file's loudness.
  double percent = (volume < 0 ? 0 : volume > 1000 ? 1000 : volume) / 10.0;
  mpv_set_property(p->mpv, "volume", MPV_FORMAT_DOUBLE, &percent);
}

bool MediaDrawFrame(MediaPlayer* p, int width, int height) {
  if (!p->render || width <= 0 || height <= 0) return false;
  if (!(mpv_render_context_update(p->render) & MPV_RENDER_UPDATE_FRAME)) return false;
  mpv_opengl_fbo fbo{0, width, height, 0};
  int flip_y = 1;
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
      {MPV_RENDER_PARAM_FLIP_Y, &flip_y},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  // mpv sets whatever GL state it needs; the 2D renderer finds its own
  // settings (clear colour, viewport, bindings, pixel store) unchanged.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  const bool drew = mpv_render_context_render(p->render, params) >= 0;
  glPopClientAttrib();
  glPopAttrib();
  return drew;
}

void MediaFramePresented(MediaPlayer* p) {
  if (p->render) mpv_render_context_report_swap(p->render);
}

void FocusProgramWindow() {
  if (SDL_Window* w = sdl::Window()) SDL_SetWindowInputFocus(w);
}

}  // namespace qbx::platform
