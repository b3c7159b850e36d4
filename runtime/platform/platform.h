// Platform layer: everything the runtime needs from the operating system.
//
// Portable runtime code calls only these functions; the one backend today is
// SDL2 (window, GL context, events, input) plus POSIX (files, clocks,
// processes), in platform_sdl.cpp and platform_posix.cpp. Keyboard keys are
// reported as DIK scan codes (the runtime's key numbering), never as SDL codes.
#pragma once

#include <cstdint>
#include <string>

namespace qbx::platform {

// ---- Video, window and GL context ------------------------------------------

// Starts the video driver. Fails when no display can be reached; the reason
// goes to *error.
bool VideoInit(std::string* error);

struct WindowRequest {
  const char* title = "";
  int width = 640;
  int height = 480;
  int samples = 0;  // multisample count; 0 for none
};

// Creates the one window with a compatibility GL context (double buffer,
// depth 24, stencil 8) and makes the context current. The window starts
// hidden. A context that already exists is kept and made current on the new
// window, so textures survive a re-creation.
bool CreateGLWindow(const WindowRequest& request, std::string* error);
void DestroyWindow();
// Destroys the GL context; only the end path does this (after the window).
void DestroyGLContext();

void SetWindowTitle(const char* title);
void ShowWindow();
void HideWindow();
void RaiseWindow();
void SetWindowBordered(bool bordered);
void SetWindowPosition(int x, int y);
void SetWindowSize(int width, int height);
void GetWindowSize(int* width, int* height);
bool WindowHasFocus();

// The usable part of the display the window is on (without panels).
bool GetWorkArea(int* x, int* y, int* width, int* height);
bool GetDesktopMode(int* width, int* height, int* bits_per_pixel);
// Switches the window to an exclusive full-screen display mode.
bool EnterFullScreen(int width, int height, int bits_per_pixel);
void LeaveFullScreen();

void SwapBuffers();
void* GLProcAddress(const char* name);

// Shows or removes the system pointer over the window.
void SetPointerVisible(bool visible);

// Keeps the screen saver and display power-down away while the program runs.
void InhibitScreenSaver();

// ---- Events -----------------------------------------------------------------

enum class EventType {
  kNone,
  kCloseRequest,  // the user closed the window
  kFocusGained,
  kFocusLost,
  kKeyDown,       // key = DIK scan code
  kKeyUp,
  kText,          // text = typed characters, one byte each
  kMouseMotion,
  kMouseButton,
  kMouseWheel,
  kResized,
  kExposed,       // the window's content was lost or shown again
};

struct Event {
  EventType type = EventType::kNone;
  int key = 0;        // DIK scan code for key events
  bool repeat = false;
  std::string text;   // typed text in single bytes
  int x = 0, y = 0;   // pointer position (client pixels)
  int dx = 0, dy = 0; // motion
  int button = 0;     // 1 left, 2 middle, 3 right
  bool pressed = false;
  int wheel = 0;
};

// Takes the next waiting event for the window; false when none is waiting.
bool PollEvent(Event* event);
// Looks at the next waiting event without taking it.
bool PeekEvent(Event* event);
// Waits until an event is waiting or timeout_ms milliseconds have passed,
// without taking it; false on timeout.
bool WaitForEvent(int timeout_ms);

// Takes the system's waiting input into the event queue without handling
// any event: held keys, buttons and the press records below are brought up
// to date.
void PumpInput();

// 256 bytes indexed by DIK scan code, bit 7 set while the key is down.
void ReadKeyboard(uint8_t state[256]);

// Presses are recorded the moment they reach the program, so a key or
// button that goes down and up again between two reads is not lost.
// Sets bit 7 of pressed[k] for every key k that went down since the last
// call (other bits and bytes stay) and forgets those presses.
void TakeKeyPresses(uint8_t pressed[256]);
// Buttons (bit 0 left, 1 right, 2 middle) that went down since the last
// call; forgets them.
int TakeButtonPresses();
// Running counts of key presses (auto-repeat left out) and of button
// presses; they only grow, so a wait compares them with an earlier value.
uint32_t KeyPressCount();
uint32_t ButtonPressCount();

// Pointer position in window pixels and buttons (bit 0 left, 1 right,
// 2 middle), as of the last event pump.
void ReadPointer(int* x, int* y, int* buttons);

// The mouse as a device: relative mode hides the pointer, keeps it in the
// window and reports movement instead of positions.
void SetRelativeMouse(bool on);
bool RelativeMouse();
// Movement and wheel steps since the last read, and the buttons now.
void ReadMouseDevice(int* dx, int* dy, int* wheel, int* buttons);
void WarpPointer(int x, int y);

// Character that a DIK key gives in the current keyboard layout with the
// current shift state; 0 when it gives none.
int KeyToChar(int dik);

// ---- Joysticks --------------------------------------------------------------

struct JoystickState {
  int32_t axes[6] = {};    // X, Y, Z, Rx, Ry, Rz in -32768..32768
  int32_t sliders[2] = {};
  uint32_t pov[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};  // centred
  uint8_t buttons[32] = {};  // 128 while pressed
};

// Opens the joysticks attached now; later ones are picked up by the event
// pump. At most 10 are kept.
void InitJoysticks();
void QuitJoysticks();
int JoystickCount();
std::string JoystickName(int index);
// False (and a zeroed state) for an index without a joystick.
bool ReadJoystick(int index, JoystickState* state);
// Rumbles with strengths 0..1 for the given time; false when the device
// cannot.
bool RumbleJoystick(int index, double low, double high, int milliseconds);

// ---- Time -------------------------------------------------------------------

// High-resolution counter; frequency 0 means the counter is unusable.
uint64_t CounterValue();
uint64_t CounterFrequency();
uint32_t TickCount();  // milliseconds since some fixed moment
void SleepMs(int ms);

// ---- System -----------------------------------------------------------------

std::string ExecutablePath();  // full path of the running program
std::string TempFolder();      // TMPDIR or /tmp, ending in '/'
std::string CurrentDirectory();
bool ChangeDirectory(const std::string& path);
bool DeleteFile(const std::string& path);

// True while a debugger (a tracer) is attached to the process.
bool DebuggerAttached();
// Hands a text to the attached debugger's output.
void DebuggerOutput(const char* text);

// Starts a command line as a new process (through the shell), without
// waiting for it. False when it could not be started.
bool StartProcess(const std::string& command_line);

// Makes sure standard input and output reach a console: streams that are
// already open stay as they are; closed ones are bound to the terminal.
void OpenConsole();

// Shows a message box, blocking until it is dismissed, when the process runs
// interactively; otherwise writes the title and text to stderr. Returns true
// when a box was shown.
bool ShowMessageBox(const char* title, const char* text);
void Beep();

}  // namespace qbx::platform
