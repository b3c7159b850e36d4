// The text prompt: the user types one line at a place on the screen while
// the picture behind stays frozen. It is modal and runs its own frame loop
// through ShowScreen until Enter.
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

}  // namespace qbx
