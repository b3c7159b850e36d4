// Connects the system commands of the file layer (platform information,
// external programs, library calls) to the parts above it: the window, the
// GL context, the version texts and the error log. Start-up calls it first.
#pragma once

namespace qbx {

void LinkSystemCommands();

}  // namespace qbx
