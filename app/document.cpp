// The level as a document (see document.h).
#include "document.h"

#include "core/status.h"
#include "dialogs.h"
#include "editor_state.h"
#include "frame/caption.h"
#include "frame/end_program.h"
#include "frame/named_calls.h"
#include "level.h"
#include "level_edit.h"

namespace zandrel {
namespace {
bool g_new_made = false;  // newb made a level (it was not cancelled or refused)

std::string FileName() { return LevelFile().Text(); }

// Takes the outcome a level routine left and shows it; true for success.
bool TakeOutcome() {
  if (LevelMessage().empty()) return true;
  ShowMessage(LevelMessage());
  SetLevelMessage("");
  return false;
}

// Runs a level routine on another file name; when it fails, the level keeps
// the name it had, so SAVE never writes it under a name that failed.
bool WithFileName(const qbx::StrValue& name, const char* routine) {
  const qbx::StrValue previous = LevelFile();
  LevelFile() = name;
  SetLevelMessage("");
  qbx::CallByName(routine);
  if (TakeOutcome()) return true;
  LevelFile() = previous;
  return false;
}

// Asks for a file name; the result is it plus ".mil".
bool AskFileName(const char* label, qbx::StrValue* name) {
  if (!AskText(label, Editor().input_text)) return false;
  *name = Editor().input_text + ".mil";
  return true;
}

// True when unsaved changes may go: there are none, they were saved, or the
// user said N.
bool ChangesMayGo() {
  if (!Editor().history.Modified()) return true;
  switch (AskYesNo("Save changes to " + FileName() + "? Y / N / Esc")) {
    case Answer::kYes:
      return SaveLevel();
    case Answer::kNo:
      return true;
    default:
      return false;
  }
}
}  // namespace

void OpenStartLevel() {
  LevelFile() = "entry.mil";
  SetLevelMessage("");
  loaded();
  TakeOutcome();
  Editor().history.Clear(true);
}

bool SaveLevel() {
  SetLevelMessage("");
  qbx::CallByName("saved");
  if (!TakeOutcome()) return false;
  Editor().history.MarkSaved();
  ShowMessage("Saved " + FileName());
  return true;
}

void SaveLevelAs() {
  // The prompt starts with the level's own name.
  std::string base = FileName();
  if (base.size() >= 4 && base.compare(base.size() - 4, 4, ".mil") == 0) base.resize(base.size() - 4);
  Editor().input_text = base.c_str();
  qbx::StrValue name;
  if (!AskFileName("Save as", &name) || !WithFileName(name, "saved")) return;
  Editor().history.MarkSaved();
  ShowMessage("Saved " + FileName());
}

void LoadLevel() {
  qbx::StrValue name;
  if (!ChangesMayGo() || !AskFileName("Load filename", &name) || !WithFileName(name, "loaded")) return;
  Editor().history.Clear(true);
  ShowMessage("Loaded " + FileName());
}

void NewLevel() {
  qbx::StrValue name;
  if (!ChangesMayGo() || !AskFileName("New filename", &name)) return;
  const qbx::StrValue previous = LevelFile();
  LevelFile() = name;
  g_new_made = false;
  SetLevelMessage("");
  qbx::CallByName("newb");
  TakeOutcome();
  if (!g_new_made) {
    LevelFile() = previous;
    return;
  }
  // A new level exists only in the editor until it is saved.
  Editor().history.Clear(false);
  ShowMessage("New level " + FileName() + " (not saved yet)");
}

void newb() {
  double width = 0, height = 0;
  g_new_made = false;
  if (!AskNumber("Width", width, true) || !AskNumber("Height", height, true)) return;
  std::string error;
  SetLevelMessage("");
  if (!FillNewLevel(CurrentLevel(), width, height, &error)) {
    SetLevelMessage("cannot make the level: " + error);
    return;
  }
  g_new_made = true;
}

void ResizeCurrentLevel() {
  Level& level = CurrentLevel();
  double width = level.width, height = level.height;
  if (!AskNumber("Width", width, false) || !AskNumber("Height", height, false)) return;
  std::string error;
  History& history = Editor().history;
  history.Begin(level);
  if (ResizeLevel(level, width, height, &error)) {
    ShowMessage("The level is now " + std::string(qbx::StrValue(level.width).Text()) + " x " +
                qbx::StrValue(level.height).Text());
  } else {
    ShowMessage("cannot resize: " + error);
  }
  history.End(level);
}

void NameObject(int index, int col, int row) {
  Level& level = CurrentLevel();
  qbx::StrValue name = index >= 0 ? level.obj_name[index] : qbx::StrValue();
  if (!AskText("Object name", name)) return;
  History& history = Editor().history;
  history.Begin(level);
  if (index < 0) {
    AddObject(level, Cell{col, row}, name.Text());
  } else {
    RenameObject(level, index, name.Text());
  }
  history.End(level);
}

void LeaveEditor() {
  if (!ChangesMayGo()) return;
  qbx::ClearStatus();
  qbx::EndProgram();
}

std::string FileLine() { return FileName() + (Editor().history.Modified() ? " *" : ""); }

void UpdateTitle() {
  const std::string caption = "Zandrel - " + FileLine();
  if (caption == Editor().caption) return;
  Editor().caption = caption;
  qbx::SetCaption(caption.c_str());
}

}  // namespace zandrel
