// Entry of the GL test executables (draw2d, gfx2d sprites, offscreen): the
// runtime (window, context, renderer) is started once, then every test runs
// against it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "frame/startup.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!qbx::RuntimeStart(qbx::kShowDefault, "GL tests")) return 1;
  const int rc = RUN_ALL_TESTS();
  std::fflush(stdout);
  std::_Exit(rc);
}
