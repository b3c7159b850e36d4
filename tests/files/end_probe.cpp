// A small program on the runtime for the end-path tests of written data:
//   channel PATH   writes a line to PATH on channel 0 and ends, leaving the
//                  data for the end path's close of all channels
//   keys PATH      changes a key in the key file PATH and ends, leaving the
//                  write-back to the end path
//   lines PATH     puts "a" at line 2 of the line file PATH and ends, leaving
//                  the write-back to the end path
#include <string>

#include "files/file_channels.h"
#include "files/key_file.h"
#include "files/line_files.h"
#include "frame/app_main.h"
#include "frame/end_program.h"
#include "frame/settings.h"

void AppMain() {
  const std::string args = qbx::ArgumentText();
  if (args.rfind("channel ", 0) == 0 && qbx::OpenFile(0, args.c_str() + 8, 0)) {
    qbx::WriteLine(0, "written at the end");
  }
  if (args.rfind("keys ", 0) == 0) {
    qbx::KeyFileSelect(args.c_str() + 5);
    qbx::KeyFilePut("video", "width", "800");
  }
  if (args.rfind("lines ", 0) == 0) qbx::LineFilePut(args.c_str() + 6, 2, "a");
  qbx::EndProgram();
}
