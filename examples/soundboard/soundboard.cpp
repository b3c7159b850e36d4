// Sound board: eight pads that play the notes of a scale. Keys 1 to 8 or a
// click on a pad play it; the left pads sound from the left, the right ones
// from the right. Up and Down change the volume, Space stops every sound.
// A pad lights up while its note plays and keeps a frame when it was the
// last one played.
//
// What it shows: sound effects (LoadSound into numbered slots, PlaySound
// with pan and volume, SoundPlaying, StopAllSounds), the mouse with the
// system's pointer, and a program that writes main itself to start the
// runtime with settings of its own. Without a sound device the runtime
// stays silent and every sound command fails quietly; the board says so in
// its top line and works all the same.
#include <quorbix/quorbix.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

struct Pad {
  const char* file;
  const char* name;
};
constexpr Pad kPads[8] = {
    {"sounds/c4.wav", "C"}, {"sounds/d4.wav", "D"}, {"sounds/e4.wav", "E"}, {"sounds/f4.wav", "F"},
    {"sounds/g4.wav", "G"}, {"sounds/a4.wav", "A"}, {"sounds/b4.wav", "B"}, {"sounds/c5.wav", "C'"},
};
constexpr int kFirstSoundSlot = 1;  // sound slots are numbered, like sprite slots
constexpr int kCopies = 2;          // a pad can sound twice at once

// Pads in four columns and two rows.
constexpr int kPadWidth = 130, kPadHeight = 110;
int PadX(int i) { return 40 + (i % 4) * 145; }
int PadY(int i) { return 120 + (i / 4) * 130; }
// Pan from -1 (left) to 1 (right) by column.
double PadPan(int i) { return -0.75 + (i % 4) * 0.5; }

// Colours are red + green * 256 + blue * 65536.
constexpr int kIdle = 0x503018, kLit = 0x30d0ff, kFrame = 0xffffff;
constexpr int kSoundOn = 0x20a020, kSilent = 0x2020c0;

// Keys by their DIK numbers: 1 to 8 are 2 to 9.
constexpr int kKeyOne = 2, kKeyUp = 200, kKeyDown = 208, kKeySpace = 57;

// Something that should happen once when a key or button goes down, not on
// every frame it is held.
class Press {
 public:
  bool operator()(bool down) {
    const bool pressed = down && !was_down_;
    was_down_ = down;
    return pressed;
  }

 private:
  bool was_down_ = false;
};

void Text(const std::string& text, int x, int y) { qbx::PrintText(text.c_str(), x, y, 0); }

}  // namespace

void AppMain() {
  // A command that fails leaves a code in the runtime status and one that
  // succeeds leaves it alone, so it is cleared before each load.
  int loaded = 0;
  for (int i = 0; i < 8; ++i) {
    qbx::ClearStatus();
    qbx::LoadSound(kPads[i].file, kFirstSoundSlot + i, kCopies);
    if (qbx::Status().code == qbx::kStatusSuccess) ++loaded;
  }

  int channel[8];
  std::fill(std::begin(channel), std::end(channel), -1);
  int last = -1;
  double volume = 0.8;
  Press key_press[8], up_press, down_press, space_press, click;

  for (;;) {
    // Which pads were asked for this frame: keys 1 to 8, or a click.
    const qbx::MouseReading mouse = qbx::MouseState();
    const bool clicked = click(mouse.left != 0);
    for (int i = 0; i < 8; ++i) {
      const bool over = mouse.x >= PadX(i) && mouse.x < PadX(i) + kPadWidth && mouse.y >= PadY(i) &&
                        mouse.y < PadY(i) + kPadHeight;
      if (key_press[i](qbx::KeyState(kKeyOne + i)) || (clicked && over)) {
        // -1 when nothing could play (no device, or both copies busy).
        channel[i] = qbx::PlaySound(kFirstSoundSlot + i, PadPan(i), volume);
        last = i;
      }
    }
    if (up_press(qbx::KeyState(kKeyUp))) volume = std::min(1.0, volume + 0.1);
    if (down_press(qbx::KeyState(kKeyDown))) volume = std::max(0.0, volume - 0.1);
    if (space_press(qbx::KeyState(kKeySpace))) qbx::StopAllSounds();

    // The top line: whether the board can be heard.
    qbx::DrawRect(40, 30, 16, 16, loaded == 8 ? kSoundOn : kSilent);
    Text(loaded == 8 ? "Sound on" : "Silent: no sound device, or the sounds are missing", 64, 34);
    Text("Keys 1-8 or a click play a pad   Up/Down: volume   Space: stop   Esc: quit", 40, 60);

    for (int i = 0; i < 8; ++i) {
      const bool playing = channel[i] >= 0 && qbx::SoundPlaying(channel[i]);
      if (i == last) qbx::DrawRect(PadX(i) - 4, PadY(i) - 4, kPadWidth + 8, kPadHeight + 8, kFrame);
      qbx::DrawRect(PadX(i), PadY(i), kPadWidth, kPadHeight, playing ? kLit : kIdle);
      Text(std::to_string(i + 1) + "  " + kPads[i].name, PadX(i) + 10, PadY(i) + 10);
    }

    // The volume as a bar.
    Text("Volume", 40, 404);
    qbx::DrawRect(100, 400, 400, 16, 0x404040);
    qbx::DrawRect(100, 400, static_cast<int>(std::lround(volume * 400)), 16, kLit);
    qbx::ShowScreen();
  }
}

// The runtime's own main (Quorbix::Main) starts with the default settings:
// a 640 x 480 window at 60 frames a second, the system's pointer hidden.
// This board wants the pointer, for clicking the pads, and its own caption.
namespace {
void BoardSettings() {
  qbx::Settings().hide_mouse = 0;
  qbx::ProjectName() = "Sound board";
}
}  // namespace

int main(int argc, char** argv) { qbx::RunApplication(argc, argv, AppMain, BoardSettings); }
