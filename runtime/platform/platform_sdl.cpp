// SDL2 backend of the platform layer: window, GL context, events, keyboard
// state, clocks and message boxes.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/sdl_internal.h"
#include "platform/sdl_keymap.h"

namespace qbx::platform {
namespace {

// The one window this backend drives; each window call below does nothing while it is null, and
// CreateGLWindow replaces it only once a new window has a current context.
SDL_Window* g_window = nullptr;
// The GL context outlives windows: CreateGLWindow reuses it for a new window whenever it can be
// made current there, and only DestroyGLContext or a change of sample count drops it.
SDL_GLContext g_context = nullptr;
// Multisample count the current context was created for, compared with each new window request.
int g_context_samples = 0;
// Set once VideoInit succeeds, so later VideoInit calls return at once and ShowMessageBox knows
// SDL video is running.
bool g_video_up = false;

// Window id 0 counts as ours, so events that name no window are taken as belonging to the one
// window; with no window at all, no window event is ours.
bool IsOurWindow(Uint32 window_id) {
  return g_window && (window_id == 0 || window_id == SDL_GetWindowID(g_window));
}

// Typed text arrives as UTF-8; the runtime's text is single-byte, so
// characters above 255 cannot be represented and are dropped.
std::string Utf8ToBytes(const char* utf8) {
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    unsigned cp = 0;
    int extra = 0;
    // Example: 'é' arrives as C3 A9; the lead C3 gives cp 3 with one extra byte, then (3 << 6) |
    // 0x29 = 0xE9, which fits a byte and is kept. A byte that cannot lead a sequence is skipped on
    // its own.
    if (*p < 0x80) {
      cp = *p;
    } else if ((*p & 0xE0) == 0xC0) {
      cp = *p & 0x1F;
      extra = 1;
    } else if ((*p & 0xF0) == 0xE0) {
      cp = *p & 0x0F;
      extra = 2;
    } else if ((*p & 0xF8) == 0xF0) {
      cp = *p & 0x07;
      extra = 3;
    } else {
      ++p;
      continue;
    }
    ++p;
    bool ok = true;
    for (int i = 0; i < extra; ++i) {
      // A bad continuation byte is not consumed, so it is read again as the next lead; the
      // terminating zero also fails this test, so decoding never steps past the end.
      if ((*p & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (*p & 0x3F);
      ++p;
    }
    if (ok && cp <= 0xFF) out.push_back(static_cast<char>(cp));
  }
  return out;
}

// Translates an SDL event for our window; false when it is not one we report.
bool Translate(const SDL_Event& e, Event* out) {
  *out = Event{};
  // The output was reset above, so each case fills only the fields its event type uses and the
  // rest keep their defaults.
  switch (e.type) {
    case SDL_QUIT:
      out->type = EventType::kCloseRequest;
      return true;
    case SDL_WINDOWEVENT:
      if (!IsOurWindow(e.window.windowID)) return false;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          out->type = EventType::kCloseRequest;
          return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          out->type = EventType::kFocusGained;
          return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          out->type = EventType::kFocusLost;
          return true;
        // The new size travels in x and y.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          out->type = EventType::kResized;
          out->x = e.window.data1;
          out->y = e.window.data2;
          return true;
        // All three are reported alike as kExposed.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          out->type = EventType::kExposed;
          return true;
        default:
          return false;
      }
    // Key events are not checked against the window id; the repeat flag is passed on so the caller
    // can tell auto-repeat from a fresh press.
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out->type = e.type == SDL_KEYDOWN ? EventType::kKeyDown : EventType::kKeyUp;
      out->key = DikFromSdl(e.key.keysym.scancode);
      out->repeat = e.key.repeat != 0;
      return true;
    case SDL_TEXTINPUT:
      out->type = EventType::kText;
      out->text = Utf8ToBytes(e.text.text);
      // Text whose characters all lie above 255 converts to nothing and is not reported.
      return !out->text.empty();
    case SDL_MOUSEMOTION:
      out->type = EventType::kMouseMotion;
      out->x = e.motion.x;
      out->y = e.motion.y;
      out->dx = e.motion.xrel;
      out->dy = e.motion.yrel;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out->type = EventType::kMouseButton;
      out->button = e.button.button;
      out->pressed = e.type == SDL_MOUSEBUTTONDOWN;
      out->x = e.button.x;
      out->y = e.button.y;
      return true;
    case SDL_MOUSEWHEEL:
      out->type = EventType::kMouseWheel;
      // Only vertical movement is reported, with the amount SDL gives; NoteInputEvent separately
      // counts one step per wheel event for ReadMouseDevice.
      out->wheel = e.wheel.y;
      return true;
    default:
      return false;
  }
}

}  // namespace

SDL_Window* sdl::Window() { return g_window; }

bool VideoInit(std::string* error) {
  if (g_video_up) return true;
  const char* wanted_driver = SDL_getenv("SDL_VIDEODRIVER");
  const char* x_display = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  // Refuses before SDL_Init when neither an explicit driver nor an X11 or Wayland display is
  // named.
  if (!(wanted_driver && *wanted_driver) && !(x_display && *x_display) &&
      !(wayland && *wayland)) {
    if (error) *error = "no display (DISPLAY is not set)";
    return false;
  }
  // Keep the compositor from being told to bypass us and keep the screen
  // saver off for the program's lifetime.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  // Without a display SDL quietly picks a driver that draws nowhere; a
  // program nobody can see is a failure unless that driver was asked for.
  const char* driver = SDL_GetCurrentVideoDriver();
  // The driver asked for is read again here to compare with the one SDL chose; naming "dummy" or
  // "offscreen" explicitly is what lets such a run succeed.
  const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(wanted && std::strcmp(wanted, driver) == 0)) {
    if (error) *error = "no display (DISPLAY is not set or cannot be reached)";
    SDL_Quit();
    return false;
  }
  // The press records of the input half start counting from this point; the watch is installed
  // once however often video is brought up.
  sdl::WatchPresses();
  g_video_up = true;
  return true;
}

bool CreateGLWindow(const WindowRequest& request, std::string* error) {
  // GL attributes must be set before the window is created, because SDL picks the window's pixel
  // format from them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, request.samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, request.samples > 0 ? request.samples : 0);

  SDL_Window* window =
      SDL_CreateWindow(request.title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                       request.width, request.height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) {
    if (error) *error = SDL_GetError();
    return false;
  }
  // A context made for another multisample format cannot serve this window.
  if (g_context && g_context_samples != request.samples) DestroyGLContext();
  // Example: a context made for 4 samples is reused by a second 4-sample window; a 0-sample
  // request drops it above, creates a new one here and records 0.
  if (!g_context || SDL_GL_MakeCurrent(window, g_context) != 0) {
    if (g_context) SDL_GL_DeleteContext(g_context);
    g_context = SDL_GL_CreateContext(window);
    if (!g_context || SDL_GL_MakeCurrent(window, g_context) != 0) {
      if (error) *error = SDL_GetError();
      if (g_context) SDL_GL_DeleteContext(g_context);
      g_context = nullptr;
      SDL_DestroyWindow(window);
      return false;
    }
    g_context_samples = request.samples;
  }
  // The old window is destroyed only after the new one has a current context, so a failed attempt
  // leaves the previous window in place.
  if (g_window) SDL_DestroyWindow(g_window);
  g_window = window;
  return true;
}

void DestroyWindow() {
  if (!g_window) return;
  // The context is released from the window first and kept, ready for the next CreateGLWindow.
  SDL_GL_MakeCurrent(g_window, nullptr);
  SDL_DestroyWindow(g_window);
  g_window = nullptr;
}

void DestroyGLContext() {
  if (!g_context) return;
  SDL_GL_DeleteContext(g_context);
  g_context = nullptr;
}

void SetWindowTitle(const char* title) {
  if (g_window) SDL_SetWindowTitle(g_window, title ? title : "");
}

void ShowWindow() {
  if (g_window) SDL_ShowWindow(g_window);
}
void HideWindow() {
  if (g_window) SDL_HideWindow(g_window);
}
void RaiseWindow() {
  if (g_window) SDL_RaiseWindow(g_window);
}
void SetWindowBordered(bool bordered) {
  if (g_window) SDL_SetWindowBordered(g_window, bordered ? SDL_TRUE : SDL_FALSE);
}
void SetWindowPosition(int x, int y) {
  if (g_window) SDL_SetWindowPosition(g_window, x, y);
}
void SetWindowSize(int width, int height) {
  if (g_window) SDL_SetWindowSize(g_window, width, height);
}
void GetWindowSize(int* width, int* height) {
  *width = *height = 0;
  // With no window the size reads as 0 by 0.
  if (g_window) SDL_GetWindowSize(g_window, width, height);
}

void SetWindowResizable(bool resizable) {
  if (g_window) SDL_SetWindowResizable(g_window, resizable ? SDL_TRUE : SDL_FALSE);
}
void SetWindowMinimumSize(int width, int height) {
  if (g_window) SDL_SetWindowMinimumSize(g_window, width, height);
}
bool GetWindowBorders(int* top, int* left, int* bottom, int* right) {
  *top = *left = *bottom = *right = 0;
  // On failure all four borders read as 0.
  if (!g_window || SDL_GetWindowBordersSize(g_window, top, left, bottom, right) != 0) {
    *top = *left = *bottom = *right = 0;
    return false;
  }
  return true;
}

bool WindowHasFocus() {
  return g_window && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool GetWorkArea(int* x, int* y, int* width, int* height) {
  // With no window, or when SDL cannot tell its display, the first display is used; usable bounds
  // leave out areas the desktop reserves.
  int display = g_window ? SDL_GetWindowDisplayIndex(g_window) : 0;
  if (display < 0) display = 0;
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(display, &r) != 0) return false;
  *x = r.x;
  *y = r.y;
  *width = r.w;
  *height = r.h;
  return true;
}

bool GetDesktopMode(int* width, int* height, int* bits_per_pixel) {
  SDL_DisplayMode mode;
  // Always the first display, whichever one the window is on.
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
  *width = mode.w;
  *height = mode.h;
  *bits_per_pixel = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
  if (*bits_per_pixel == 24) *bits_per_pixel = 32;  // 24-bit colour in 32-bit pixels
  return true;
}

bool EnterFullScreen(int width, int height, int bits_per_pixel) {
  if (!g_window) return false;
  int display = SDL_GetWindowDisplayIndex(g_window);
  if (display < 0) display = 0;
  // Only an exact mode counts: a program asking for 640 x 480 must not end up
  // stretched over some other resolution.
  int count = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
    if (mode.w != width || mode.h != height) continue;
    int bpp = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    // A depth of 0 accepts any mode of the right size, and 32 also accepts 24, matching how
    // GetDesktopMode reports 24; a mode SDL refuses is skipped, but failing to switch to full
    // screen ends the search.
    if (bits_per_pixel != 0 && bpp != bits_per_pixel && !(bits_per_pixel == 32 && bpp == 24))
      continue;
    if (SDL_SetWindowDisplayMode(g_window, &mode) != 0) continue;
    if (SDL_SetWindowFullscreen(g_window, SDL_WINDOW_FULLSCREEN) != 0) return false;
    return true;
  }
  return false;
}

bool EnterDesktopFullScreen() {
  if (!g_window) return false;
  int display = SDL_GetWindowDisplayIndex(g_window);
  if (display < 0) display = 0;
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(display, &bounds) != 0) return false;
  // The window is made to cover the display first, so it is full screen
  // also where no window manager acts on the request that follows.
  SDL_SetWindowBordered(g_window, SDL_FALSE);
  SDL_SetWindowPosition(g_window, bounds.x, bounds.y);
  SDL_SetWindowSize(g_window, bounds.w, bounds.h);
  return SDL_SetWindowFullscreen(g_window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

void LeaveFullScreen() {
  // Flags 0 leave both exclusive and desktop full screen.
  if (g_window) SDL_SetWindowFullscreen(g_window, 0);
}

void SwapBuffers() {
  if (g_window) SDL_GL_SwapWindow(g_window);
}

void* GLProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

void SetPointerVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void InhibitScreenSaver() { SDL_DisableScreenSaver(); }

bool PollEvent(Event* event) {
  SDL_Event e;
  // Every event taken, reported or not, goes through NoteInputEvent first so wheel steps and
  // joystick plugging are noted; the loop drains until one is ours.
  while (SDL_PollEvent(&e)) {
    sdl::NoteInputEvent(e);
    if (Translate(e, event)) return true;
  }
  return false;
}

bool PeekEvent(Event* event) {
  SDL_PumpEvents();
  SDL_Event e;
  // A reportable event stays in the queue for the next PollEvent, which notes it when it takes it;
  // only events that are not ours are removed and noted here.
  while (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    if (Translate(e, event)) return true;
    // Not one of ours: take it so the next one can be looked at.
    SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    sdl::NoteInputEvent(e);
  }
  return false;
}

// True when an event is waiting; with a null event SDL leaves it in the queue.
bool WaitForEvent(int timeout_ms) { return SDL_WaitEventTimeout(nullptr, timeout_ms) == 1; }

void PumpInput() { SDL_PumpEvents(); }

void ReadKeyboard(uint8_t state[256]) {
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  for (int dik = 0; dik < 256; ++dik) {
    SDL_Scancode sc = SdlFromDik(dik);
    // Indexed by DIK code: 0x80 for a held key, 0 otherwise; codes with no SDL scancode or beyond
    // SDL's array read as up.
    state[dik] = (sc != SDL_SCANCODE_UNKNOWN && sc < count && keys[sc]) ? 0x80 : 0;
  }
}

void ReadPointer(int* x, int* y, int* buttons) {
  Uint32 state = SDL_GetMouseState(x, y);
  // Before the pointer has entered the window SDL knows no position in it;
  // the system pointer's place relative to the window is the answer then.
  if (g_window && SDL_GetMouseFocus() != g_window) {
    int gx = 0, gy = 0, wx = 0, wy = 0;
    state = SDL_GetGlobalMouseState(&gx, &gy);
    // Example: the system pointer at 500,300 with the window at 100,50 gives 400,250; outside the
    // window the result can be negative or beyond its size.
    SDL_GetWindowPosition(g_window, &wx, &wy);
    *x = gx - wx;
    *y = gy - wy;
  }
  *buttons = ((state & SDL_BUTTON_LMASK) ? 1 : 0) | ((state & SDL_BUTTON_RMASK) ? 2 : 0) |
             ((state & SDL_BUTTON_MMASK) ? 4 : 0);
}

// Seconds elapsed are differences of CounterValue divided by CounterFrequency.
uint64_t CounterValue() { return SDL_GetPerformanceCounter(); }
uint64_t CounterFrequency() { return SDL_GetPerformanceFrequency(); }
// Milliseconds since SDL started, in 32 bits, so the count wraps after about 49 days.
uint32_t TickCount() { return SDL_GetTicks(); }
void SleepMs(int ms) {
  // Zero or negative waits return at once.
  if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
}

bool ShowMessageBox(const char* title, const char* text) {
  // A modal box would hang an automated run that nobody can click through.
  const bool automated = SwitchedOn("QBX_NO_DIALOGS") || std::getenv("CI") != nullptr;
  // True only when the box was actually shown; otherwise the text goes to stderr and false is
  // returned. With no window the box has no parent.
  if (!automated && g_video_up &&
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title, text, g_window) == 0)
    return true;
  std::fprintf(stderr, "%s: %s\n", title, text);
  std::fflush(stderr);
  return false;
}

}  // namespace qbx::platform
