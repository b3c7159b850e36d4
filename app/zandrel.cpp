// Zandrel, the tile level editor: the program's main routine and its
// settings. The editor opens as large as the screen allows: its 640 x 480
// picture enlarged by the largest whole factor whose window fits the work
// area ("--scale N" or QBX_SCALE pick another factor).
#include <quorbix/quorbix.h>

#include "editor.h"

void AppMain() { zandrel::RunEditor(); }

namespace {
void EditorSettings() { qbx::Settings().scale = qbx::kScaleFit; }
}  // namespace

int main(int argc, char** argv) { qbx::RunApplication(argc, argv, AppMain, EditorSettings); }
