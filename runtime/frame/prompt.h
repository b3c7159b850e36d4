// The text prompt: the user types one line at a place on the screen while
// the picture behind stays frozen. It is modal and runs its own frame loop
// through ShowScreen until Enter. The plain prompt has no cancel key:
// Escape stays a quit key there. The cancelable form lets Escape give up
// the prompt instead, for programs that ask for names and numbers in the
// middle of work.
#pragma once

#include <cstdint>

#include "core/str_value.h"

namespace qbx {

// Edits text in place, starting from what it holds; returns on Enter.
void InputPrompt(StrValue& text, double x, double y, int32_t proportional);
// Prompt on an empty line, converted as text-to-number conversion reads it
// (0 for a line that is not a number).
void InputInt(int32_t& value, double x, double y, int32_t proportional);
void InputNumber(double& value, double x, double y, int32_t proportional);

// InputPrompt that Escape cancels: 1 after Enter, 0 after Escape, when text
// holds again what it held before. Alt+F4 and closing the window cancel it
// too; they then end the program as ever, or, when the program holds its
// quit requests (quit_request.h), stay waiting for it to take.
int32_t InputPromptCancelable(StrValue& text, double x, double y, int32_t proportional);

}  // namespace qbx
