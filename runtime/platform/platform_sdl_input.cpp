// SDL2 backend of the platform layer, input half: the records of key and
// button presses, the mouse as a device (relative movement, wheel),
// characters of keys in the current layout, and joysticks with
// hot-plugging and rumble.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <string>

#include "platform/platform.h"
#include "platform/sdl_internal.h"
#include "platform/sdl_keymap.h"

namespace qbx::platform {
namespace {

int g_wheel_steps = 0;
bool g_relative = false;

// Press records, written by an event watch: SDL calls it as each event
// enters its queue, at the moment the held-key and button states change,
// whoever takes the event out of the queue later. Atomic because SDL may
// queue events from other threads on some systems.
std::atomic<uint64_t> g_key_presses[4];  // one bit per DIK code
std::atomic<int> g_button_presses{0};
std::atomic<uint32_t> g_key_press_count{0};
std::atomic<uint32_t> g_button_press_count{0};
bool g_watching = false;

int ButtonBit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
  }
}

int NotePress(void*, SDL_Event* e) {
  if (e->type == SDL_KEYDOWN && !e->key.repeat) {
    const int dik = DikFromSdl(e->key.keysym.scancode);
    if (dik > 0) g_key_presses[dik / 64].fetch_or(uint64_t{1} << (dik % 64));
    g_key_press_count.fetch_add(1);
  } else if (e->type == SDL_MOUSEBUTTONDOWN) {
    if (const int bit = ButtonBit(e->button.button)) {
      g_button_presses.fetch_or(bit);
      g_button_press_count.fetch_add(1);
    }
  }
  return 1;
}

constexpr int kMaxJoysticks = 10;
struct Joystick {
  SDL_Joystick* device = nullptr;
  SDL_JoystickID id = -1;
};
std::array<Joystick, kMaxJoysticks> g_joysticks;
bool g_joystick_up = false;

void OpenJoystick(int device_index) {
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
  for (const Joystick& j : g_joysticks) {
    if (j.device && j.id == id) return;
  }
  for (Joystick& j : g_joysticks) {
    if (j.device) continue;
    j.device = SDL_JoystickOpen(device_index);
    if (j.device) j.id = SDL_JoystickInstanceID(j.device);
    return;
  }
}

void CloseJoystick(SDL_JoystickID id) {
  for (Joystick& j : g_joysticks) {
    if (j.device && j.id == id) {
      SDL_JoystickClose(j.device);
      j = Joystick{};
    }
  }
}

// Joysticks keep their numbers while others come and go; the count is that
// of the slots up to the last one in use.
SDL_Joystick* JoystickAt(int index) {
  if (index < 0 || index >= kMaxJoysticks) return nullptr;
  return g_joysticks[index].device;
}

// SDL axes run -32768..32767; the runtime's range is symmetric.
int32_t ScaleAxis(Sint16 v) { return v > 0 ? static_cast<int32_t>(v) * 32768 / 32767 : v; }

uint32_t HatToPov(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
  }
}

// Shifted ASCII symbols of the number row and punctuation, for layouts whose
// unshifted symbol is plain ASCII.
char ShiftedSymbol(char c) {
  static const char kFrom[] = "1234567890-=[];'`\\,./";
  static const char kTo[] = "!@#$%^&*()_+{}:\"~|<>?";
  for (int i = 0; kFrom[i]; ++i) {
    if (kFrom[i] == c) return kTo[i];
  }
  return c;
}

}  // namespace

namespace sdl {
void NoteInputEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEWHEEL:
      g_wheel_steps += e.wheel.y > 0 ? 1 : (e.wheel.y < 0 ? -1 : 0);
      break;
    case SDL_JOYDEVICEADDED:
      if (g_joystick_up) OpenJoystick(e.jdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      if (g_joystick_up) CloseJoystick(e.jdevice.which);
      break;
    default:
      break;
  }
}

void WatchPresses() {
  if (g_watching) return;
  SDL_AddEventWatch(NotePress, nullptr);
  g_watching = true;
}
}  // namespace sdl

void TakeKeyPresses(uint8_t pressed[256]) {
  for (int word = 0; word < 4; ++word) {
    const uint64_t bits = g_key_presses[word].exchange(0);
    for (int b = 0; b < 64; ++b) {
      if (bits & (uint64_t{1} << b)) pressed[word * 64 + b] |= 0x80;
    }
  }
}

int TakeButtonPresses() { return g_button_presses.exchange(0); }
uint32_t KeyPressCount() { return g_key_press_count.load(); }
uint32_t ButtonPressCount() { return g_button_press_count.load(); }

void SetRelativeMouse(bool on) {
  g_relative = on;
  SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
  int dx, dy;
  SDL_GetRelativeMouseState(&dx, &dy);  // start counting from now
}

bool RelativeMouse() { return g_relative; }

void ReadMouseDevice(int* dx, int* dy, int* wheel, int* buttons) {
  SDL_PumpEvents();
  Uint32 state = SDL_GetRelativeMouseState(dx, dy);
  *buttons = ((state & SDL_BUTTON_LMASK) ? 1 : 0) | ((state & SDL_BUTTON_RMASK) ? 2 : 0) |
             ((state & SDL_BUTTON_MMASK) ? 4 : 0);
  *wheel = g_wheel_steps;
  g_wheel_steps = 0;
}

void WarpPointer(int x, int y) {
  if (sdl::Window()) SDL_WarpMouseInWindow(sdl::Window(), x, y);
}

int KeyToChar(int dik) {
  SDL_Scancode sc = SdlFromDik(dik);
  if (sc == SDL_SCANCODE_UNKNOWN) return 0;
  SDL_Keycode key = SDL_GetKeyFromScancode(sc);
  if (key <= 0 || key > 255) return 0;
  SDL_Keymod mod = SDL_GetModState();
  bool shift = (mod & KMOD_SHIFT) != 0;
  bool caps = (mod & KMOD_CAPS) != 0;
  int c = key;
  bool letter = (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
  if (letter) {
    if (shift != caps) c = (c >= 'a' && c <= 'z') ? std::toupper(c) : c - 0x20;
  } else if (shift && c < 128) {
    c = static_cast<unsigned char>(ShiftedSymbol(static_cast<char>(c)));
  }
  return c;
}

void InitJoysticks() {
  if (g_joystick_up) return;
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;  // no joystick support: none found
  g_joystick_up = true;
  SDL_JoystickEventState(SDL_ENABLE);
  for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenJoystick(i);
}

void QuitJoysticks() {
  if (!g_joystick_up) return;
  for (Joystick& j : g_joysticks) {
    if (j.device) SDL_JoystickClose(j.device);
    j = Joystick{};
  }
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  g_joystick_up = false;
}

int JoystickCount() {
  int count = 0;
  for (int i = 0; i < kMaxJoysticks; ++i) {
    if (g_joysticks[i].device) count = i + 1;
  }
  return count;
}

std::string JoystickName(int index) {
  SDL_Joystick* j = JoystickAt(index);
  if (!j) return {};
  const char* name = SDL_JoystickName(j);
  std::string product = name ? name : "Joystick";
  // No separate instance name exists here; the device path tells two pads
  // of the same product apart where the system has one.
  const char* path = SDL_JoystickPath(j);
  std::string instance = (path && *path) ? path : product;
  return instance + ", " + product;
}

bool ReadJoystick(int index, JoystickState* state) {
  *state = JoystickState{};
  SDL_Joystick* j = JoystickAt(index);
  if (!j) return false;
  SDL_JoystickUpdate();
  int axes = std::min(SDL_JoystickNumAxes(j), 8);
  for (int a = 0; a < axes; ++a) {
    int32_t v = ScaleAxis(SDL_JoystickGetAxis(j, a));
    if (a < 6) {
      state->axes[a] = v;
    } else {
      state->sliders[a - 6] = v;
    }
  }
  int hats = std::min(SDL_JoystickNumHats(j), 4);
  for (int h = 0; h < hats; ++h) state->pov[h] = HatToPov(SDL_JoystickGetHat(j, h));
  int buttons = std::min(SDL_JoystickNumButtons(j), 32);
  for (int b = 0; b < buttons; ++b) state->buttons[b] = SDL_JoystickGetButton(j, b) ? 128 : 0;
  return true;
}

bool RumbleJoystick(int index, double low, double high, int milliseconds) {
  SDL_Joystick* j = JoystickAt(index);
  if (!j || milliseconds <= 0) return false;
  auto strength = [](double v) {
    return static_cast<Uint16>(std::clamp(v, 0.0, 1.0) * 65535.0);
  };
  return SDL_JoystickRumble(j, strength(low), strength(high), static_cast<Uint32>(milliseconds)) ==
         0;
}

}  // namespace qbx::platform
