// Calls into the application by name. The application registers one constant
// table of (routine, name) pairs ended by a null routine; the runtime uses it
// for its event callbacks "QBX_ON_QUIT", "QBX_ON_PAUSE", "QBX_ON_RESUME" and
// "QBX_WIN32_MSG".
#pragma once

#include "core/str_value.h"

namespace qbx {

using NamedRoutine = void (*)();

struct NamedCall {
  NamedRoutine routine;
  const char* name;
};

// The table stays owned by the caller and must outlive the program.
void RegisterNamedCalls(const NamedCall* table);

// Routine for a name (byte-wise, case-sensitive, first match), or null.
NamedRoutine FindByName(const char* name);

// Calls the routine and gives 1; gives 0 when the name is not in the table,
// reporting the miss to the debug output unless it is the quit or message
// callback.
int CallByName(const char* name);
inline int CallByName(const StrValue& name) { return CallByName(name.Text()); }
inline NamedRoutine FindByName(const StrValue& name) { return FindByName(name.Text()); }

}  // namespace qbx
