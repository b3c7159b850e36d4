// The viewer tool as a maker runs it: a saved object shows in its window
// lit in its own colour, and a broken file ends it at once with a reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <string>

#include "child_process.h"
#include "gfx3d/mesh/object_builder.h"
#include "gfx3d/mesh/object_writer.h"
#include "screenshot.h"

namespace qbx::test {
namespace {

const std::string kViewer = std::string(QBX_BIN_DIR) + "/quorbix-view";

TEST(ViewTool, ShowsAnObjectAndRefusesABrokenFile) {
  TempDir tmp;
  // A red cube of six strips.
  ObjectBuilder build;
  build.Start();
  const float c[8][3] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                         {-1, -1, 1},  {1, -1, 1},  {-1, 1, 1},  {1, 1, 1}};
  const int faces[6][4] = {{4, 5, 6, 7}, {1, 0, 3, 2}, {0, 4, 2, 6}, {5, 1, 7, 3}, {2, 6, 3, 7}, {0, 1, 4, 5}};
  for (const auto& f : faces) {
    for (int k : f) build.AddVertex(c[k][0], c[k][1], c[k][2], 0, 0, 0x0000FF);
    build.NewGroup();
  }
  MeshObject mesh;
  std::string reason;
  ASSERT_TRUE(build.End(0, &mesh, &reason));
  const std::string cube = tmp.File("cube.ddd");
  ASSERT_TRUE(SaveObjectFile(mesh, cube.c_str(), &reason)) << reason;

  Child viewer({kViewer, cube}, tmp.path(), tmp.path(), {"QBX_VIEW_FRAMES=100000"});
  ASSERT_NE(FindWindow(viewer.pid(), 20), 0u) << viewer.Stderr();
  usleep(1500 * 1000);
  const Screenshot shot = GrabScreen(tmp.path());
  ASSERT_GT(shot.w, 0);
  // The middle of the window is the cube, lit red; a corner is background.
  EXPECT_GT(shot.Channel(320, 240, 0), 60);
  EXPECT_LT(shot.Channel(320, 240, 1), 20);
  EXPECT_EQ(shot.Pixel(630, 470), 0x302820u);
  kill(viewer.pid(), SIGTERM);
  viewer.Wait(10);

  WriteFile(tmp.File("broken.ddd"), std::string("\x17\xB3\xC6\x00", 4) + "\x00\x00\x00\x00\x00\x00\x00\x40");
  Child broken({kViewer, tmp.File("broken.ddd")}, tmp.path(), tmp.path());
  EXPECT_EQ(broken.Wait(20), 20);
  EXPECT_NE(broken.Stderr().find("broken.ddd"), std::string::npos);
}

}  // namespace
}  // namespace qbx::test
