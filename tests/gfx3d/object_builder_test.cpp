// Building meshes without a display: the build's refusals, strips, fans and
// lists turned into triangles, the colour table and the three normal modes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gfx3d/mesh/object_builder.h"

namespace qbx::test {
namespace {

TEST(ObjectBuild, ShortOrUnevenBuildsAreDropped) {
  ObjectBuilder b;
  MeshObject mesh;
  std::string message;
  b.Start();
  b.AddVertex(0, 0, 0, 0, 0, 0);
  b.AddVertex(1, 0, 0, 0, 0, 0);
  EXPECT_FALSE(b.End(0, &mesh, &message));
  EXPECT_EQ(message, "");
  EXPECT_FALSE(b.active());

  b.Start();
  for (int i = 0; i < 4; ++i) b.AddVertex(static_cast<float>(i % 2), static_cast<float>(i / 2), 0, 0, 0, 0);
  b.Frame(2);
  for (int i = 0; i < 4; ++i) b.AddVertex(0, 0, 0, 0, 0, 0);
  b.Frame(-1);  // ignored: frame 2 stays current
  EXPECT_EQ(b.current_frame(), 2);
  EXPECT_FALSE(b.End(0, &mesh, &message));
  EXPECT_EQ(message, "Frame 1 has 0 nodes, but must have (like frame 0) 4 nodes\n");
  EXPECT_TRUE(mesh.frames.empty());

  // Without a build the calls do nothing.
  b.AddVertex(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(b.current_count(), 0);
  EXPECT_FALSE(b.End(0, &mesh, &message));
}

std::vector<MeshVertex> Entries(const std::vector<uint32_t>& codes) {
  std::vector<MeshVertex> out;
  for (uint32_t c : codes) {
    MeshVertex v{};
    v.SetColour(c);
    out.push_back(v);
  }
  return out;
}

TEST(ObjectBuild, GroupsBecomeTriangleLists) {
  constexpr uint32_t c = 0x123456;
  struct Case {
    const char* what;
    std::vector<uint32_t> codes;
    std::vector<uint32_t> triangles;
  } cases[] = {
      {"a strip alternates its turn", {c, c, c, c, c}, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
      {"a new group starts a strip", {c, c, c, kNewStrip, c, c, c, c}, {0, 1, 2, 4, 5, 6, 6, 5, 7}},
      {"a fan turns about its first", {kFanStart, c, c, c, c}, {1, 2, 3, 1, 3, 4}},
      {"a list takes threes", {kListStart, c, c, c, c, c, c, c}, {1, 2, 3, 4, 5, 6}},
      {"short groups give nothing", {c, c, kNewStrip, c, c}, {}},
  };
  for (const Case& k : cases) EXPECT_EQ(TrianglesOfGroups(Entries(k.codes)), k.triangles) << k.what;
}

TEST(ObjectBuild, ColoursAreTabledAndVFlipped) {
  ObjectBuilder b;
  MeshObject mesh;
  std::string message;
  b.Start();
  b.AddVertex(0, 0, 0, 0.5f, 0.25f, 0x0000FF);
  b.AddVertex(1, 0, 0, 0, 0, 0x00FF00);
  b.AddVertex(0, 1, 0, 0, 0, 0x0000FF);
  ASSERT_TRUE(b.End(0, &mesh, &message));
  EXPECT_EQ(mesh.colours, (std::vector<uint32_t>{0x0000FF, 0x00FF00}));
  const auto& v = mesh.frames[0].vertices;
  EXPECT_EQ(v[1].colour_index, 1);
  EXPECT_EQ(v[2].colour_index, 0);
  EXPECT_FLOAT_EQ(v[0].v, -0.25f);
  EXPECT_FLOAT_EQ(v[0].r, 1);
  EXPECT_FLOAT_EQ(mesh.frames[0].radius, std::sqrt(5.0f) / 3);
}

// A roof: two faces meeting at a ridge `height` above their eaves (1: at
// 90 degrees). Returns the ridge vertex's normal of the first face.
MeshVertex RidgeNormal(int32_t mode, float height) {
  ObjectBuilder b;
  MeshObject mesh;
  std::string message;
  b.Start();
  b.Frame(0);
  auto add = [&](float x, float y, float z) { b.AddVertex(x, y, z, 0, 0, 0); };
  b.AddVertex(0, 0, 0, 0, 0, kListStart);
  // Face A tilted up towards +x, face B down from the ridge at x = 1.
  add(0, 0, 0), add(1, 0, height), add(0, 1, 0);
  add(1, 0, height), add(2, 0, 0), add(1, 1, height);
  EXPECT_TRUE(b.End(mode, &mesh, &message));
  return mesh.frames[0].vertices[1];
}

TEST(ObjectBuild, SmoothingModesDifferAtACrease) {
  const MeshVertex flat = RidgeNormal(0, 1), smooth = RidgeNormal(1, 1), crease = RidgeNormal(2, 1);
  const float s = std::sqrt(0.5f);
  EXPECT_NEAR(flat.nx, -s, 1e-5);
  EXPECT_NEAR(flat.nz, s, 1e-5);
  // Mode 1 averages both faces at the ridge: straight up.
  EXPECT_NEAR(smooth.nx, 0, 1e-5);
  EXPECT_NEAR(smooth.nz, 1, 1e-5);
  // Mode 2 keeps the 90-degree crease sharp.
  EXPECT_NEAR(crease.nx, -s, 1e-5);
  EXPECT_NEAR(crease.nz, s, 1e-5);
  // A shallow ridge is smoothed by mode 2 as well.
  const MeshVertex shallow = RidgeNormal(2, 0.2f);
  EXPECT_NEAR(shallow.nx, 0, 1e-5);
  EXPECT_NEAR(shallow.nz, 1, 1e-5);
}

}  // namespace
}  // namespace qbx::test
