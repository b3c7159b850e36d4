// The level as a document: the file it belongs to, whether it changed since
// it was loaded or saved, and the actions behind the buttons and keys that
// save it, save it under a new name, load another, make a new one, resize
// it and leave the editor. Every action that would drop unsaved changes asks
// "Save changes to level.mil? Y / N / Esc" first. Outcomes, failures with
// their reason included, go to the bottom bar.
#pragma once

#include <string>

namespace zandrel {

// Opens "entry.mil" at start.
void OpenStartLevel();
// SAVE, Ctrl+S. True when the level was written.
bool SaveLevel();
// Second button on SAVE, Ctrl+Shift+S: asks for a name.
void SaveLevelAs();
// LOAD and NEW: ask for a name (and for NEW a size).
void LoadLevel();
void NewLevel();
// R: asks for a width and a height.
void ResizeCurrentLevel();
// Names an object placed on the level or renamed; index -1 places a new
// one on the cell (col, row).
void NameObject(int index, int col, int row);
// The exit corner, Escape, Alt+F4 and closing the window: ends the program
// unless the user keeps editing.
void LeaveEditor();

// "entry.mil *" while the level differs from its file.
std::string FileLine();
// Keeps the window title "Zandrel - entry.mil" (" *" while changed).
void UpdateTitle();

// The `newb` routine: asks for width and height and fills a new level.
void newb();

}  // namespace zandrel
