// The editor loop (see editor.h).
#include "editor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/status.h"
#include "document.h"
#include "editor_draw.h"
#include "editor_state.h"
#include "frame/clock.h"
#include "frame/frame_loop.h"
#include "frame/named_calls.h"
#include "frame/quit_request.h"
#include "input/input.h"
#include "keys.h"
#include "level.h"
#include "level_edit.h"
#include "palette.h"
#include "view.h"

namespace zandrel {
namespace {

constexpr double kMessageMs = 4000;

const qbx::NamedCall kCalls[] = {
    {loaded, "loaded"}, {newb, "newb"}, {saved, "saved"}, {nullptr, nullptr}};

// What the frame leaves for its end, when the frame drawn so far is there
// to ask over.
struct Pending {
  enum Kind { kNone, kLeave, kNew, kLoad, kSave, kSaveAs, kResize, kName } kind = kNone;
  ToolRequest request;
};

struct Mouse {
  double x = 0, y = 0;
  bool left = false, right = false, left_pressed = false, right_pressed = false;
};
bool g_left_before = false, g_right_before = false;

Mouse ReadMouse() {
  const qbx::MouseReading m = qbx::MouseState();
  Mouse out;
  out.x = m.x;
  out.y = m.y;
  out.left = m.left != 0;
  out.right = m.right != 0;
  out.left_pressed = out.left && !g_left_before;
  out.right_pressed = out.right && !g_right_before;
  g_left_before = out.left;
  g_right_before = out.right;
  return out;
}

Camera CurrentCamera() { return Camera{CameraX, CameraY}; }
void SetCamera(const Camera& c) {
  CameraX = c.x;
  CameraY = c.y;
}

// Keys that do not need the mouse: history, saving, view and palette.
void HandleKeys(Pending& pending) {
  EditorState& s = Editor();
  Level& level = CurrentLevel();
  if (KeyDown(Key::kCtrl)) {
    const bool shift = KeyDown(Key::kShift);
    if (KeyPressed(Key::kUndo) && !shift) {
      s.tools.Finish(level, s.history);
      if (!s.history.Undo(level)) ShowMessage("Nothing to undo");
    } else if (KeyPressed(Key::kRedo) || (KeyPressed(Key::kUndo) && shift)) {
      s.tools.Finish(level, s.history);
      if (!s.history.Redo(level)) ShowMessage("Nothing to redo");
    } else if (KeyPressed(Key::kSave)) {
      pending.kind = shift ? Pending::kSaveAs : Pending::kSave;
    }
    return;
  }
  if (KeyPressed(Key::kGrid)) s.grid = !s.grid;
  if (KeyPressed(Key::kHelp) || KeyPressed(Key::kHelpF1)) s.help = !s.help;
  if (KeyPressed(Key::kResize)) pending.kind = Pending::kResize;
  for (int d = 0; d <= 9; ++d) {
    if (KeyPressed(static_cast<Key>(static_cast<int>(Key::kDigit0) + d))) s.tile = DigitTile(d);
  }
}

// Zoom by the wheel about the pointer, scrolling by keys and window edges,
// Home and End; the camera stays within the level's bounds.
void MoveView(const Mouse& m, int wheel) {
  EditorState& s = Editor();
  const Level& level = CurrentLevel();
  Camera c = CurrentCamera();
  if (wheel != 0) {
    const int zoom = std::clamp(s.zoom - wheel, 0, kZoomCount - 1);
    if (zoom != s.zoom) {
      c = ZoomedAbout(c, m.x, m.y, TileSize(s.zoom), TileSize(zoom));
      s.zoom = zoom;
    }
  }
  const double tile = TileSize(s.zoom), step = ScrollStep(tile);
  if (KeyPressed(Key::kHome)) c = OriginCamera(tile);
  if (KeyPressed(Key::kEnd)) c = EndCamera(level.width, level.height, tile);
  // The edges scroll when the pointer is pushed against them (its position
  // is clamped to the window), as ever.
  if (m.x == 0 || KeyDown(Key::kLeft)) c.x -= step;
  if (m.x == kScreenWidth || KeyDown(Key::kRight)) c.x += step;
  if (m.y == 0 || KeyDown(Key::kUp)) c.y -= step;
  if (m.y == kScreenHeight || KeyDown(Key::kDown)) c.y += step;
  SetCamera(Clamped(c, BoundsFor(level.width, level.height, tile)));
}

const char* ToolName(const PointerInput& in) {
  switch (Editor().tools.gesture()) {
    case Tools::Gesture::kRect: return "rectangle";
    case Tools::Gesture::kDrag: return "move object";
    case Tools::Gesture::kStroke: return "paint";
    case Tools::Gesture::kNone: break;
  }
  if (in.object_key) return "objects";
  if (in.fill_key) return "flood fill";
  if (in.shift) return "rectangle";
  return "paint";
}

void RunPending(const Pending& pending) {
  EditorState& s = Editor();
  if (pending.kind == Pending::kNone) return;
  s.tools.Finish(CurrentLevel(), s.history);
  switch (pending.kind) {
    case Pending::kLeave: LeaveEditor(); break;
    case Pending::kNew: NewLevel(); break;
    case Pending::kLoad: LoadLevel(); break;
    case Pending::kSave: SaveLevel(); break;
    case Pending::kSaveAs: SaveLevelAs(); break;
    case Pending::kResize: ResizeCurrentLevel(); break;
    case Pending::kName:
      NameObject(pending.request.kind == ToolRequest::kRenameObject ? pending.request.object : -1,
                 pending.request.cell.col, pending.request.cell.row);
      break;
    case Pending::kNone: break;
  }
  // The mouse as it is after the question, so a button held through it is
  // no new press.
  ReadMouse();
}

}  // namespace

EditorState& Editor() {
  static EditorState state;
  return state;
}

void ShowMessage(const std::string& text) {
  Editor().message = text;
  Editor().message_until = qbx::TimerMs() + kMessageMs;
}

void StartEditor() {
  qbx::RegisterNamedCalls(kCalls);
  Editor().tile = '1';
  OpenStartLevel();
  LoadPictures();
  StartKeys();
  qbx::HoldQuitRequests(1);
  qbx::ClearStatus();
}

void EditorFrame() {
  EditorState& s = Editor();
  Level& level = CurrentLevel();
  // The wheel first: reading the pointer takes the wheel's steps with it.
  const int wheel = qbx::MouseAxis(2);
  const Mouse m = ReadMouse();
  ReadKeys();
  // Characters typed outside a prompt are for no prompt to come.
  while (qbx::KeyWaiting()) {
  }
  Pending pending;
  if (const int32_t quit = qbx::TakeQuitRequest(); quit != qbx::kQuitNone) {
    if (s.help && quit == qbx::kQuitEscape) {
      s.help = false;
    } else {
      pending.kind = Pending::kLeave;
    }
  }
  HandleKeys(pending);
  MoveView(m, wheel);

  const double tile = TileSize(s.zoom);
  const Camera camera = CurrentCamera();
  PointerInput in;
  in.x = m.x;
  in.y = m.y;
  in.left = m.left;
  in.right = m.right;
  in.left_pressed = m.left_pressed;
  in.right_pressed = m.right_pressed;
  in.shift = KeyDown(Key::kShift);
  in.fill_key = KeyDown(Key::kFill);
  in.object_key = KeyDown(Key::kObject);

  if (s.help) {
    if (m.left_pressed || m.right_pressed) s.help = false;  // a click closes the help, nothing more
  } else {
    // The palette row selects while the first button is down there.
    if (m.left && s.tools.gesture() == Tools::Gesture::kNone) {
      if (const int k = PaletteIndexAt(m.x, m.y); k >= 0) s.tile = kTileSelector[k];
    }
    std::string refused;
    const ToolRequest request = s.tools.Frame(in, camera, tile, s.tile, level, s.history, &refused);
    if (!refused.empty()) ShowMessage(refused);
    if (request.kind != ToolRequest::kNone) {
      pending.kind = Pending::kName;
      pending.request = request;
    }
    // The buttons act once per click.
    const bool bottom = m.y > 430;
    if (m.left_pressed && m.x > 620 && m.y > 440) pending.kind = Pending::kLeave;
    if (m.left_pressed && m.x > 540 && m.x < 590 && bottom) pending.kind = Pending::kNew;
    if (m.x > 40 && m.x < 90 && bottom) {
      if (m.left_pressed) pending.kind = Pending::kSave;
      if (m.right_pressed) pending.kind = Pending::kSaveAs;
    }
    if (m.left_pressed && m.x > 90 && m.x < 140 && bottom) pending.kind = Pending::kLoad;
  }

  if (!s.message.empty() && qbx::TimerMs() > s.message_until) s.message.clear();
  FrameView view;
  view.camera = camera;
  view.tile = tile;
  view.mouse_x = m.x;
  view.mouse_y = m.y;
  view.cell_x = PointerCellX(m.x, camera, tile);
  view.cell_y = PointerCellY(m.y, camera, tile);
  // Coordinates and the cell marker show where the pointer paints: over the
  // level, between the bars.
  view.over_level = view.cell_x >= 0 && view.cell_x <= level.width && view.cell_y >= 0 &&
                    view.cell_y <= level.height && InPaintArea(m.y) && !s.help;
  view.tool = ToolName(in);
  DrawFrame(view);
  RunPending(pending);
  UpdateTitle();
}

void RunEditor() {
  StartEditor();
  for (;;) {
    EditorFrame();
    qbx::ShowScreen();
  }
}

}  // namespace zandrel
