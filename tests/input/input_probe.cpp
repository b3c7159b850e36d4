// A program on the runtime for the input tests. It prints what it reads, one
// line per change, so the test can drive it with real X events:
//   keys      "key N 1/0" for DIK codes, "k285 1/0", "char N" for typed bytes
//   queue     leaves typed characters waiting for 2 s, then counts them
//   mouse     "mouse X Y L R" on change and "axis2 N" for the wheel
//   joystick  attaches a virtual joystick and prints the Joy* readings
//   prompt    a red square, then text and number prompts; prints each result
//   taps      "down K L A B" for each frame in which KeyState(30), the left
//             button of MouseState, MouseAxis(3) or AnyMouseButton reads 1
//   wait      WaitKey twice, then WaitMouse twice, "wait..." before and
//             "...done" after each
//   turned O  under orientation O: a picture, WaitKey, then a text prompt
//             over the same picture
// QBX_PROBE_SHOW_MOUSE=1 runs it with the system pointer shown.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/app_main.h"
#include "frame/clock.h"
#include "frame/end_program.h"
#include "frame/frame_loop.h"
#include "frame/prompt.h"
#include "gfx2d/primitives.h"
#include "frame/settings.h"
#include "frame/startup.h"
#include "gfx2d/orientation.h"
#include "gfx2d/screen.h"
#include "input/input.h"

namespace {

void Say(const char* format, auto... args) {
  std::printf(format, args...);
  std::fflush(stdout);
}

// Tells the test once the window has the keyboard focus (and with it the
// pointer grab of relative mode), so input sent from then on reaches it.
void NoteFocus() {
  static bool said = false;
  if (!said && SDL_GetKeyboardFocus()) {
    said = true;
    Say("focused\n");
  }
}

void Keys() {
  int last[256] = {};
  int last285 = 0;
  for (;;) {
    qbx::ShowScreen();
    NoteFocus();
    for (int k = 0; k < 256; ++k) {
      int s = qbx::KeyState(k);
      if (s != last[k]) Say("key %d %d\n", k, s);
      last[k] = s;
    }
    int s285 = qbx::KeyState(285);
    if (s285 != last285) Say("k285 %d\n", s285);
    last285 = s285;
    for (std::string c = qbx::InKey(); !c.empty(); c = qbx::InKey())
      Say("char %d\n", static_cast<unsigned char>(c[0]));
  }
}

void Queue() {
  Say("ready\n");
  double start = qbx::TimerMs();
  while (qbx::TimerMs() - start < 2000) {
    qbx::ShowScreen();
    NoteFocus();
  }
  int count = 0;
  while (qbx::KeyWaiting()) ++count;
  Say("waiting %d\n", count);
  for (;;) qbx::ShowScreen();
}

void Mouse() {
  qbx::MouseReading last{-1, -1, -1, -1};
  int last_wheel = 0;
  for (;;) {
    qbx::ShowScreen();
    NoteFocus();
    int wheel = qbx::MouseAxis(2);
    qbx::MouseReading m = qbx::MouseState();
    if (m.x != last.x || m.y != last.y || m.left != last.left || m.right != last.right)
      Say("mouse %d %d %d %d\n", m.x, m.y, m.left, m.right);
    if (wheel != last_wheel) Say("axis2 %d\n", wheel);
    last = m;
    last_wheel = wheel;
  }
}

void Taps() {
  for (;;) {
    qbx::ShowScreen();
    NoteFocus();
    // The mouse first, as a program reading Shift + click would.
    int left = qbx::MouseState().left;
    int axis = qbx::MouseAxis(3);
    int any = qbx::AnyMouseButton();
    int key = qbx::KeyState(30);
    if (key || left || axis || any) Say("down %d %d %d %d\n", key, left, axis, any);
  }
}

void Wait() {
  while (!SDL_GetKeyboardFocus()) qbx::ShowScreen();
  Say("focused\n");
  for (int i = 1; i <= 2; ++i) {
    Say("waitkey %d\n", i);
    qbx::WaitKey();
    Say("waitkey %d done\n", i);
  }
  for (int i = 1; i <= 2; ++i) {
    Say("waitmouse %d\n", i);
    qbx::WaitMouse();
    Say("waitmouse %d done\n", i);
  }
  qbx::EndProgram();
}

// Squares of different colours and sizes, none symmetric to another under a
// turn, on a cleared screen; one at logical (100, 200).
void DrawTurnedPicture() {
  qbx::ClearScreen(0x202020);
  qbx::DrawRect(100, 200, 30, 30, 0x0000FF);
  qbx::DrawRect(0, 0, 50, 20, 0x00FF00);
  qbx::DrawRect(300, 10, 7, 90, 0xFF8000);
  qbx::DrawLine(0, 300, 200, 400, 0xFFFFFF);
}

void Turned(int orientation) {
  while (!SDL_GetKeyboardFocus()) qbx::ShowScreen();
  qbx::SetOrientation(orientation);
  DrawTurnedPicture();
  qbx::ShowScreen();
  Say("picture\n");
  qbx::WaitKey();
  DrawTurnedPicture();
  qbx::StrValue text;
  Say("prompt\n");
  qbx::InputPrompt(text, 200, 100, 0);
  Say("done\n");
  qbx::EndProgram();
}

int Rumble(void*, Uint16 low, Uint16 high) {
  Say("rumble %u %u\n", low, high);
  return 0;
}

void Joystick() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = 6;
  desc.nbuttons = 12;
  desc.nhats = 1;
  desc.name = "Test Pad";
  desc.Rumble = Rumble;
  int device = SDL_JoystickAttachVirtualEx(&desc);
  // Hot-plugged: the runtime picks it up from the event pump.
  for (int i = 0; i < 5 && qbx::JoystickCount() == 0; ++i) qbx::ShowScreen();
  Say("count %d name %s\n", qbx::JoystickCount(), qbx::JoystickName(0).c_str());
  SDL_Joystick* j = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  SDL_JoystickSetVirtualAxis(j, 0, 32767);
  SDL_JoystickSetVirtualAxis(j, 1, -32768);
  SDL_JoystickSetVirtualAxis(j, 2, 16384);
  SDL_JoystickSetVirtualButton(j, 3, 1);
  SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_RIGHTDOWN);
  qbx::ShowScreen();
  Say("x %.3f y %.3f z %.3f b3 %d b4 %d b32 %d povx %d povy %d\n", qbx::JoyX(0), qbx::JoyY(0),
      qbx::JoyZ(0), qbx::JoyButton(0, 3), qbx::JoyButton(0, 4), qbx::JoyButton(0, 32),
      qbx::JoyPovX(0), qbx::JoyPovY(0));
  qbx::JoyReading js = qbx::JoyState();
  Say("state %d %d %d %d\n", js.x, js.y, js.button0, js.button1);
  qbx::SetOrientation(1);
  Say("turned x %.3f y %.3f povx %d povy %d\n", qbx::JoyX(0), qbx::JoyY(0), qbx::JoyPovX(0),
      qbx::JoyPovY(0));
  qbx::SetOrientation(0);
  SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_CENTERED);
  qbx::ShowScreen();
  Say("centred povx %d povy %d\n", qbx::JoyPovX(0), qbx::JoyPovY(0));
  qbx::JoyRumble(0, 100, 1.0, 0.0);
  Say("absent x %.3f b0 %d\n", qbx::JoyX(5), qbx::JoyButton(5, 0));
  qbx::EndProgram();
}

void Prompt() {
  while (!SDL_GetKeyboardFocus()) qbx::ShowScreen();
  Say("focused\n");
  qbx::DrawRect(0, 0, 100, 100, 0x0000FF);
  qbx::StrValue name("lvl");
  Say("prompt name\n");
  qbx::InputPrompt(name, 300, 450, 0);
  Say("name %s\n", name.Text());
  double number = -1;
  Say("prompt number\n");
  qbx::InputNumber(number, 300, 450, 0);
  Say("number %g\n", number);
  Say("prompt number\n");
  qbx::InputNumber(number, 300, 450, 0);
  Say("number %g\n", number);
  int32_t whole = -1;
  Say("prompt int\n");
  qbx::InputInt(whole, 300, 450, 0);
  Say("int %d\n", whole);
  qbx::StrValue keep("keep");
  Say("prompt keep\n");
  qbx::InputPrompt(keep, 300, 450, 0);
  Say("again %s\n", keep.Text());
  qbx::EndProgram();
}

void ProbeSettings() {
  const char* show = std::getenv("QBX_PROBE_SHOW_MOUSE");
  if (show && std::strcmp(show, "1") == 0) qbx::Settings().hide_mouse = 0;
}

}  // namespace

void AppMain() {
  std::string args = qbx::ArgumentText();
  if (args == "keys") Keys();
  if (args == "queue") Queue();
  if (args == "mouse") Mouse();
  if (args == "joystick") Joystick();
  if (args == "prompt") Prompt();
  if (args == "taps") Taps();
  if (args == "wait") Wait();
  if (args.rfind("turned ", 0) == 0) Turned(std::atoi(args.c_str() + 7));
}

int main(int argc, char** argv) { qbx::RunApplication(argc, argv, AppMain, ProbeSettings); }
