// A small program for the pack tool's tests: it resolves each name given on
// its command line against the pack appended to its own executable and
// prints "name: content" or "name: missing", as a shipped game would see it.
#include <cstdio>
#include <string>

#include "files/memory_file.h"
#include "files/pack.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  qbx::CreatePacks();
  const std::string self = qbx::platform::ExecutablePath();
  qbx::SetPackPaths(self.c_str(), self.c_str());
  for (int i = 1; i < argc; ++i) {
    std::string out;
    qbx::SharedBlock block;
    if (qbx::ResolvePath(qbx::MainPack(), argv[i], &out, true)) block = qbx::OpenMemoryFile(out.c_str());
    if (block) {
      std::printf("%s: ", argv[i]);
      std::fwrite(block->data(), 1, block->size(), stdout);
      std::printf("\n");
    } else {
      std::printf("%s: missing\n", argv[i]);
    }
  }
  qbx::ReleasePacks();
  return 0;
}
