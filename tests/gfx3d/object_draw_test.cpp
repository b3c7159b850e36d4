// 3D objects on a real GL context (Mesa under Xvfb): built, loaded and
// saved through the slots, drawn with frames blended, the loop rule and
// clamping read back as pixels, sphere culling, textures from sprites and
// from scene files, and the effects of the effect light.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "gfx2d/sprite_draw.h"
#include "gfx2d/sprite_slots.h"
#include "gfx3d/object_slots.h"
#include "gfx3d/objects3d.h"
#include "scene_fixture.h"

namespace qbx::test {
namespace {

// With fov 90 on the 640 x 480 window, one unit at depth 10 is 24 pixels.
constexpr float kDepth = -10;
int ScreenX(float x) { return 320 + static_cast<int>(x * 24); }

// A 2 x 2 quad as a strip, centred on (cx, cy) at depth kDepth, facing
// the camera.
void AddQuad(float cx, float cy, int32_t colour) {
  ObjectAddVertex(cx - 1, cy - 1, kDepth, 0, 0, colour);
  ObjectAddVertex(cx + 1, cy - 1, kDepth, 1, 0, colour);
  ObjectAddVertex(cx - 1, cy + 1, kDepth, 0, -1, colour);
  ObjectAddVertex(cx + 1, cy + 1, kDepth, 1, -1, colour);
}

// Slot 1: five frames, frame k a white quad at x = -6 + 3k.
void BuildMovingQuad() {
  ObjectStart(1);
  for (int k = 0; k < 5; ++k) {
    ObjectFrame(k);
    AddQuad(-6.0f + 3 * static_cast<float>(k), 0, 0xFFFFFF);
  }
  ObjectEnd();
}

// Which of the given x positions (world units) show the quad.
std::string Lit(std::initializer_list<float> xs) {
  std::string out;
  for (float x : xs) out += Pixel(ScreenX(x), 240) == kWhite ? '#' : '.';
  return out;
}

// A black frame in 3D with the camera at the origin looking along -z.
void Fresh() {
  ClearScreen(0);
  Begin3DMode(90, 1, 100);
}

class Objects : public Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    SetTexture3D(-1, -1);
    Fresh();
  }
  const std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("qbx_objects_" + std::to_string(getpid()));
};

TEST_F(Objects, FramesBlendLoopAndClamp) {
  BuildMovingQuad();
  ASSERT_EQ(FreeObjectSlot(), 0);
  struct Case {
    const char* what;
    int32_t a, b;
    double x;
    int32_t loop;
    std::string lit;  // at -6, -4.5, -3, 0, 6
  } cases[] = {
      {"frame 0", 0, 0, 0, 0, "#...."},
      {"half way from 0 to 1", 0, 1, 0.5, 0, ".#..."},
      {"loop 0..4 at 1.25 is frame 1", 0, 4, 1.25, 1, "..#.."},
      {"loop 0..4 at 0.5 is frame 2", 0, 4, 0.5, 1, "...#."},
      {"frames beyond the last are the last", 7, 9, 0.5, 0, "....#"},
      {"frames below 0 are frame 0", -3, -3, 0, 0, "#...."},
      {"loop with a = b is that frame", 2, 2, 0.7, 1, "...#."},
  };
  for (const Case& c : cases) {
    Fresh();
    DrawObject(1, c.a, c.b, c.x, c.loop);
    EXPECT_EQ(Lit({-6, -4.5f, -3, 0, 6}), c.lit) << c.what;
  }
  // DrawObjectFrame is the frame alone.
  Fresh();
  DrawObjectFrame(1, 4);
  EXPECT_EQ(Lit({-6, -4.5f, -3, 0, 6}), "....#");
}

TEST_F(Objects, VertexColoursAndSpriteTextures) {
  ObjectStart(2);
  AddQuad(0, 0, 0x0000FF);  // red
  ObjectEnd();
  DrawObject(2, 0, 0, 0, 0);
  EXPECT_EQ(Pixel(320, 240), kRed);

  // A blue picture on a white object.
  ValueArray<int32_t> pixels;
  DimArray(pixels, 16 * 16);
  for (int i = 0; i < 256; ++i) pixels[i] = static_cast<int32_t>(0xFF0000FF);
  ASSERT_TRUE(ArrayToSprite(pixels, 40, 16, 16));
  ObjectStart(2);
  AddQuad(0, 0, 0xFFFFFF);
  ObjectEnd();
  Fresh();
  SetTexture3D(40, -1);
  DrawObject(2, 0, 0, 0, 0);
  const Rgb textured = Pixel(320, 240);
  // The picture's colour as 2D drawing shows it.
  ClearScreen(0);
  DrawSprite(40, 0, 0);
  EXPECT_EQ(textured, Pixel(5, 5));
  EXPECT_NE(textured, kWhite);
  // A grey picture on the second unit darkens the first.
  DimArray(pixels, 16 * 16);
  for (int i = 0; i < 256; ++i) pixels[i] = static_cast<int32_t>(0xFF808080u);
  ASSERT_TRUE(ArrayToSprite(pixels, 42, 16, 16));
  Fresh();
  SetTexture3D(40, 42);
  DrawObject(2, 0, 0, 0, 0);
  const Rgb both = Pixel(320, 240);
  EXPECT_NEAR(std::max({both.r, both.g, both.b}), std::max({textured.r, textured.g, textured.b}) / 2, 2);
  FreeSprite(42);
  // Without a texture the object is white again.
  Fresh();
  SetTexture3D(-1, -1);
  DrawObject(2, 0, 0, 0, 0);
  EXPECT_EQ(Pixel(320, 240), kWhite);
  FreeSprite(40);
}

TEST_F(Objects, CullingSkipsOnlyWhatIsWhollyOutside) {
  // Frame 0 in view, frame 1 far to the right.
  ObjectStart(3);
  AddQuad(0, 0, 0xFFFFFF);
  ObjectFrame(1);
  AddQuad(500, 0, 0xFFFFFF);
  ObjectEnd();
  struct Case {
    const char* what;
    int32_t a, b;
    double x;
    bool sent;
  } cases[] = {
      {"in view", 0, 0, 0, true},
      {"wholly outside", 1, 1, 0, false},
      {"frame a in view, b outside, no blend", 0, 1, 0, true},
      {"blended towards the outside", 0, 1, 0.5, true},
      {"frame a outside, b in view", 1, 0, 0.5, true},
  };
  for (const Case& c : cases) {
    const uint64_t before = MeshesSentToGL();
    DrawObject(3, c.a, c.b, c.x, 0);
    EXPECT_EQ(MeshesSentToGL() - before, c.sent ? 1u : 0u) << c.what;
  }
  // Behind the camera is outside too, and a transform moves the sphere.
  const uint64_t before = MeshesSentToGL();
  MoveTransform(0, 0, 30);
  DrawObject(3, 0, 0, 0, 0);
  EXPECT_EQ(MeshesSentToGL(), before);
  MoveTransform(0, 0, 0);
  DrawObject(3, 0, 0, 0, 0);
  EXPECT_EQ(MeshesSentToGL(), before + 1);
  EXPECT_EQ(Pixel(320, 240), kWhite);
}

TEST_F(Objects, SlotsSaveLoadAndRefuse) {
  std::filesystem::create_directories(dir_);
  BuildMovingQuad();
  const std::string file = (dir_ / "quad.ddd").string();
  ASSERT_TRUE(SaveObject(1, file.c_str()));
  ASSERT_TRUE(LoadObject(5, file.c_str()));
  DrawObject(5, 0, 4, 1.25, 1);
  EXPECT_EQ(Lit({-6, -3, 0}), ".#.");

  // A failed load leaves the slot empty and says so.
  ClearStatus();
  EXPECT_FALSE(LoadObject(5, (dir_ / "missing.ddd").string().c_str()));
  EXPECT_NE(Status().code, 0u);
  std::ofstream((dir_ / "cut.ddd").string(), std::ios::binary).write("\x17\xB3\xC6\x00\x00", 5);
  EXPECT_FALSE(LoadObject(5, (dir_ / "cut.ddd").string().c_str()));
  Fresh();
  DrawObject(5, 0, 0, 0, 0);
  EXPECT_EQ(Pixel(ScreenX(-6), 240), kBlack);
  EXPECT_FALSE(SaveObject(5, file.c_str()));
  EXPECT_EQ(FreeObjectSlot(), 0);

  // Slots outside the table.
  ClearStatus();
  EXPECT_FALSE(LoadObject(kObjectSlots, file.c_str()));
  EXPECT_EQ(Status().code, 9u);
  ObjectStart(-1);
  ObjectAddVertex(0, 0, 0, 0, 0, 0);  // no build pending: nothing happens
  ObjectEnd();
  DrawObject(-1, 0, 0, 0, 0);

  // A dropped build empties the slot it was started on.
  ObjectStart(1);
  AddQuad(0, 0, 0xFFFFFF);
  ObjectFrame(1);
  ObjectAddVertex(0, 0, 0, 0, 0, 0);
  ObjectEnd();
  Fresh();
  DrawObject(1, 0, 0, 0, 0);
  EXPECT_EQ(Pixel(320, 240), kBlack);
  std::filesystem::remove_all(dir_);
}

// A 16 x 16 picture of one colour as a 24-bit BMP.
void WriteBmp(const std::string& path, uint8_t r, uint8_t g, uint8_t b) {
  std::string bmp = "BM";
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bmp.push_back(static_cast<char>(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { bmp.push_back(static_cast<char>(v)); bmp.push_back(static_cast<char>(v >> 8)); };
  u32(54 + 16 * 16 * 3), u32(0), u32(54), u32(40), u32(16), u32(16), u16(1), u16(24), u32(0);
  u32(16 * 16 * 3), u32(2835), u32(2835), u32(0), u32(0);
  for (int i = 0; i < 256; ++i) bmp += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
  std::ofstream(path, std::ios::binary) << bmp;
}

TEST_F(Objects, SceneFilesTextureTheirObjectsAndRefuseScenes) {
  const auto sub = dir_ / "level";
  std::filesystem::create_directories(sub / "parts");
  WriteBmp((sub / "green.bmp").string(), 0, 255, 0);
  WriteBmp((sub / "blue.bmp").string(), 0, 0, 255);
  // Three white quads side by side, saved as object files.
  for (int k = 0; k < 3; ++k) {
    ObjectStart(6);
    AddQuad(-4.0f + 4 * static_cast<float>(k), 0, 0xFFFFFF);
    ObjectEnd();
    ASSERT_TRUE(SaveObject(6, (sub / "parts" / ("q" + std::to_string(k) + ".ddd")).string().c_str()));
  }
  std::ofstream(sub / "other.ddw") << ";DDW\n[objects]\ncount=1\n1=parts/q0.ddd\n";
  std::ofstream(sub / "scene.ddw") << ";DDW scene\n[textures]\ncount=2\n1=green.bmp\n2=blue.bmp\n"
                                      "[objects]\ncount=5\n1=parts/q0.ddd\n1ta=0\n2=parts/q1.ddd\n2ta=1\n"
                                      "3=parts/q2.ddd\n3ta=2\n4=other.ddw\n5=scene.ddw\n";
  ASSERT_TRUE(LoadObject(7, (sub / "scene.ddw").string().c_str()));
  ASSERT_EQ(ActiveObjectSlot(7)->meshes.size(), 3u);
  DrawObject(7, 0, 0, 0, 0);
  const Rgb green{0, 255, 0};
  EXPECT_EQ(Pixel(ScreenX(-4), 240), green);  // "ta" 0
  EXPECT_EQ(Pixel(ScreenX(0), 240), green);   // "ta" 1
  EXPECT_EQ(Pixel(ScreenX(4), 240), kBlue);   // "ta" 2
  // The sprite pair does not apply to meshes with textures of their own.
  std::filesystem::remove_all(dir_);
}

TEST_F(Objects, ShadowModeDrawsOnlyTheVolume) {
  // A big floor far back and a small quad in front of it, the light
  // behind the camera: the quad's shadow falls in the floor's middle.
  ObjectStart(8);
  ObjectAddVertex(-50, -50, -40, 0, 0, 0xFFFFFF);
  ObjectAddVertex(50, -50, -40, 0, 0, 0xFFFFFF);
  ObjectAddVertex(-50, 50, -40, 0, 0, 0xFFFFFF);
  ObjectAddVertex(50, 50, -40, 0, 0, 0xFFFFFF);
  ObjectEnd();
  ObjectStart(9);
  AddQuad(0, 0, 0xFFFFFF);
  ObjectEnd();
  SetCulling(0);
  DrawObject(8, 0, 0, 0, 0);
  SetLight(-3, 0x000000, 0, 0, 5, 0, 0, -1, 90);
  DrawObject(9, 0, 0, 0, 0);
  End3DMode();
  // The quad itself is not drawn, its shadow darkens the floor behind it.
  const Rgb middle = Pixel(320, 240), edge = Pixel(40, 40);
  EXPECT_EQ(edge, kWhite);
  EXPECT_LT(middle.r, 200);
  EXPECT_GT(middle.r, 64);
}

TEST_F(Objects, CelShadingFallsInBands) {
  // A long face under a light close in front of its middle: the light
  // falls on it ever more slanting towards its ends.
  SetSmoothing(0);
  ObjectStart(10);
  // Ramp coordinates are made per vertex: a vertex every unit.
  for (int x = -8; x <= 8; ++x) {
    ObjectAddVertex(x, 1, kDepth, 0, 0, 0xFFFFFF);
    ObjectAddVertex(x, -1, kDepth, 0, 0, 0xFFFFFF);
  }
  ObjectEnd();
  SetCulling(0);
  SetLight(-2, 0xFFFFFF, 0, 0, kDepth + 2, 0, 0, -1, 90);
  DrawObject(10, 0, 0, 0, 0);
  // Straight under the light the light falls head-on: full brightness; far
  // to the side it grazes the face: the darkest band.
  const Rgb near = Pixel(320, 240), far = Pixel(ScreenX(7.5f), 240);
  EXPECT_TRUE(near.Near(kWhite, 2)) << near;
  EXPECT_TRUE(far.Near(Rgb{115, 115, 115}, 2)) << far;
  SetLight(-2, 0, 0, 0, 0, 0, 0, 0, 0);
}

TEST_F(Objects, BumpShadingDotsTheLightWithTheNormalMap) {
  // A flat normal map (every normal straight out of the face).
  ValueArray<int32_t> pixels;
  DimArray(pixels, 16 * 16);
  for (int i = 0; i < 256; ++i) pixels[i] = static_cast<int32_t>(0xFFFF8080u);  // blue 255: (0, 0, 1)
  ASSERT_TRUE(ArrayToSprite(pixels, 41, 16, 16));
  ObjectStart(11);
  AddQuad(0, 0, 0xFFFFFF);
  ObjectEnd();
  struct Case {
    const char* what;
    float light[3];
    int low, high;  // of the red channel at the middle
  } cases[] = {
      {"light head-on: full", {0, 0, kDepth + 5}, 245, 255},
      {"light along the face: none", {100, 0, kDepth}, 0, 10},
      {"light at 60 degrees: half", {5 * 0.8660254f, 0, kDepth + 5 * 0.5f}, 110, 145},
  };
  // Smoothing mode 2 averages the tangents of corners at one position:
  // on a flat quad they agree already.
  for (int smoothing : {0, 2}) {
    SetSmoothing(smoothing);
    for (const Case& c : cases) {
      Fresh();
      SetTexture3D(41, -1);
      SetLight(-1, 0xFFFFFF, c.light[0], c.light[1], c.light[2], 0, 0, -1, 90);
      DrawObject(11, 0, 0, 0, 0);
      const Rgb middle = Pixel(320, 240);
      EXPECT_GE(middle.r, c.low) << c.what << " " << middle << " smoothing " << smoothing;
      EXPECT_LE(middle.r, c.high) << c.what << " " << middle << " smoothing " << smoothing;
      SetLight(-1, 0, 0, 0, 0, 0, 0, 0, 0);
    }
  }
  SetSmoothing(0);
  FreeSprite(41);
}

TEST_F(Objects, EnvironmentMapAndTextureOffsetMoveTheCoordinates) {
  // Red, with a green middle; the quad's own coordinates are all (0, 0).
  ValueArray<int32_t> pixels;
  DimArray(pixels, 16 * 16);
  for (int i = 0; i < 256; ++i) {
    const bool middle = i % 16 >= 4 && i % 16 < 12 && i / 16 >= 4 && i / 16 < 12;
    pixels[i] = static_cast<int32_t>(middle ? 0xFF00FF00u : 0xFF0000FFu);
  }
  ASSERT_TRUE(ArrayToSprite(pixels, 43, 16, 16));
  ObjectStart(12);
  for (auto [x, y] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) ObjectAddVertex(x, y, kDepth, 0, 0, 0xFFFFFF);
  ObjectEnd();
  SetTexture3D(43, -1);
  DrawObject(12, 0, 0, 0, 0);
  EXPECT_EQ(Pixel(320, 240), kRed);
  Fresh();
  SetEnvironmentMap(1);
  DrawObject(12, 0, 0, 0, 0);
  SetEnvironmentMap(0);
  EXPECT_EQ(Pixel(320, 240), (Rgb{0, 255, 0}));
  // The texture offset shifts the object's own coordinates into the middle.
  Fresh();
  SetTextureOffset(0.5, 0.5);
  DrawObject(12, 0, 0, 0, 0);
  SetTextureOffset(0, 0);
  EXPECT_EQ(Pixel(320, 240), (Rgb{0, 255, 0}));
  FreeSprite(43);
}

}  // namespace
}  // namespace qbx::test
