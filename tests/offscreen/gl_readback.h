// Shared by the GL tests of this folder: sprite contents read straight
// from their textures with glGetTexImage (independent of the code under
// test), window pixels, the error log, a drawn test pattern and the
// fixture that resets the 2D state and gives each test a scratch folder.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/status.h"
#include "frame/error_log.h"
#include "gfx2d/draw_queue.h"
#include "gfx2d/orientation.h"
#include "gfx2d/primitives.h"
#include "gfx2d/renderer.h"
#include "gfx2d/sprite_draw.h"
#include "gfx2d/sprite_slots.h"

namespace qbx::test {
namespace fs = std::filesystem;

constexpr int32_t kKey = 0x8000FF;
constexpr int32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;
constexpr int32_t kOdd = 0x345678;  // no channel at 0 or 255

inline bool CopyPath() { return std::getenv("QBX_NO_FRAMEBUFFERS") != nullptr; }

// RGBA of a sprite as its texture holds it, top row first.
struct Texels {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  // Colour as R + G * 256 + B * 65536, alpha apart.
  int32_t Colour(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }
  int Alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * w + x) * 4 + 3]; }
};

inline Texels ReadTexture(int32_t slot) {
  const SpriteSlot& s = Renderer()->sprites[slot];
  Texels t;
  if (!s.texture || s.width <= 0) return t;
  std::vector<uint8_t> all(static_cast<size_t>(s.texWidth) * s.texHeight * 4);
  SendPendingDraws();  // quads may still be on their way into the texture
  glBindTexture(GL_TEXTURE_2D, s.texture);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, all.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  Renderer()->current_texture_slot = -1;
  t.w = s.width;
  t.h = s.height;
  for (int y = 0; y < t.h; ++y) {
    const uint8_t* row = &all[static_cast<size_t>(t.h - 1 - y) * s.texWidth * 4];
    t.rgba.insert(t.rgba.end(), row, row + t.w * 4);
  }
  return t;
}

// The window's back buffer at physical (x, y), y down.
inline int32_t WindowPixel(int x, int y) {
  uint8_t p[4] = {};
  SendPendingDraws();
  glReadPixels(x, Renderer()->height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  return p[0] | (p[1] << 8) | (p[2] << 16);
}

inline std::string ErrorLogText() {
  std::ifstream in(ErrorLogPath(), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class GLFixture : public testing::Test {
 protected:
  void SetUp() override {
    SetOrientation(0);
    Renderer()->Reset2DState();
    SetColourKey(kKey);
    ClearScreen(0);
    ClearStatus();
    dir_ = fs::path(testing::TempDir()) / ("offscreen_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    SetOrientation(0);
    for (int32_t slot = 0; slot < 64; ++slot) FreeSprite(slot);
    fs::remove_all(dir_);
  }
  std::string Path(const std::string& name) { return (dir_ / name).string(); }
  fs::path dir_;
};

// Four 8 x 6 quadrants and a key-coloured pixel, at logical (20, 30).
inline void DrawPattern() {
  DrawRect(20, 30, 8, 6, kRed);
  DrawRect(28, 30, 8, 6, kGreen);
  DrawRect(20, 36, 8, 6, kBlue);
  DrawRect(28, 36, 8, 6, kOdd);
  DrawRect(21, 31, 1, 1, kKey);  // a point in the key colour would be alpha-tested away
}

inline void ExpectPattern(const Texels& t, int o) {
  ASSERT_EQ(t.w, 16) << o;
  ASSERT_EQ(t.h, 12) << o;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 16; ++x) {
      const int32_t want = y < 6 ? (x < 8 ? kRed : kGreen) : (x < 8 ? kBlue : kOdd);
      if (x == 1 && y == 1) continue;
      ASSERT_EQ(t.Colour(x, y), want) << "o " << o << " at " << x << "," << y;
      ASSERT_EQ(t.Alpha(x, y), 255) << "o " << o << " at " << x << "," << y;
    }
  }
}

}  // namespace qbx::test
