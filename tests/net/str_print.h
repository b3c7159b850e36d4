// Lets test failures show a StrValue as its text.
#pragma once

#include <ostream>

#include "core/str_value.h"

namespace qbx {

inline void PrintTo(const StrValue& value, std::ostream* out) { *out << '"' << value.Text() << '"'; }

}  // namespace qbx
