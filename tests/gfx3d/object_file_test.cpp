// Object files read, written and refused without a display: both binary
// layouts, the text form, scene file parsing, and every kind of lying file
// failing with an empty mesh.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "gfx3d/mesh/normal_table.h"
#include "gfx3d/mesh/object_builder.h"
#include "gfx3d/mesh/object_reader.h"
#include "gfx3d/mesh/object_writer.h"
#include "gfx3d/mesh/scene_file.h"
#include "object_bytes.h"

namespace qbx::test {
namespace {

// The size comes from the string itself rather than a terminator, so byte layouts containing zero
// bytes reach the reader whole.
ObjectReadResult Read(const std::string& bytes, MeshObject* mesh, std::string* message) {
  return ReadObject(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), mesh, message);
}

TEST(ObjectFile, VersionsOutsideTheRangeAreRefusedWithTheirNumber) {
  struct Case {
    double version;
    const char* message;  // empty when accepted
  } cases[] = {
      {1.01, "Wrong .ddd version: 1.01. Can use 1.02-2.00\n"},
      {2.01, "Wrong .ddd version: 2.01. Can use 1.02-2.00\n"},
      {1.02, ""},
      {2.0, ""},
  };
  for (const Case& c : cases) {
    ObjectBytes b;
    // Three texture pairs, all zero; the header declared three, one for each vertex.
    b.Head(c.version, 1, 0, 3).F32(0).F32(0).F32(0).F32(0).F32(0).F32(0);
    if (c.version < 2) {
      // Below 2.0 a frame is a vertex count, an offset triple and a scale triple, then five bytes
      // per vertex: three position bytes, a normal index and a colour index.
      b.I32(3).F32(0).F32(0).F32(0).F32(1).F32(1).F32(1);
      for (int i = 0; i < 3; ++i) b.U8(1).U8(2).U8(3).U8(0).U8(0);
    } else {
      b.Frame({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}});
    }
    MeshObject mesh;
    std::string message;
    const ObjectReadResult r = Read(b.bytes, &mesh, &message);
    EXPECT_EQ(message, c.message) << c.version;
    // A version is accepted exactly when no message is written.
    EXPECT_EQ(r == ObjectReadResult::kOk, *c.message == '\0') << c.version;
    // A refused version leaves the mesh empty, not half read.
    EXPECT_EQ(mesh.vertex_count(), *c.message ? 0 : 3) << c.version;
  }
}

TEST(ObjectFile, QuantisedFramesScaleFromTheOffsetAndFlipV) {
  ObjectBytes b;
  b.Head(1.5, 1, 1, 3).U32(0x336699);
  // Pairs (0.25, 0.5), (0.75, 0.125) and (1, -1); the reader negates v, so vertex 0 gets v = -0.5,
  // vertex 1 gets -0.125 and vertex 2 gets 1.
  b.F32(0.25f).F32(0.5f).F32(0.75f).F32(0.125f).F32(1).F32(-1);
  // Offset (0, 0, 0) and scale 0.5 on each axis: byte b becomes b * 0.5, so vertex 0's bytes 2, 4,
  // 6 give (1, 2, 3) and vertex 2's 255 gives 127.5.
  b.I32(3).F32(0).F32(0).F32(0).F32(0.5f).F32(0.5f).F32(0.5f);
  b.U8(2).U8(4).U8(6).U8(5).U8(0);
  b.U8(0).U8(0).U8(0).U8(5).U8(0);
  b.U8(255).U8(1).U8(0).U8(200).U8(0);
  MeshObject mesh;
  std::string message;
  ASSERT_EQ(Read(b.bytes, &mesh, &message), ObjectReadResult::kOk) << message;
  const MeshVertex& v = mesh.frames[0].vertices[0];
  EXPECT_FLOAT_EQ(v.x, 1);
  EXPECT_FLOAT_EQ(v.y, 2);
  EXPECT_FLOAT_EQ(v.z, 3);
  EXPECT_FLOAT_EQ(v.u, 0.25f);
  EXPECT_FLOAT_EQ(v.v, -0.5f);
  EXPECT_FLOAT_EQ(mesh.frames[0].vertices[1].v, -0.125f);
  EXPECT_FLOAT_EQ(mesh.frames[0].vertices[2].v, 1);
  EXPECT_FLOAT_EQ(mesh.frames[0].vertices[2].x, 127.5f);
  // Table entry 5 is straight up z; 200 lies beyond the table.
  EXPECT_FLOAT_EQ(v.nz, 1);
  EXPECT_FLOAT_EQ(mesh.frames[0].vertices[2].nz, 0);
  // The colour 0x336699 is read with its low byte as red, so red is 0x99 and blue is 0x33.
  EXPECT_FLOAT_EQ(v.r, 0x99 / 255.0f);
  EXPECT_FLOAT_EQ(v.b, 0x33 / 255.0f);
}

TEST(ObjectFile, ControlRangeColoursAreWhite) {
  for (uint32_t colour : {0xFFFFFFFCu, 0xFFFFFFFDu, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
    ObjectBytes b;
    b.Head(2.0, 1, 1, 3).U32(colour).F32(0).F32(0).F32(0).F32(0).F32(0).F32(0);
    b.Frame({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}});
    MeshObject mesh;
    std::string message;
    ASSERT_EQ(Read(b.bytes, &mesh, &message), ObjectReadResult::kOk);
    const MeshVertex& v = mesh.frames[0].vertices[1];
    EXPECT_EQ(v.packed, colour);
    // A sum of 4 means r, g, b and a are all 1, opaque white, while packed still holds the
    // original code.
    EXPECT_EQ(v.r + v.g + v.b + v.a, 4) << std::hex << colour;
  }
}

TEST(ObjectFile, LyingOrBrokenFilesFailWithAnEmptyMesh) {
  // Triangle(2) is 24 header bytes, 12 of colours, 24 of pairs and two 46-byte frames (a count
  // plus three 14-byte vertices), so cutting 46 bytes removes exactly the second frame, and
  // cutting to 15 stops inside the frame count.
  const std::string good = Triangle(2).bytes;
  ObjectBytes huge_frames, huge_colours, huge_pairs, more_vertices, bad_index, uneven, negative, huge_n;
  // The huge counts are followed by no data at all, so the reader must reject them instead of
  // reserving space for them.
  huge_frames.Head(2.0, 0x7FFFFFFF, 0, 0);
  huge_colours.Head(2.0, 1, 0x40000000, 0);
  huge_pairs.Head(2.0, 1, 0, 0x7FFFFFFF);
  // Two texture pairs but three vertices in the frame.
  more_vertices.Head(2.0, 1, 0, 2).F32(0).F32(0).F32(0).F32(0);
  more_vertices.Frame({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}});
  // A two-entry colour table with a vertex that uses index 2.
  bad_index.Head(2.0, 1, 2, 3).U32(1).U32(2).F32(0).F32(0).F32(0).F32(0).F32(0).F32(0);
  bad_index.Frame({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 2}, {0, 1, 0, 0, 0}});
  uneven.Head(2.0, 2, 0, 3).F32(0).F32(0).F32(0).F32(0).F32(0).F32(0);
  uneven.Frame({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}}).Frame({{0, 0, 0, 0, 0}});
  negative.Head(2.0, -1, 0, 0);
  // One frame that claims 0x7FFFFFF0 vertices and has no bytes behind the claim.
  huge_n.Head(2.0, 1, 0, 0).I32(0x7FFFFFF0);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a frame cut short", good.substr(0, good.size() - 3)},
      {"the second frame missing", good.substr(0, good.size() - 46)},
      {"a header cut short", good.substr(0, 15)},
      {"a huge frame count", huge_frames.bytes},
      {"a huge colour count", huge_colours.bytes},
      {"a huge pair count", huge_pairs.bytes},
      {"a huge vertex count", huge_n.bytes},
      {"a negative frame count", negative.bytes},
      {"more vertices than texture pairs", more_vertices.bytes},
      {"a colour index beyond the table", bad_index.bytes},
      {"frames of different sizes", uneven.bytes},
      {"text that is not an object", "DDDB 1.2 0"},
      {"a text face corner beyond the vertices", "DDDA 1.0 1 0 0 1 0 0 1 3 0 0 1 0 5 0 1 3 0 0 0 1 0 0 0 1 0"},
      {"a text corner beyond the pairs", "DDDA 1.0 1 0 0 1 0 0 1 3 0 0 1 1 2 0 1 3 0 0 0 1 0 0 0 1 0"},
      {"a text count the file cannot hold", "DDDA 1.2 1 2000000000 0 0 0"},
      {"a text number that is not one", "DDDA 1.2 1 3 0 0 0 0 0 1 x 0 0 0 0 0 0 1 0 0 0 0 1"},
      {"faces repeated past the file's size",
       "DDDA 1.0 1 0 0 2 0 0 1 3 0 0 0 0 0 0 0 0 1 3 0 0 0 0 0 0 999999 1 0 0 0"},
  };
  for (const Case& c : cases) {
    MeshObject mesh;
    std::string message;
    // Every broken file gets the same outcome: a read error, no frames and a non-empty message,
    // the same contract the fuzz target enforces.
    EXPECT_EQ(Read(c.bytes, &mesh, &message), ObjectReadResult::kReadError) << c.what;
    EXPECT_TRUE(mesh.frames.empty()) << c.what;
    EXPECT_FALSE(message.empty()) << c.what;
  }
}

TEST(ObjectFile, TextFacesBecomeFansAndVerticesCarryTheirNormals) {
  // Version 1.0: a quad face over four vertices, two frames.
  const std::string quad =
      "DDDA 1.0   # a quad\n"
      "4  0 0  1 0  1 1  0 1\n"
      "1  0 0 0  4  0 0  1 1  2 2  3 3\n"
      "2\n"
      "4  0 0 0  2 0 0  2 2 0  0 2 0\n"
      "4  0 0 1  2 0 1  2 2 1  0 2 1\n";
  MeshObject mesh;
  std::string message;
  ASSERT_EQ(Read(quad, &mesh, &message), ObjectReadResult::kOk) << message;
  ASSERT_EQ(mesh.frames.size(), 2u);
  // Four corners fanned about the first give two triangles, (0, 1, 2) and (0, 2, 3): six vertices
  // per frame.
  ASSERT_EQ(mesh.vertex_count(), 6);
  const MeshVertex* v = mesh.frames[1].vertices.data();
  EXPECT_FLOAT_EQ(v[4].x, 2);  // second triangle: corners 0, 2, 3
  EXPECT_FLOAT_EQ(v[4].y, 2);
  EXPECT_FLOAT_EQ(v[4].z, 1);
  // v[4] is corner 2, which uses pair 2, (1, 1).
  EXPECT_FLOAT_EQ(v[4].u, 1);
  // v[5] is corner 3 with pair (0, 1).
  EXPECT_FLOAT_EQ(v[5].v, 1);
  EXPECT_FLOAT_EQ(v[0].nz, 1);  // a zero face triple: the corners' normal

  // Version 1.2: no faces, the vertices are triangles with their normals.
  const std::string list = "DDDA 1.2 1 3  0 0 0 0 1 0  1 0 0 0 1 0  0 0 1 0 1 0";
  // A 1.2 list has a count and then six numbers per vertex, position then normal; the third vertex
  // is (0, 0, 1) with normal (0, 1, 0).
  ASSERT_EQ(Read(list, &mesh, &message), ObjectReadResult::kOk) << message;
  ASSERT_EQ(mesh.vertex_count(), 3);
  EXPECT_FLOAT_EQ(mesh.frames[0].vertices[2].ny, 1);
  EXPECT_FLOAT_EQ(mesh.frames[0].vertices[2].z, 1);
}

TEST(ObjectFile, SavedFilesLoadBackWithinTheNormalTable) {
  ObjectBuilder builder;
  builder.Start();
  // A bent strip, smoothed, so that normals are not table entries.
  const float strip[][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0.3f}, {1, 1, 0.3f}, {2, 0, 1}, {2, 1, 1}};
  for (int f = 0; f < 2; ++f) {
    builder.Frame(f);
    for (int i = 0; i < 6; ++i) {
      builder.AddVertex(strip[i][0] + f, strip[i][1], strip[i][2], i * 0.1f, 0.5f, i < 3 ? 0x0000FF : 0x00FF00);
    }
  }
  MeshObject built, loaded;
  std::string message;
  // Mode 1 averages the normals at the bend, which puts them between table entries.
  ASSERT_TRUE(builder.End(1, &built, &message));
  // Writing snaps each normal to a table index, so only normals may differ after the read.
  const std::string bytes = ObjectFileBytes(built);
  ASSERT_EQ(Read(bytes, &loaded, &message), ObjectReadResult::kOk) << message;
  ASSERT_EQ(loaded.frames.size(), 2u);
  EXPECT_EQ(loaded.colours, built.colours);
  for (size_t f = 0; f < 2; ++f) {
    for (size_t i = 0; i < built.frames[f].vertices.size(); ++i) {
      const MeshVertex& a = built.frames[f].vertices[i];
      const MeshVertex& b = loaded.frames[f].vertices[i];
      // Positions, texture coordinates and packed colours must come back bit for bit.
      EXPECT_EQ(a.x, b.x);
      EXPECT_EQ(a.z, b.z);
      EXPECT_EQ(a.u, b.u);
      EXPECT_EQ(a.v, b.v);
      EXPECT_EQ(a.packed, b.packed);
      // Neighbouring table normals are about 0.95 apart in cosine.
      EXPECT_GT(a.nx * b.nx + a.ny * b.ny + a.nz * b.nz, 0.95f) << f << " " << i;
    }
  }
  // Every table normal is its own nearest.
  for (int i = 0; i < kNormalCount; ++i) {
    float n[3];
    NormalFromIndex(static_cast<uint8_t>(i), n);
    // Because each table normal maps back to its own index, a normal already in the table survives
    // any number of saves unchanged.
    EXPECT_EQ(NearestNormalIndex(n), i);
  }
}

TEST(ObjectFile, ASaveThatDoesNotFitLeavesTheOldFile) {
  const auto dir = std::filesystem::temp_directory_path() / ("qbx_objsave_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "old.ddd").string();
  const std::string old = Triangle(1).bytes;
  std::ofstream(path, std::ios::binary) << old;
  MeshObject big;
  std::string message;
  const std::string many = Triangle(400).bytes;
  ASSERT_EQ(Read(many, &big, &message), ObjectReadResult::kOk);
  // The file size limit is set only in the child, so the parent can still inspect and rewrite the
  // file afterwards.
  const pid_t child = fork();
  if (child == 0) {
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
    // child.
    signal(SIGXFSZ, SIG_IGN);
    // Triangle(400) is 24 + 12 + 24 + 400 * 46 = 18460 bytes, far past the 4096-byte limit.
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string reason;
    // Exit code 0 reports that the save admitted failure; 1 would mean it claimed success.
    _exit(SaveObjectFile(big, path.c_str(), &reason) ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save claimed success";
  std::ifstream in(path, std::ios::binary);
  // The failed save must leave the earlier file byte for byte.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
  std::string reason;
  EXPECT_TRUE(SaveObjectFile(big, path.c_str(), &reason)) << reason;
  // Without the limit the written file has exactly the length of the bytes it was read from.
  EXPECT_EQ(std::filesystem::file_size(path), many.size());
  std::filesystem::remove_all(dir);
}

TEST(SceneFile, NamesAreRelativeAndTextureNumbersCountFromOne) {
  const std::string text =
      ";DDW scene\r\n[textures]\r\ncount=2\r\n1=rock.png\r\n2=/abs/moss.png\r\n"
      "[objects]\r\ncount=3\r\n1=a.ddd\r\n1ta=0\r\n2=sub/b.ddd\r\n2ta=1\r\n2tb=2\r\n3=c.ddd\r\n";
  // The folder is placed before relative names only; an absolute name stays as written.
  const SceneFileContents s = ParseSceneFile(text.data(), text.size(), "levels/");
  ASSERT_EQ(s.textures.size(), 2u);
  EXPECT_EQ(s.textures[0], "levels/rock.png");
  EXPECT_EQ(s.textures[1], "/abs/moss.png");
  ASSERT_EQ(s.objects.size(), 3u);
  EXPECT_EQ(s.objects[1].file, "levels/sub/b.ddd");
  // texture_a comes out 0 whether ta is 0, 1 or absent, while tb=2 gives 1 and a missing tb gives
  // -1.
  EXPECT_EQ(s.objects[0].texture_a, 0);
  EXPECT_EQ(s.objects[1].texture_a, 0);
  EXPECT_EQ(s.objects[2].texture_a, 0);
  EXPECT_EQ(s.objects[1].texture_b, 1);
  EXPECT_EQ(s.objects[0].texture_b, -1);
  // FolderOf keeps the trailing slash and gives an empty string for a bare name.
  EXPECT_EQ(FolderOf("a/b/c.ddw"), "a/b/");
  EXPECT_EQ(FolderOf("c.ddw"), "");
  // A count far beyond its lines is cut to what the text could hold.
  const std::string lying = ";DDW\n[objects]\ncount=999999999\n";
  EXPECT_LE(ParseSceneFile(lying.data(), lying.size(), "").objects.size(), lying.size() / 4);
}

}  // namespace
}  // namespace qbx::test
