// A small shared library for the library-call tests, built twice with
// QBX_LIBRARY_ID 1 and 2. Each answers its number, and when it is unloaded
// it appends that number to the file named by QBX_UNLOAD_LOG, so a test can
// see which modules were released and in what order.
#include <cstdio>
#include <cstdlib>

extern "C" int qbx_library_id() { return QBX_LIBRARY_ID; }

__attribute__((destructor)) static void NoteUnload() {
  const char* log = std::getenv("QBX_UNLOAD_LOG");
  if (!log) return;
  if (FILE* f = std::fopen(log, "a")) {
    std::fprintf(f, "%d ", QBX_LIBRARY_ID);
    std::fclose(f);
  }
}
