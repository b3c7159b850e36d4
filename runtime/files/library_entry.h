// Library calls: LibraryEntry binds a function of a shared library by module
// and entry name, so that a program can call foreign functions it declared.
// Modules are loaded once and kept until the program ends, when the end
// path releases them in the order they were loaded.
//
// Module names are matched ignoring letter case first, as programs written
// for case-blind file systems expect ("LIBM.SO.6" finds a loaded
// "libm.so.6"); where two spellings name two different files, as a
// case-sensitive file system allows, each is its own module. A name without
// "/" is looked for in the executable's folder first. A missing module or
// entry is reported to the debugger and to the error log (through the sink
// start-up installs). Depends on the platform's libraries.
#pragma once

#include <string>
#include <vector>

namespace qbx {

// The entry's address, or null when the module or the entry cannot be
// found. Sets no status.
void* LibraryEntry(const char* module_name, const char* entry_name);

// A foreign function a program declares: where its address goes once bound.
struct ForeignFunction {
  const char* module_name;
  const char* entry_name;
  void** address;
};
// Declares a table ended by a row with a null module name; the table must
// outlive the program. Start-up binds every declared table; a table
// declared after that is bound at once.
void DeclareForeignFunctions(const ForeignFunction* table);
// The binding pass of start-up.
void BindForeignFunctions();

// The end path: every module is released, in load order; the declared
// addresses are cleared and the tables forgotten.
void ReleaseLibraries();

// The module names loaded so far, in load order, each as first given.
std::vector<std::string> LoadedLibraries();

// Where the reports go besides the debugger (the error log); each report
// ends with a line feed.
using LibraryLogSink = void (*)(const char* text);
void SetLibraryLogSink(LibraryLogSink sink);

}  // namespace qbx
