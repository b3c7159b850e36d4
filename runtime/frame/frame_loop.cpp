// Frame loop (see frame_loop.h).
#include "frame/frame_loop.h"

#include <cstdint>
#include <cstdio>

#include "core/status.h"
#include "frame/clock.h"
#include "frame/end_program.h"
#include "frame/frame_slot.h"
#include "frame/named_calls.h"
#include "frame/quit_request.h"
#include "frame/video.h"
#include "frame/window.h"
#include "gfx2d/frame_target.h"
#include "gfx2d/offscreen.h"
#include "input/input.h"
#include "input/input_state.h"
#include "platform/platform.h"

namespace qbx {

unsigned char QuitKeysEnabled = 1;
int ActivationRequest = 0;

namespace {
unsigned char g_paused = 0;
int g_callback_state = -1;  // -1 not looked up, 0 absent, 1 present
MessageCallback g_callback = nullptr;

MessageCallback LookUpMessageCallback() {
  if (g_callback_state < 0) {
    g_callback = FindByName("QBX_WIN32_MSG");
    g_callback_state = g_callback ? 1 : 0;
  }
  return g_callback;
}

void EndOrderly() {
  ClearStatus();
  EndProgram();
}

// Enter, Backspace and Tab reach the typed-character queue as key presses;
// printable characters come as text.
void HandleMessage(const platform::Event& e) {
  InputState* input = Input();
  if (input) {
    if (e.type == platform::EventType::kText) {
      for (char c : e.text) input->QueueChar(static_cast<unsigned char>(c));
    } else if (e.type == platform::EventType::kKeyDown) {
      switch (e.key) {
        case 28:   // Enter
        case 156:  // keypad Enter
          input->QueueChar(13);
          break;
        case 14:
          input->QueueChar(8);
          break;
        case 15:
          input->QueueChar(9);
          break;
        default:
          break;
      }
    }
  }
  HandleWindowEvent(e);
}

bool QuitKeyDown() { return KeyState(129) || KeyState(1); }

// PauseWait comes back at once while a key is held or the mouse moves; a
// wait for a press then sleeps until the system has new input, or a few
// milliseconds, instead of spinning.
void RestUntilInput() { platform::WaitForEvent(5); }

// Key presses are counted as they arrive (platform::KeyPressCount), the
// way a buffered keyboard device queues them: discarding the queued presses
// means taking the count once the system's waiting input is in.
uint32_t DiscardKeyPresses() {
  platform::PumpInput();
  return platform::KeyPressCount();
}

class RealFrameSlot : public FrameSlotHooks {
 public:
  RealFrameSlot(OpenGLDizevide* r, MessageCallback cb) : r_(r), cb_(cb) {}
  bool Pump() override { return PumpMessages(r_, cb_) != 0; }
  double Now() override { return TimerMs(); }
  void Sleep(int ms) override { platform::SleepMs(ms); }
  void WaitForMessages(double ms) override {
    platform::WaitForEvent(ms < 1 ? 1 : static_cast<int>(ms));
  }

 private:
  OpenGLDizevide* r_;
  MessageCallback cb_;
};
}  // namespace

int Paused() { return g_paused; }
void ClearPausedFlag() { g_paused = 0; }

int PumpMessages(OpenGLDizevide*, MessageCallback callback) {
  platform::Event e;
  if (callback) {
    while (platform::PeekEvent(&e)) {
      callback();
      if (!platform::PollEvent(&e)) break;
      HandleMessage(e);
    }
  } else {
    while (platform::PollEvent(&e)) HandleMessage(e);
  }
  return 1;
}

int PresentFrame(OpenGLDizevide* r, MessageCallback callback) {
  EndOpenScreen();
  // A frame drawn exactly as the one on the window is not drawn again: the
  // window already shows it, and the back buffer (or the frame's
  // framebuffer) still holds the cleared start of a frame.
  const bool unchanged = r->draws.FinishFrame(*r);
  if (!unchanged) {
    if (FrameTargetOn()) PresentFrameTarget();
    platform::SwapBuffers();
  }
  // The window's size may have changed since: drawing moves between the
  // back buffer and the frame's framebuffer only here, between frames.
  if (PrepareFrameTarget(*r) || !unchanged) r->PrepareNextFrame();
  r->draws.BeginFrame();
  RealFrameSlot hooks(r, callback);
  return FrameSlotWait(r->frame_period, &r->next_frame_time, hooks);
}

void SetPaused(int flag) {
  unsigned char f = flag ? 1 : 0;
  if (f != g_paused) {
    g_paused = f;
    CallByName(f ? "QBX_ON_PAUSE" : "QBX_ON_RESUME");
  }
  g_paused = f;
}

void LimitFps(double rate) {
  if (OpenGLDizevide* r = Renderer()) r->frame_period = FramePeriodFor(static_cast<int>(rate));
}

void PauseWait() {
  OpenGLDizevide* r = Renderer();
  InputState* input = Input();
  MouseRecord remembered;
  if (input) {
    input->ReadMouse(true);
    remembered = input->Mouse();
  }
  for (int i = 0; i < 15; ++i) {
    if (!PumpMessages(r, LookUpMessageCallback())) EndProgram();
    if (g_paused) {
      std::puts("pause loop in showscreen/hibernate");
      std::fflush(stdout);
      while (g_paused && !ActivationRequest) {
        if (!PumpMessages(r, LookUpMessageCallback())) EndOrderly();
        platform::SleepMs(200);
      }
      std::puts("pause loop ended");
      std::fflush(stdout);
      return;
    }
    if (input) {
      input->Update();
      NoteQuitKey(kQuitEscape, QuitKeysEnabled && QuitKeyDown());
      for (int k = 0; k < 256; ++k) {
        if (input->keys[k] & 0x80) return;
      }
      const MouseRecord& m = input->Mouse();
      if (m.x != remembered.x || m.y != remembered.y || m.buttons != remembered.buttons) return;
      if (input->AnyJoystickActive()) return;
    }
    platform::SleepMs(5);
  }
}

void ShowScreen() {
  OpenGLDizevide* r = Renderer();
  if (!r) return;
  if (ActivationRequest) {
    std::fputs("activate", stdout);
    platform::ShowWindow();
    platform::RaiseWindow();
    std::fputs("ok", stdout);
    std::fflush(stdout);
    ActivationRequest = 0;
  }
  TimeMarks& marks = Marks();
  marks.previous_frame = marks.current_frame;
  marks.current_frame = TimerMs();
  while (g_paused) PauseWait();

  if (InputState* input = Input()) input->Update();
  // The quit keys end the program, or ask it to end when it holds the
  // requests (quit_request.h).
  NoteQuitKey(kQuitEscape, QuitKeysEnabled && QuitKeyDown());
  NoteQuitKey(kQuitAltF4, KeyState(56) && KeyState(62));
  RestartDueVideo();

  MessageCallback callback = LookUpMessageCallback();
  PumpMessages(r, callback);
  if (!PresentFrame(r, callback)) EndOrderly();

  if (r->blending) r->blending = false;
  r->current_alpha = 1.0f;
  r->Reset2DState();
}

void WaitKey() {
  OpenGLDizevide* r = Renderer();
  const uint32_t before = DiscardKeyPresses();
  while (platform::KeyPressCount() == before) {
    RestartDueVideo();
    if (!PumpMessages(r, LookUpMessageCallback())) EndOrderly();
    PauseWait();
    RestUntilInput();
  }
  DiscardKeyPresses();
}

void WaitMouse() {
  InputState* input = Input();
  if (!input) return;
  // Reading the mouse takes its state from the system without running the
  // window procedure, as the wait is meant to.
  auto held = [&] {
    platform::PumpInput();
    input->ReadMouse(true);
    return input->Mouse().held != 0;
  };
  // A button still held from before the wait is not the click waited for;
  // any press from here on is, however short.
  platform::PumpInput();
  const uint32_t before = platform::ButtonPressCount();
  while (held()) platform::SleepMs(1);
  while (platform::ButtonPressCount() == before) {
    PauseWait();
    RestUntilInput();
  }
  while (held()) platform::SleepMs(1);
}

}  // namespace qbx
