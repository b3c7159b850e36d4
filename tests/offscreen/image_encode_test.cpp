// Picture writers without a display: the format chosen by the name, PNG and
// JPEG decoded back through libpng and libjpeg directly, the BMP header and
// hole colour byte by byte, and saves that fail without leaving a file or
// harming the one already there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "decode_direct.h"
#include "files/memory_file.h"
#include "gfx2d/image/image_decode.h"
#include "gfx2d/image/image_encode.h"

namespace qbx {
namespace {
using namespace qbx::test;
namespace fs = std::filesystem;

// A w x h picture whose pixel (x, y) is f(x, y) as R, G, B, A.
template <typename F>
void Fill(ImageBuffer* image, int w, int h, F f) {
  ASSERT_TRUE(image->Allocate(w, h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::vector<uint8_t> p = f(x, y);
      std::copy(p.begin(), p.end(), image->Row(y) + x * 4);
    }
  }
}

class Writers : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("encode_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) { return (dir_ / name).string(); }
  // Files in the folder other than the ones a test expects.
  std::vector<std::string> Listing() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

TEST(ImageFormat, ChosenByTheEndOfTheName) {
  struct Case {
    const char* name;
    ImageFormat format;
  } cases[] = {
      {"shot.png", ImageFormat::kPng},  {"SHOT.PnG", ImageFormat::kPng},
      {"a.png", ImageFormat::kPng},     {".png", ImageFormat::kBmp},  // too short for PNG
      {"shot.jpg", ImageFormat::kJpeg}, {"SHOT.JPG", ImageFormat::kJpeg},
      {"shotjpg", ImageFormat::kJpeg},  {"jpg", ImageFormat::kJpeg},
      {"shot.jpeg", ImageFormat::kBmp}, {"shot.bmp", ImageFormat::kBmp},
      {"shot", ImageFormat::kBmp},      {"", ImageFormat::kBmp},
  };
  for (const Case& c : cases) EXPECT_EQ(ImageFormatForName(c.name), c.format) << c.name;
}

TEST_F(Writers, PngKeepsEveryByteIncludingAlphaAndCarriesAWhiteBackground) {
  ImageBuffer image;
  Fill(&image, 7, 3, [](int x, int y) {
    return std::vector<uint8_t>{uint8_t(x * 30), uint8_t(y * 80), uint8_t(255 - x), uint8_t(x * 40)};
  });
  const std::string path = Path("Picture.PNG");
  ASSERT_TRUE(SaveImage(path.c_str(), image));
  bool white = false;
  Decoded d = ReadPngDirect(path, &white);
  ASSERT_TRUE(d.ok);
  EXPECT_TRUE(white);
  ASSERT_EQ(d.width, 7);
  ASSERT_EQ(d.height, 3);
  EXPECT_EQ(d.bytes, std::vector<uint8_t>(image.pixels, image.pixels + 7 * 3 * 4));
}

TEST_F(Writers, JpegIsRgbAtTheRightPlacesWithinTolerance) {
  // Four flat quadrants of 16 x 16: compression keeps flat blocks close.
  const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {250, 200, 20}};
  ImageBuffer image;
  Fill(&image, 32, 32, [&](int x, int y) {
    const uint8_t* c = colours[(y / 16) * 2 + x / 16];
    return std::vector<uint8_t>{c[0], c[1], c[2], 255};
  });
  const std::string path = Path("photo.jpg");
  ASSERT_TRUE(SaveImage(path.c_str(), image));
  const std::vector<uint8_t> bytes = ReadBytes(path);
  ASSERT_GE(bytes.size(), 3u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);
  Decoded d = ReadJpegDirect(path);
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.width, 32);
  ASSERT_EQ(d.height, 32);
  ASSERT_EQ(d.components, 3);
  for (int y = 2; y < 32; y += 4) {
    for (int x = 2; x < 32; x += 4) {
      const uint8_t* want = colours[(y / 16) * 2 + x / 16];
      const uint8_t* got = d.bytes.data() + (y * 32 + x) * 3;
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 12) << x << "," << y << " c" << c;
    }
  }
}

TEST_F(Writers, BmpHeaderRowsAndHoles) {
  // 3 x 2: row bytes 9 padded to 12. Any alpha below 255 is a hole.
  ImageBuffer image;
  Fill(&image, 3, 2, [](int x, int y) {
    if (y == 0 && x == 1) return std::vector<uint8_t>{10, 20, 30, 0};
    if (y == 1 && x == 2) return std::vector<uint8_t>{10, 20, 30, 254};
    return std::vector<uint8_t>{uint8_t(x + 1), uint8_t(y + 1), 200, 255};
  });
  const std::string path = Path("sheet");  // no suffix: BMP
  ASSERT_TRUE(SaveImage(path.c_str(), image));
  const std::vector<uint8_t> b = ReadBytes(path);
  ASSERT_EQ(b.size(), 54u + 12 * 2);
  const std::vector<uint8_t> header(b.begin(), b.begin() + 54);
  const std::vector<uint8_t> want_header = {
      'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
      40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,  // size, width, height, planes, bits
      0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x27, 0, 0, 0x10, 0x27, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(header, want_header);
  // Bottom row (y = 1) first, blue-green-red, padding zero.
  const std::vector<uint8_t> rows(b.begin() + 54, b.end());
  const std::vector<uint8_t> want_rows = {200, 2, 1, 200, 2, 2, 128, 0, 255, 0, 0, 0,
                                          200, 1, 1, 128, 0, 255, 200, 1, 3, 0, 0, 0};
  EXPECT_EQ(rows, want_rows);
  // Our own reader, with the default key, sees the holes again.
  ImageBuffer back;
  ASSERT_TRUE(DecodeBmp(b.data(), b.size(), 0x8000FF, &back));
  EXPECT_EQ(back.Row(0)[4 + 3], 0);
  EXPECT_EQ(back.Row(1)[8 + 3], 0);
  EXPECT_EQ(back.Row(0)[3], 255);
}

TEST_F(Writers, FailedSavesLeaveNoFileAndKeepTheOldOne) {
  ImageBuffer image;
  Fill(&image, 2, 2, [](int, int) { return std::vector<uint8_t>{1, 2, 3, 255}; });
  ImageBuffer empty;

  // An existing picture survives a save that fails.
  const std::string keep = Path("keep.bmp");
  ASSERT_TRUE(SaveImage(keep.c_str(), image));
  const std::vector<uint8_t> before = ReadBytes(keep);
  EXPECT_FALSE(SaveImage(keep.c_str(), empty));
  EXPECT_EQ(ReadBytes(keep), before);

  // A folder where the file should go: written beside it, then refused.
  fs::create_directory(Path("folder.png"));
  fs::create_directory(Path("folder.bmp"));
  EXPECT_FALSE(SaveImage(Path("folder.png").c_str(), image));
  EXPECT_FALSE(SaveImage(Path("folder.bmp").c_str(), image));
  EXPECT_FALSE(SaveImage(Path("missing/x.png").c_str(), image));
  EXPECT_FALSE(SaveImage(MemoryFileName(16, 1).c_str(), image));
  EXPECT_FALSE(SaveImage("", image));
  EXPECT_TRUE(fs::is_directory(Path("folder.png")));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"folder.bmp", "folder.png", "keep.bmp"}));

  // Saving over a picture replaces it whole.
  ImageBuffer bigger;
  Fill(&bigger, 5, 4, [](int, int) { return std::vector<uint8_t>{9, 9, 9, 255}; });
  ASSERT_TRUE(SaveImage(keep.c_str(), bigger));
  EXPECT_EQ(ReadBytes(keep).size(), 54u + 16 * 4);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"folder.bmp", "folder.png", "keep.bmp"}));
}

TEST_F(Writers, BackslashesSeparateFolders) {
  ImageBuffer image;
  Fill(&image, 1, 1, [](int, int) { return std::vector<uint8_t>{1, 2, 3, 255}; });
  fs::create_directory(Path("sub"));
  const std::string name = dir_.string() + "\\sub\\one.png";
  ASSERT_TRUE(SaveImage(name.c_str(), image));
  EXPECT_TRUE(ReadPngDirect(Path("sub/one.png")).ok);
}

}  // namespace
}  // namespace qbx
