// The editor loop: one frame of Zandrel per ShowScreen. Reads the mouse and
// the keys, moves the view, lets the tools edit the level, draws the frame
// and then runs what needs the user: the unsaved-changes question, the
// prompts for names and sizes. The editor holds the runtime's quit
// requests, so Escape, Alt+F4 and closing the window ask before any work
// is lost.
#pragma once

namespace zandrel {

// The start steps: the call-by-name table, the level, the pictures, the keys.
void StartEditor();
// One frame, up to (not including) ShowScreen.
void EditorFrame();
// Runs the editor; never returns.
void RunEditor();

}  // namespace zandrel
