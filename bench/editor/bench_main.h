// Process entry of the editor's whole-program benchmarks: --help answers
// before any window opens, other arguments are refused, and without any the
// runtime starts and runs the benchmark's AppMain.
#pragma once

#include <cstdio>
#include <string>

#include "frame/startup.h"

namespace zandrel::bench {

inline int BenchMain(int argc, char** argv, const char* name, const char* help, void (*app_main)()) {
  if (argc > 1) {
    const std::string arg = argv[1];
    if (argc == 2 && (arg == "--help" || arg == "-h")) {
      std::fputs(help, stdout);
      return 0;
    }
    std::fprintf(stderr, "%s: takes no arguments\n%s", name, help);
    return 2;
  }
  qbx::RunApplication(argc, argv, app_main);
}

}  // namespace zandrel::bench
