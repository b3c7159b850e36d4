// File dialogs: the user picks a file name with the desktop's open or save
// dialog. The program's window is hidden while the dialog runs and comes
// back in the mode the settings name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/str_value.h"

namespace qbx {

// open non-zero shows the open dialog, 0 the save dialog. filter holds
// description and pattern pairs separated by "|" ("Levels|*.mil|All|*.*";
// several patterns of one pair go apart by ";"). The result is the chosen
// full path with every "\" turned into "/", or "NO_FILE" when the dialog
// was cancelled or could not be shown. The working directory is kept.
StrValue FileRequest(int32_t open, const StrValue& filter);

// The filter text as its list of parts: at most 1022 bytes of it, split at
// every "|"; the list ends at the first empty part.
std::vector<std::string> FilterParts(const char* filter);

}  // namespace qbx
