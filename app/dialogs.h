// Questions the editor asks in the bottom bar, over the frame drawn so far:
// a line of text or a number through the runtime's prompt, which Escape
// cancels, and a yes / no / cancel question answered with Y, N or Escape.
// Each runs frames of its own until answered.
#pragma once

#include <string>

#include "core/str_value.h"

namespace zandrel {

// Shows label (at x label_x) and lets the user edit text; false when
// cancelled (text is then unchanged).
bool AskText(const char* label, qbx::StrValue& text, int label_x = 190);
// The same for a number, labelled at x 200; with start_empty the line
// starts empty, else with value. A line that is not a number gives 0.
bool AskNumber(const char* label, double& value, bool start_empty);

enum class Answer { kYes, kNo, kCancel };
// Y or N answer; Escape cancels. Closing the window or Alt+F4 cancel too
// and stay waiting for the editor to take.
Answer AskYesNo(const std::string& question);

// text cut in the middle to at most max characters ("...").
std::string FitText(const std::string& text, size_t max);

}  // namespace zandrel
