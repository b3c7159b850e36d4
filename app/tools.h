// The mouse tools over the level, one frame at a time: painting strokes
// (first button the chosen tile, second button "o"), rectangles (Shift +
// drag), flood fills (F + click) and objects (O + click: place, drag to
// move, click to rename, second button to delete). Each stroke, rectangle,
// fill or object change is one step of the history. Needs no display: the
// editor hands in what the mouse and keys did.
#pragma once

#include <string>

#include "history.h"
#include "level.h"
#include "level_edit.h"
#include "view.h"

namespace zandrel {

struct PointerInput {
  double x = 0, y = 0;         // window pixels
  bool left = false, right = false;                  // down this frame
  bool left_pressed = false, right_pressed = false;  // went down this frame
  bool shift = false, fill_key = false, object_key = false;
};

// What a frame of the tools needs from the user: a name for a new object
// on cell, or a new name for object index.
struct ToolRequest {
  enum Kind { kNone, kNameNewObject, kRenameObject } kind = kNone;
  Cell cell;
  int object = -1;
};

class Tools {
 public:
  enum class Gesture { kNone, kStroke, kRect, kDrag };

  // One frame. code is the tile the first button paints. *message gets a
  // line for the user when something was refused.
  ToolRequest Frame(const PointerInput& in, const Camera& camera, double tile, char code, Level& level,
                    History& history, std::string* message);
  // Ends a gesture in progress as if the button went up (before undo, a
  // question or a prompt), without acting on a drag.
  void Finish(Level& level, History& history);

  Gesture gesture() const { return gesture_; }
  // The gesture's first cell and the pointer's cell now (rectangle, drag).
  Cell start() const { return start_; }
  Cell current() const { return current_; }
  int dragged() const { return object_; }
  int button() const { return button_; }

 private:
  void Stroke(const PointerInput& in, double tx, double ty, char code, Level& level);

  Gesture gesture_ = Gesture::kNone;
  int button_ = 0;  // 1 first, 2 second
  Cell start_, current_;
  bool painted_ = false;  // last_ holds the stroke's last painted cell
  Cell last_;
  int object_ = -1;
};

// Whether the pointer is over the painting area between the bars.
bool InPaintArea(double y);

}  // namespace zandrel
