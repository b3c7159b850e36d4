// Process entry for programs on the runtime: the program supplies AppMain.
#include "frame/app_main.h"
#include "frame/startup.h"

int main(int argc, char** argv) { qbx::RunApplication(argc, argv, AppMain); }
