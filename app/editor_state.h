// What the editor keeps between frames besides the level model: the view
// (zoom, grid, help), the chosen tile, the mouse tools and the history, the
// names typed into prompts and the message in the bottom bar. One
// process-wide instance, like the level.
#pragma once

#include <string>

#include "core/str_value.h"
#include "history.h"
#include "tools.h"

namespace zandrel {

struct EditorState {
  int zoom = 0;  // view.h: 0 is 100 %
  bool grid = false;
  bool help = false;
  char tile = '1';  // the code the first button paints
  Tools tools;
  History history;
  // The prompt's text for file names: the last name typed, which the next
  // prompt starts with.
  qbx::StrValue input_text;
  // The message line of the bottom bar and when it goes.
  std::string message;
  double message_until = 0;
  std::string caption;  // the window caption last set
};

EditorState& Editor();

// Shows a line in the bottom bar for a few seconds.
void ShowMessage(const std::string& text);

}  // namespace zandrel
