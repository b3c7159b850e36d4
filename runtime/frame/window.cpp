// Window and GL context (see window.h).
#include "frame/window.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/status.h"
#include "frame/clock.h"
#include "frame/end_program.h"
#include "frame/error_log.h"
#include "frame/frame_loop.h"
#include "frame/frame_slot.h"
#include "frame/quit_request.h"
#include "frame/scale_choice.h"
#include "frame/settings.h"
#include "gfx2d/draw_queue.h"
#include "gfx2d/frame_target.h"
#include "gfx2d/gl_extensions.h"
#include "input/input_state.h"

namespace qbx {
namespace {
std::string g_stored_caption;
bool g_warning_shown = false;

constexpr const char* kBuiltInWarning =
    "Please update your GFX adapter's driver. This program draws with OpenGL, and "
    "only a software renderer was found, so it will run slowly.\n\n"
    "Bitte aktualisieren Sie den Treiber Ihrer Grafikkarte. Dieses Programm zeichnet "
    "mit OpenGL, und es wurde nur ein Software-Renderer gefunden, daher wird es "
    "langsam laufen.";

// Message boxes are as wide as their longest line; lines of at most this
// many characters keep the box well inside a 1024-pixel-wide screen even
// in a large dialog font.
constexpr size_t kWarningLineLength = 60;

// Breaks each line of text at blanks so that no line is longer than width;
// a word longer than width is cut. The line breaks already in the text stay.
std::string WrapLines(const std::string& text, size_t width) {
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    while (line.size() > width) {
      size_t cut = line.rfind(' ', width);
      const bool at_blank = cut != std::string::npos && cut > 0;
      if (!at_blank) cut = width;
      out.append(line, 0, cut);
      out += '\n';
      line.erase(0, at_blank ? cut + 1 : cut);
    }
    out += line;
    if (end < text.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

void CheckSoftwareRenderer() {
  if (g_warning_shown) return;
  g_warning_shown = true;
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!IsSoftwareRenderer(name)) return;
  LogLine("*** OpenGL Software Emulation - update driver!\n");
  platform::ShowMessageBox("No OpenGL Hardware Drivers", SoftwareRendererWarningText().c_str());
}

// The factor a windowed start uses: the wanted one, at most what fits the
// work area with the window manager's frame around it.
int WindowedScale(const OpenGLDizevide& r) {
  if (!FrameScalingAvailable()) return 1;
  int ax = 0, ay = 0, aw = 0, ah = 0;
  if (!platform::GetWorkArea(&ax, &ay, &aw, &ah)) {
    return WantedScale() == kScaleFit ? 1 : WantedScale();
  }
  int top = 0, left = 0, bottom = 0, right = 0;
  platform::GetWindowBorders(&top, &left, &bottom, &right);
  const int fit = FittingScale(r.width, r.height, aw - left - right, ah - top - bottom);
  const int wanted = WantedScale();
  if (wanted == kScaleFit) return fit;
  if (wanted > fit) {
    LogLine("scale " + std::to_string(wanted) + " does not fit the work area, using " +
            std::to_string(fit) + "\n");
    return fit;
  }
  return wanted;
}

void LogLayout(const char* what) {
  const FrameLayout& l = CurrentLayout();
  char line[96];
  std::snprintf(line, sizeof line, "%s %dx%d, frame scale %d\n", what, l.window_w, l.window_h,
                l.scale);
  LogLine(line);
}

void LogFormatted(const char* format, const char* text) {
  std::string line(std::strlen(format) + std::strlen(text) + 1, '\0');
  std::snprintf(line.data(), line.size(), format, text);
  LogLine(line.c_str());
}
}  // namespace

bool IsSoftwareRenderer(const char* name) {
  if (!name) return false;
  static const char* const kSoftware[] = {"llvmpipe", "softpipe", "Software Rasterizer",
                                          "swrast", "SwiftShader", "Microsoft Basic Render"};
  if (std::strcmp(name, "Mesa Windows GDI Driver") == 0) return true;
  for (const char* s : kSoftware) {
    if (std::strstr(name, s)) return true;
  }
  return false;
}

std::string SoftwareRendererWarningText() {
  std::string text;
  if (FILE* f = std::fopen("opengldriver.txt", "rb")) {
    char buf[2048];
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    text.assign(buf, n);
  }
  return WrapLines(text.empty() ? kBuiltInWarning : text, kWarningLineLength);
}

void SetStoredCaption(const char* caption) { g_stored_caption = caption ? caption : ""; }
const char* StoredCaption() { return g_stored_caption.c_str(); }

int CreateGLWindow(OpenGLDizevide* r, int width, int height, int colour_depth, int frame_rate,
                   int multisample_count) {
  r->frame_period = FramePeriodFor(frame_rate);
  r->multisample_count = multisample_count;
  LogLine("WIN32 init video\n");

  int desktop_w = 0, desktop_h = 0, desktop_bpp = 32;
  platform::GetDesktopMode(&desktop_w, &desktop_h, &desktop_bpp);

  // A multisampled format may not exist: halve the count until one does, and
  // fall back to a plain format when even one sample fails.
  platform::WindowRequest request;
  request.title = "CQuorbix";
  request.width = width > 0 ? width : 640;
  request.height = height > 0 ? height : 480;
  std::string error;
  bool created = false;
  for (int samples = multisample_count; samples > 0 && !created; samples /= 2) {
    request.samples = samples;
    created = platform::CreateGLWindow(request, &error);
  }
  if (!created) {
    request.samples = 0;
    created = platform::CreateGLWindow(request, &error);
  }
  if (!created) {
    LogLine("window creation failed: " + error + "\n");
    return 0;
  }
  platform::GetWindowSize(&r->width, &r->height);
  r->colour_depth = colour_depth ? colour_depth : desktop_bpp;
  r->full_screen = false;

  CheckSoftwareRenderer();

  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  LogLine("get accurate timer - 1st call\n");
  r->next_frame_time = TimerMs();
  LogLine("flip - 1st call\n");
  PresentFrame(r, nullptr);

  LoadGLExtensions();
  const char* ext = GLExtensionString();
  r->bgra = std::strstr(ext, "_texture_format_BGRA8888") || std::strstr(ext, "GL_EXT_bgra");
  if (r->bgra) {
    LogLine("BGRA ext supported\n");
  } else {
    LogFormatted("BGRA ext NOT supported\n%s\n", ext);
  }

  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  r->max_texture_size = max_size;
  char line[64];
  std::snprintf(line, sizeof line, "Texture size limit: %d\n", max_size);
  LogLine(line);

  LogLine("init fbo\n");
  FrameScalingAvailable();  // asked while the window's own buffer is bound
  NoteWindowSize(*r, r->width, r->height);
  platform::HideWindow();
  LogLine("2D VP\n");
  r->Reset2DState();
  LogLine("DARO init [OK]\n");
  return 1;
}

int WindowedMode(OpenGLDizevide* r) {
  if (r->full_screen) {
    platform::LeaveFullScreen();
    platform::SleepMs(500);
  }
  platform::SetWindowBordered(true);
  // The user may make the window larger (the frame then grows by whole
  // factors) but not smaller than the frame.
  const int scale = WindowedScale(*r);
  const int ww = r->width * scale, wh = r->height * scale;
  platform::SetWindowResizable(FrameScalingAvailable());
  platform::SetWindowMinimumSize(r->width, r->height);
  platform::SetWindowSize(ww, wh);
  NoteWindowSize(*r, ww, wh);
  int ax = 0, ay = 0, aw = ww, ah = wh;
  platform::GetWorkArea(&ax, &ay, &aw, &ah);
  platform::SetWindowPosition(ax + (aw - ww) / 2, ay + (ah - wh) / 2);
  if (scale != 1) LogLayout("window");
  platform::ShowWindow();
  platform::RaiseWindow();
  r->SetViewport(0, 0, 0, 0);
  r->full_screen = false;
  return 1;
}

int FullScreenMode(OpenGLDizevide* r) {
  int dw = 0, dh = 0, dbpp = 0;
  platform::GetDesktopMode(&dw, &dh, &dbpp);
  int depth = (r->colour_depth != 0 && r->colour_depth != dbpp) ? r->colour_depth : 0;
  // A display mode of the frame's size is used as it always was; without
  // one the frame is enlarged on the desktop's own mode.
  const bool exact = platform::EnterFullScreen(r->width, r->height, depth) ||
                     platform::EnterFullScreen(r->width, r->height, 0);
  const bool desktop = !exact && FrameScalingAvailable() && platform::EnterDesktopFullScreen();
  if (exact) {
    NoteWindowSize(*r, r->width, r->height);
  } else if (desktop) {
    int ww = 0, wh = 0;  // now the size of the display it covers
    platform::GetWindowSize(&ww, &wh);
    NoteWindowSize(*r, ww, wh);
    LogLayout("full screen on the desktop's mode");
  } else {
    platform::Beep();
    LogLine("No Fullscreen Mode available\n");
    WindowedMode(r);
    return 0;
  }
  // Going full screen re-creates the window's frame timing from the current
  // period, truncated the way the rate was derived (1000/60 gives 59).
  int rate = r->frame_period > 0 ? static_cast<int>(1000.0 / r->frame_period) : 5;
  r->frame_period = FramePeriodFor(rate);
  r->next_frame_time = TimerMs();
  platform::ShowWindow();
  platform::RaiseWindow();
  r->SetViewport(0, 0, 0, 0);
  r->full_screen = true;
  return 1;
}

int SetScreenMode(OpenGLDizevide* r, int width, int height, int colour_depth, int full_screen) {
  NotePictureChange();
  if (width) r->width = width;
  if (height) r->height = height;
  if (colour_depth) r->colour_depth = colour_depth;
  return full_screen ? FullScreenMode(r) : WindowedMode(r);
}

int HideWindow(OpenGLDizevide* r) {
  if (r->full_screen) platform::LeaveFullScreen();
  platform::HideWindow();
  r->full_screen = false;
  PumpMessages(r, nullptr);
  return 1;
}

void DestroyGLWindow(OpenGLDizevide* r) {
  ReleaseFrameTarget();
  if (r->full_screen) platform::LeaveFullScreen();
  r->full_screen = false;
  platform::DestroyWindow();
  r->width = 0;
  r->height = 0;
}

int IsFullScreen() { return Renderer() && Renderer()->full_screen ? 1 : 0; }

void SetScreen(int width, int height, int full_screen) {
  ProjectSettings& s = Settings();
  s.window_width = width;
  s.window_height = height;
  s.full_screen = full_screen;
  if (!Renderer()) return;
  SetScreenMode(Renderer(), width, height, 0, full_screen);
  RebindWindow();
}

void RebindWindow() {
  if (InputState* input = Input()) input->ApplyMouseMode();
  for (int i = 0; i < 5; ++i) ShowScreen();
}

void HandleWindowEvent(const platform::Event& event) {
  switch (event.type) {
    case platform::EventType::kFocusLost:
      if (Settings().debug_mode == 0 && AutoPause == 1) {
        platform::SetWindowTitle((g_stored_caption + " <pause>").c_str());
        SetPaused(1);
      }
      break;
    case platform::EventType::kFocusGained:
      if (Settings().debug_mode == 0 && AutoPause == 1) {
        platform::SetWindowTitle(g_stored_caption.c_str());
        SetPaused(0);
      }
      break;
    case platform::EventType::kCloseRequest:
      RequestQuit(kQuitWindowClose);  // ends the program unless it holds the requests
      break;
    case platform::EventType::kResized:
      if (OpenGLDizevide* r = Renderer()) {
        NotePictureChange();
        if (FrameScalingAvailable()) {
          // The frame keeps its size; the window shows it by the largest
          // whole factor that fits.
          NoteWindowSize(*r, event.x, event.y);
        } else {
          r->width = event.x;
          r->height = event.y;
          NoteWindowSize(*r, 0, 0);
          r->SetViewport(0, 0, 0, 0);
        }
      }
      break;
    case platform::EventType::kExposed:
      // What the window showed is gone: the next frame is drawn in full.
      NotePictureChange();
      break;
    default:
      break;
  }
}

}  // namespace qbx
