// The editor loop (see editor.h).
#include "editor.h"

#include <string>

#include "core/status.h"
#include "frame/clock.h"
#include "frame/end_program.h"
#include "frame/frame_loop.h"
#include "frame/named_calls.h"
#include "frame/prompt.h"
#include "gfx2d/font.h"
#include "gfx2d/primitives.h"
#include "gfx2d/sprite_draw.h"
#include "gfx2d/sprite_slots.h"
#include "input/input.h"
#include "level.h"

namespace zandrel {
namespace {

constexpr int kBarColour = 0x4000;       // dark green
constexpr int kObjectColour = 0xc80000;  // blue 200
constexpr double kScrollStep = 0.2;
constexpr double kMessageMs = 4000;

qbx::StrValue g_current_tile("1");
qbx::StrValue g_input_text;  // the last name typed; the next prompt starts with it
std::string g_shown_message;
double g_message_until = 0;

// Pictures, loaded into slots 0..15 in this order.
constexpr const char* kPictures[] = {
    "images/level2.jpg",      "images/overlay.png",  "images/x.png",
    "images/stoneshadow.png", "images/stoneplate.png", "images/dirtblk.jpg",
    "images/sod.png",         "images/catwalk.png",  "images/dstone.png",
    "images/lstone.png",      "images/pipe.png",     "images/toil.png",
    "images/term.png",        "images/crate.jpg",    "images/metalshadow1.png",
    "images/stoneshadow.png",
};

const qbx::NamedCall kCalls[] = {
    {loaded, "loaded"}, {newb, "newb"}, {saved, "saved"}, {nullptr, nullptr}};

int Px(double v) { return static_cast<int>(v); }  // toward zero, as the drawing takes it

// Draws tile code at (x, y), w wide; tall tiles are twice as high.
void DrawTile(char code, double x, double y, int w) {
  int slot = TileSlot(code);
  if (code == 'X') {
    qbx::DrawRect(Px(x), Px(y), w, w, 0);
  } else if (slot >= 0) {
    int h = (code == 'c' || code == 't') && w == kTile ? 2 * kTile : w;
    qbx::StretchSprite(slot, Px(x), Px(y), w, h);
  }
}

// A failed load, save or new level is shown in the bottom bar for a while.
void TakeMessage() {
  if (LevelMessage().empty()) return;
  g_shown_message = LevelMessage();
  g_message_until = qbx::TimerMs() + kMessageMs;
  SetLevelMessage("");
}

void DrawMessage() {
  if (g_shown_message.empty()) return;
  if (qbx::TimerMs() > g_message_until) {
    g_shown_message.clear();
    return;
  }
  qbx::PrintText(qbx::StrValue(g_shown_message.c_str()), 150, 469, 0);
}

// Asks for a file name; the level file becomes it plus ".mil".
qbx::StrValue AskFileName(const char* label) {
  qbx::PrintText(qbx::StrValue(label), 190, 450, 0);
  qbx::InputPrompt(g_input_text, 300, 450, 0);
  return g_input_text + ".mil";
}

// Runs a level routine on another file name; when it fails, the level keeps
// the name it had, so SAVE never writes it under a name that failed.
void WithFileName(const qbx::StrValue& name, const char* routine) {
  qbx::StrValue previous = LevelFile();
  LevelFile() = name;
  qbx::CallByName(routine);
  if (!LevelMessage().empty()) LevelFile() = previous;
  TakeMessage();
}

void DrawLevel() {
  Level& level = CurrentLevel();
  qbx::StretchSprite(0, Px((-CameraX - 1) * kTile), Px((0 - CameraY) * kTile),
                     Px(level.width * kTile), Px(level.height * kTile));
  for (int row = 0; row <= level.height; ++row) {
    const qbx::StrValue& text = level.rows[row - 1];
    for (int col = 0; col <= level.width - 1; ++col) {
      if (static_cast<uint32_t>(col) >= text.Length()) break;  // the rest draws nothing
      DrawTile(text.Text()[col], (col - 1 - CameraX) * kTile, (row - 1 - CameraY) * kTile, kTile);
    }
  }
}

void DrawObjects() {
  Level& level = CurrentLevel();
  for (int i = 0; i <= level.object_count - 1 && i < kMaxObjects; ++i) {
    double x = (level.obj_x[i] - 11 - CameraX) * kTile;
    double y = (level.obj_y[i] - 10 - CameraY) * kTile;
    qbx::DrawRect(Px(x), Px(y), kTile, kTile, kObjectColour);
    qbx::PrintText(qbx::StrValue(i), Px(x) + 8, Px(y) + 8, 0);
  }
}

void DrawBars() {
  qbx::DrawRect(0, 0, 640, 60, kBarColour);
  qbx::DrawRect(0, 430, 640, 50, kBarColour);
  qbx::DrawRect(545, 445, 40, 20, 0);
  qbx::PrintText(qbx::StrValue("NEW"), 550, 450, 0);
  qbx::DrawRect(45, 445, 40, 20, 0);
  qbx::PrintText(qbx::StrValue("SAVE"), 50, 450, 0);
  qbx::DrawRect(95, 445, 40, 20, 0);
  qbx::PrintText(qbx::StrValue("LOAD"), 100, 450, 0);
  DrawTile(g_current_tile.IsEmpty() ? 0 : g_current_tile.Text()[0], 595, 435, 40);
}

}  // namespace

int TileSlot(char code) {
  switch (code) {
    case '1': case '2': case '3': case '4': case '5': case '6': case '7':
      return 3 + (code - '1');
    case 'c': return 10;
    case 'b': return 11;
    case 't': return 12;
    case 'C': return 13;
    case 'P': return 14;
    case 'T': return 15;
    default: return -1;
  }
}

char PaletteChoice(double mouse_x) {
  int k = static_cast<int>((mouse_x - 24) / kTile);
  const std::string selector = kTileSelector;
  if (k < 0 || k >= static_cast<int>(selector.size())) return 0;
  return selector[static_cast<size_t>(k)];
}

void PaintCell(double tx, double ty, char code) {
  Level& level = CurrentLevel();
  const int r = static_cast<int>(ty);
  if (r < 0 || r >= kMaxRows) return;
  qbx::StrValue& row = level.rows[r];
  const int32_t col = static_cast<int32_t>(tx);
  const char piece[2] = {code, 0};
  row = row.Substring(0, col) + piece +
        row.Substring(col + 1, static_cast<int32_t>(level.width - tx));
}

void newb() {
  double width = 0, height = 0;
  qbx::PrintText(qbx::StrValue("Width"), 200, 450, 0);
  qbx::InputNumber(width, 300, 450, 0);
  qbx::PrintText(qbx::StrValue("Height"), 200, 450, 0);
  qbx::InputNumber(height, 300, 450, 0);
  std::string error;
  SetLevelMessage("");
  if (!FillNewLevel(CurrentLevel(), width, height, &error)) SetLevelMessage(error);
}

void StartEditor() {
  qbx::RegisterNamedCalls(kCalls);
  g_current_tile = "1";
  LevelFile() = "entry.mil";
  loaded();
  TakeMessage();
  for (int slot = 0; slot < 16; ++slot) qbx::LoadSprite(kPictures[slot], slot);
  qbx::ClearStatus();
}

void EditorFrame() {
  Level& level = CurrentLevel();
  DrawLevel();
  const qbx::MouseReading m = qbx::MouseState();
  const double mx = m.x, my = m.y;
  DrawObjects();
  DrawBars();
  for (int slot = 3; slot <= 16; ++slot) {
    qbx::StretchSprite(slot, (slot - 3) * kTile + 5, 5, kTile, kTile);
    if (m.left && my < 26) {
      // A click beyond the palette selects nothing.
      if (char choice = PaletteChoice(mx)) {
        const char piece[2] = {choice, 0};
        g_current_tile = piece;
      }
    }
  }
  qbx::DrawSprite(2, Px(mx - kTile), Px(my));

  if (mx == 0 && CameraX > -5) CameraX -= kScrollStep;
  if (mx == 640 && CameraX < 80) CameraX += kScrollStep;
  if (my == 0 && CameraY > -5) CameraY -= kScrollStep;
  if (my == 480 && CameraY < 35) CameraY += kScrollStep;

  const double tx = mx / kTile + CameraX, ty = my / kTile + CameraY;
  if (tx >= 0 && tx <= level.width && ty >= 0 && ty <= level.height && my > 60) {
    qbx::PrintText(qbx::StrValue(tx) + "," + qbx::StrValue(ty), 5, 450, 0);
    if (m.right) PaintCell(tx, ty, 'o');
    if (m.left && my < 430 && !g_current_tile.IsEmpty())
      PaintCell(tx, ty, g_current_tile.Text()[0]);
  }
  DrawMessage();

  if (m.left && mx > 620 && my > 440) {
    qbx::ClearStatus();
    qbx::EndProgram();
  }
  if (m.left && mx > 540 && mx < 590 && my > 430) WithFileName(AskFileName("New filename"), "newb");
  if (m.left && mx > 40 && mx < 90 && my > 430) {
    qbx::CallByName("saved");
    TakeMessage();
  }
  if (m.left && mx > 90 && mx < 140 && my > 430)
    WithFileName(AskFileName("Load filename"), "loaded");
}

void RunEditor() {
  StartEditor();
  for (;;) {
    EditorFrame();
    qbx::ShowScreen();
  }
}

}  // namespace zandrel
