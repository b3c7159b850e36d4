// The window caption as a program command: a program names what it shows
// (a document, a level) in the title bar. The pause caption of the window
// procedure is made from it.
#pragma once

namespace qbx {

void SetCaption(const char* caption);

}  // namespace qbx
