// Mouse tools (see tools.h).
#include "tools.h"

#include <cmath>

namespace zandrel {
namespace {
// floor is used rather than the cast alone, so a pointer at -0.3 lands in column -1 and not column
// 0.
Cell CellAt(double tx, double ty) {
  return Cell{static_cast<int>(std::floor(tx)), static_cast<int>(std::floor(ty))};
}

// The cells the pointer may paint by the painting rule: the level's own,
// plus the column just past the last one and the row just past the last
// one, which a pointer exactly on their edge reaches.
bool Paintable(const Level& level, double tx, double ty) {
  return tx >= 0 && tx <= level.width && ty >= 0 && ty <= level.height;
}
}  // namespace

// The bounds are strict, so a pointer exactly on y = 60 or y = 430 counts as over a bar.
bool InPaintArea(double y) { return y > kTopBarHeight && y < kBottomBarTop; }

// Clearing painted_ when the pointer leaves means that coming back starts fresh, with no line
// drawn from the exit point to the entry point.
void Tools::Stroke(const PointerInput& in, double tx, double ty, char code, Level& level) {
  if (!InPaintArea(in.y) || !Paintable(level, tx, ty)) {
    painted_ = false;
    return;
  }
  const Cell here = CellAt(tx, ty);
  // A pointer that moved more than a cell since the last frame paints the
  // cells it passed over too.
  if (painted_ && !(here == last_)) {
    // Paintable admits the column and row just past the level, so cells passed over are kept only
    // if they are inside the level. The current cell is left for the PaintCell call below.
    for (const Cell& c : CellsBetween(last_, here)) {
      if (!(c == here) && InsideLevel(level, c.col, c.row)) PaintCell(level, c.col, c.row, code);
    }
  }
  PaintCell(level, tx, ty, code);
  last_ = here;
  painted_ = true;
}

ToolRequest Tools::Frame(const PointerInput& in, const Camera& camera, double tile, char code, Level& level,
                         History& history, std::string* message) {
  ToolRequest request;
  const double tx = PointerCellX(in.x, camera, tile), ty = PointerCellY(in.y, camera, tile);
  const Cell here = CellAt(tx, ty);
  const char paint = button_ == 2 ? 'o' : code;

  // While a gesture is running, each frame follows it until its button goes up. Only when no
  // gesture is active is a new press looked at.
  if (gesture_ != Gesture::kNone) {
    // Only the button that started the gesture counts, so pressing the other button neither ends
    // nor changes it.
    const bool held = button_ == 1 ? in.left : in.right;
    // Outside the painting area current_ keeps its last cell, so a rectangle or drag released over
    // a bar uses the last cell that was over the area.
    if (InPaintArea(in.y)) current_ = here;
    if (held) {
      if (gesture_ == Gesture::kStroke) Stroke(in, tx, ty, paint, level);
      return request;
    }
    // On release a rectangle is filled once, from start_ to current_. A drag that ended on its
    // start cell is treated as a click and asks for a rename; otherwise the object moves. In both
    // cases the history step opened at the press is closed.
    if (gesture_ == Gesture::kRect) FillRect(level, start_, current_, paint);
    if (gesture_ == Gesture::kDrag) {
      if (current_ == start_) {
        request.kind = ToolRequest::kRenameObject;
        request.object = object_;
      } else {
        MoveObject(level, object_, current_);
      }
    }
    history.End(level);
    gesture_ = Gesture::kNone;
    object_ = -1;
    return request;
  }

  const bool pressed = in.left_pressed || in.right_pressed;
  if (!pressed || !InPaintArea(in.y)) return request;
  button_ = in.left_pressed ? 1 : 2;
  const char fill = button_ == 2 ? 'o' : code;
  start_ = current_ = here;
  if (in.object_key) {
    const int hit = ObjectAt(level, tx, ty);
    // Deleting with the second button is done at once, as its own history step, and starts no
    // gesture.
    if (button_ == 2) {
      if (hit >= 0) {
        history.Begin(level);
        DeleteObject(level, hit);
        history.End(level);
      }
    } else if (hit >= 0) {
      history.Begin(level);
      gesture_ = Gesture::kDrag;
      object_ = hit;
    } else if (!InsideLevel(level, here.col, here.row)) {
      *message = "Objects go on the level's cells";
    } else if (ObjectCount(level) >= kMaxObjects) {
      *message = "A level holds at most " + std::to_string(kMaxObjects) + " objects";
    } else {
      // No history step is opened here; the caller asks for the name and the object is placed
      // later.
      request.kind = ToolRequest::kNameNewObject;
      request.cell = here;
    }
    return request;
  }
  // The history step is opened before the fill, the rectangle or the first stroke, so each one
  // undoes as a whole.
  history.Begin(level);
  if (in.fill_key) {
    FloodFill(level, here, fill);
    history.End(level);
    return request;
  }
  if (in.shift) {
    gesture_ = Gesture::kRect;
    return request;
  }
  gesture_ = Gesture::kStroke;
  // painted_ is cleared so the first Stroke paints only the pressed cell, with no line from an
  // earlier stroke's last cell.
  painted_ = false;
  Stroke(in, tx, ty, fill, level);
  return request;
}

// The history step is closed without FillRect or MoveObject, so a pending rectangle is dropped as
// well as a drag.
void Tools::Finish(Level& level, History& history) {
  if (gesture_ == Gesture::kNone) return;
  history.End(level);
  gesture_ = Gesture::kNone;
  object_ = -1;
}

}  // namespace zandrel
