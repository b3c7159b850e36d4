// Zandrel, the tile level editor: the program's main routine.
#include "editor.h"
#include "frame/app_main.h"

void AppMain() { zandrel::RunEditor(); }
