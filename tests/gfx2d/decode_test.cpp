// Decoder tests: BMP, PNG and JPEG pictures from public test suites decoded
// and compared with independent reference decodes, hand-made BMPs for every
// depth and header form, and damaged or hostile files that must be refused.
// No display needed, so these also run under the sanitizers.
#include <gtest/gtest.h>
#include <malloc.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "files/memory_file.h"
#include "gfx2d/image/image_decode.h"
#include "test_pictures.h"

namespace qbx {
namespace {
using namespace qbx::test;

const std::string kData = std::string(QBX_SOURCE_DIR) + "/tests/gfx2d/data/";
constexpr int32_t kKey = 0x8000FF;  // R 255, G 0, B 128

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool DecodeFile(const std::string& path, ImageBuffer* image, int32_t key = kNoColourKey) {
  return LoadImageFile(path.c_str(), key, image);
}

// Largest per-channel difference, or -1 when the sizes differ.
int MaxDiff(const ImageBuffer& image, const std::vector<uint8_t>& rgba, int w, int h) {
  if (image.width != w || image.height != h || rgba.size() != size_t(w) * h * 4) return -1;
  int worst = 0;
  for (size_t i = 0; i < rgba.size(); ++i) worst = std::max(worst, std::abs(image.pixels[i] - rgba[i]));
  return worst;
}

int MaxDiff(const ImageBuffer& a, const ImageBuffer& b) {
  return MaxDiff(a, std::vector<uint8_t>(b.pixels, b.pixels + size_t(b.width) * b.height * 4),
                 b.width, b.height);
}

std::vector<uint8_t> Pixel(const ImageBuffer& im, int x, int y) {
  const uint8_t* p = im.Row(y) + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

using Px = std::vector<uint8_t>;

// Four colours in a 2 x 2 picture at every depth: top row red, green; bottom
// row blue, white. Rows are listed bottom-up, as the file stores them.
TEST(BmpReader, EveryDepthAndHeaderSize) {
  const Px red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
  // Palette entries blue, green, red, unused: 0 red, 1 green, 2 blue, 3 white.
  const std::vector<uint8_t> pal4 = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
  struct Case { const char* name; int header; int bits; std::vector<std::vector<uint8_t>> rows; bool palette; };
  const Case cases[] = {
      {"8-bit", 40, 8, {{2, 3}, {0, 1}}, true},
      {"4-bit", 40, 4, {{0x23}, {0x01}}, true},
      {"24-bit", 40, 24, {{255, 0, 0, 255, 255, 255}, {0, 0, 255, 0, 255, 0}}, false},
      {"32-bit", 40, 32, {{255, 0, 0, 9, 255, 255, 255, 9}, {0, 0, 255, 9, 0, 255, 0, 9}}, false},
      {"16-bit", 40, 16, {{0x1F, 0x00, 0xFF, 0x7F}, {0x00, 0x7C, 0xE0, 0x03}}, false},
      {"24-bit, 12-byte header", 12, 24, {{255, 0, 0, 255, 255, 255}, {0, 0, 255, 0, 255, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpSpec s;
    s.header = c.header;
    s.bits = c.bits;
    s.rows = c.rows;
    if (c.palette) s.palette = pal4;
    auto bytes = MakeBmp(s);
    ImageBuffer im;
    ASSERT_TRUE(DecodeBmp(bytes.data(), bytes.size(), kNoColourKey, &im));
    EXPECT_FALSE(im.hasOwnAlpha);
    EXPECT_EQ(Pixel(im, 0, 0), red);
    EXPECT_EQ(Pixel(im, 1, 0), green);
    EXPECT_EQ(Pixel(im, 0, 1), blue);
    EXPECT_EQ(Pixel(im, 1, 1), white);
  }
}

TEST(BmpReader, OneBitAnd12BytePalettes) {
  // 10 pixels wide: the second byte of a row holds the last two, MSB first.
  BmpSpec s;
  s.bits = 1;
  s.width = 10;
  s.height = 1;
  s.palette = {0, 0, 0, 0, 255, 255, 255, 0};
  s.rows = {{0xA0, 0x40}};
  auto bytes = MakeBmp(s);
  ImageBuffer im;
  ASSERT_TRUE(DecodeBmp(bytes.data(), bytes.size(), kNoColourKey, &im));
  const int expect[10] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  for (int x = 0; x < 10; ++x) EXPECT_EQ(im.Row(0)[x * 4], expect[x] ? 255 : 0) << x;

  // 12-byte header: 2^bits entries of 3 bytes.
  BmpSpec os2;
  os2.header = 12;
  os2.bits = 1;
  os2.width = 2;
  os2.height = 1;
  os2.palette = {10, 20, 30, 40, 50, 60};
  os2.palette.resize(48, 0);  // pushes the pixel data past the "no palette" threshold
  os2.rows = {{0x40}};
  bytes = MakeBmp(os2);
  ASSERT_TRUE(DecodeBmp(bytes.data(), bytes.size(), kNoColourKey, &im));
  EXPECT_EQ(Pixel(im, 0, 0), (Px{30, 20, 10, 255}));
  EXPECT_EQ(Pixel(im, 1, 0), (Px{60, 50, 40, 255}));
}

TEST(BmpReader, TopDownEqualsBottomUpWithRowsReversed) {
  BmpSpec up;
  up.height = 2;
  up.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
  BmpSpec down = up;
  down.height = -2;
  down.rows = {up.rows[1], up.rows[0]};
  auto a = MakeBmp(up), b = MakeBmp(down);
  ImageBuffer ia, ib;
  ASSERT_TRUE(DecodeBmp(a.data(), a.size(), kNoColourKey, &ia));
  ASSERT_TRUE(DecodeBmp(b.data(), b.size(), kNoColourKey, &ib));
  EXPECT_EQ(MaxDiff(ia, ib), 0);
  EXPECT_EQ(Pixel(ia, 0, 0), (Px{9, 8, 7, 255}));
}

TEST(BmpReader, SixteenBitChannelsScaleDownward) {
  // c * 255 / 31 with integer division: 1 -> 8, 16 -> 131, 30 -> 246, 31 -> 255.
  BmpSpec s;
  s.bits = 16;
  s.width = 2;
  s.height = 1;
  const uint16_t a = (1 << 10) | (16 << 5) | 30, b = (31 << 10) | (0 << 5) | 31;
  s.rows = {{uint8_t(a & 255), uint8_t(a >> 8), uint8_t(b & 255), uint8_t(b >> 8)}};
  auto bytes = MakeBmp(s);
  ImageBuffer im;
  ASSERT_TRUE(DecodeBmp(bytes.data(), bytes.size(), kNoColourKey, &im));
  EXPECT_EQ(Pixel(im, 0, 0), (Px{8, 131, 246, 255}));
  EXPECT_EQ(Pixel(im, 1, 0), (Px{255, 0, 255, 255}));
}

TEST(BmpReader, ColourKeyZeroesTheKeyPixelOnly) {
  BmpSpec s;
  s.height = 1;
  s.rows = {{128, 0, 255, 128, 0, 254}};  // (255, 0, 128), then (254, 0, 128)
  auto bytes = MakeBmp(s);
  ImageBuffer im;
  ASSERT_TRUE(DecodeBmp(bytes.data(), bytes.size(), kKey, &im));
  EXPECT_EQ(Pixel(im, 0, 0), (Px{0, 0, 0, 0}));
  EXPECT_EQ(Pixel(im, 1, 0), (Px{254, 0, 128, 255}));
  ASSERT_TRUE(DecodeBmp(bytes.data(), bytes.size(), kNoColourKey, &im));
  EXPECT_EQ(Pixel(im, 0, 0), (Px{255, 0, 128, 255}));
}

TEST(BmpReader, RefusesWhatItCannotReadFaithfully) {
  BmpSpec no_palette;  // paletted but the pixel data follows the header
  no_palette.bits = 8;
  no_palette.rows = {{0, 0}, {0, 0}};
  BmpSpec short_palette = no_palette;  // index 5 of a 4-entry palette
  short_palette.palette.assign(16, 7);
  short_palette.rows = {{0, 5}, {0, 0}};
  BmpSpec rle = short_palette;
  rle.rows = {{0, 0}, {0, 0}};
  rle.compression = 1;
  BmpSpec twelve = no_palette;
  twelve.header = 12;
  BmpSpec depth2 = short_palette;
  depth2.bits = 2;
  BmpSpec zero_width;
  zero_width.width = 0;
  for (const BmpSpec* s : {&no_palette, &short_palette, &rle, &twelve, &depth2, &zero_width}) {
    auto bytes = MakeBmp(*s);
    ImageBuffer im;
    EXPECT_FALSE(DecodeBmp(bytes.data(), bytes.size(), kNoColourKey, &im));
    EXPECT_EQ(im.pixels, nullptr);
  }
}

TEST(BmpReader, EveryTruncationIsRefused) {
  auto full = ReadAll(kData + "bmp/g/pal4.bmp");
  ASSERT_GT(full.size(), 100u);
  ImageBuffer im;
  ASSERT_TRUE(DecodeBmp(full.data(), full.size(), kNoColourKey, &im));
  for (size_t n = 0; n < full.size(); ++n) {
    // A copy of exactly n bytes, so the sanitizers see any read past it.
    std::vector<uint8_t> cut(full.begin(), full.begin() + n);
    ASSERT_FALSE(DecodeBmp(cut.data(), cut.size(), kNoColourKey, &im)) << n;
  }
}

// BMP Suite: the good files this reader accepts match the suite's reference
// renderings; its compressed and newer-header files are refused.
TEST(BmpSuite, GoodFilesMatchReferenceRenderings) {
  struct Case { const char* bmp; const char* ref; int tolerance; };
  const Case cases[] = {
      {"pal1", "pal1", 0}, {"pal1wb", "pal1", 0}, {"pal1bg", "pal1bg", 0},
      {"pal4", "pal4", 0}, {"pal4gs", "pal4gs", 0}, {"pal8", "pal8", 0},
      {"pal8-0", "pal8", 0}, {"pal8gs", "pal8gs", 0}, {"pal8topdown", "pal8", 0},
      {"pal8os2", "pal8", 0}, {"pal8w124", "pal8w124", 0}, {"pal8w125", "pal8w125", 0},
      {"pal8w126", "pal8w126", 0}, {"pal8nonsquare", "pal8nonsquare-e", 0},
      {"rgb24", "rgb24", 0}, {"rgb24pal", "rgb24", 0}, {"rgb32", "rgb24", 0},
      // The suite rounds 5-bit channels; we scale with integer division.
      {"rgb16", "rgb16", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bmp);
    ImageBuffer im, ref;
    ASSERT_TRUE(DecodeFile(kData + "bmp/g/" + c.bmp + ".bmp", &im));
    ASSERT_TRUE(DecodeFile(kData + "bmp/ref/" + c.ref + ".png", &ref));
    EXPECT_EQ(MaxDiff(im, ref) <= c.tolerance && MaxDiff(im, ref) >= 0, true)
        << "max difference " << MaxDiff(im, ref);
  }
}

TEST(BmpSuite, CompressedAndNewerHeadersAreRefused) {
  for (const char* name : {"pal4rle", "pal8rle", "pal8v4", "pal8v5", "rgb16-565", "rgb32bf"}) {
    auto bytes = ReadAll(kData + "bmp/g/" + name + ".bmp");
    ImageBuffer im;
    EXPECT_FALSE(DecodeBmp(bytes.data(), bytes.size(), kNoColourKey, &im)) << name;
  }
}

TEST(BmpSuite, BadFilesAreRefusedUnlessTheDamageIsInFieldsNeverRead) {
  // These differ from g/pal1.bmp (or g/pal8.bmp) only in the file size,
  // image size, density and colours-used fields; the palette's size comes
  // from the pixel data offset, so none of them is read.
  struct Harmless { const char* name; const char* same_as; };
  const Harmless harmless[] = {{"badbitssize", "pal1"}, {"badfilesize", "pal1"},
                               {"baddens1", "pal1"}, {"baddens2", "pal1"},
                               {"badpalettesize", "pal8"}};
  const char* bad[] = {"badbitcount", "badheadersize", "badplanes", "badrle",
                       "badrle4", "badrle4bis", "badrle4ter", "badrlebis", "badrleter",
                       "badwidth", "pal8badindex", "reallybig", "rgb16-880", "rletopdown",
                       "shortfile"};
  for (const Harmless& h : harmless) {
    ImageBuffer im, good;
    ASSERT_TRUE(DecodeFile(kData + "bmp/g/" + h.same_as + ".bmp", &good));
    ASSERT_TRUE(DecodeFile(kData + "bmp/b/" + h.name + ".bmp", &im)) << h.name;
    EXPECT_EQ(MaxDiff(im, good), 0) << h.name;
  }
  for (const char* name : bad) {
    auto bytes = ReadAll(kData + "bmp/b/" + name + ".bmp");
    ASSERT_FALSE(bytes.empty()) << name;
    ImageBuffer im;
    EXPECT_FALSE(DecodeBmp(bytes.data(), bytes.size(), kNoColourKey, &im)) << name;
    EXPECT_EQ(im.capacity, 0) << name;
  }
}

// ---- PNG ------------------------------------------------------------------

std::vector<uint8_t> WritePng(const std::vector<uint8_t>& pixels, int w, int h, uint32_t format) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = w;
  img.height = h;
  img.format = format;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, pixels.data(), 0, nullptr));
  std::vector<uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, pixels.data(), 0, nullptr));
  out.resize(size);
  return out;
}

// PngSuite files against the suite's own pixel dumps (16-bit files cut to
// their high byte). Grey with alpha, including grey with a transparency
// chunk, is not a layout the runtime takes.
TEST(PngSuite, FilesMatchPixelDumpsOrAreRefused) {
  const std::vector<std::string> grey_alpha = {"basn4a08", "basi4a08", "basn4a16", "basi4a16",
                                               "tbbn0g04", "tbwn0g16"};
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kData + "png")) {
    const std::string path = entry.path().string();
    const std::string name = entry.path().stem().string();
    if (entry.path().extension() != ".png" || name[0] == 'x') continue;
    SCOPED_TRACE(name);
    ImageBuffer im;
    const bool ok = DecodeFile(path, &im, kKey);
    if (std::find(grey_alpha.begin(), grey_alpha.end(), name) != grey_alpha.end()) {
      EXPECT_FALSE(ok);
      continue;
    }
    ASSERT_TRUE(ok);
    auto ref = ReadAll(kData + "png/" + name + ".rgba");
    ASSERT_FALSE(ref.empty());
    const size_t pixels = ref.size() / 4;
    // The dump holds the picture's own size; the decoder's size must match.
    EXPECT_EQ(size_t(im.width) * im.height, pixels);
    // The 16-bit grey dumps were cut to 8 bits with rounding.
    const int tolerance = name.find("0g16") != std::string::npos ? 1 : 0;
    const int worst = MaxDiff(im, ref, im.width, im.height);
    EXPECT_TRUE(worst >= 0 && worst <= tolerance) << worst;
    ++compared;
  }
  EXPECT_GE(compared, 40);
}

TEST(PngSuite, CorruptFilesAreRefused) {
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kData + "png")) {
    const std::string name = entry.path().stem().string();
    if (entry.path().extension() != ".png" || name[0] != 'x') continue;
    ++seen;
    auto bytes = ReadAll(entry.path().string());
    ImageBuffer im;
    EXPECT_FALSE(DecodePng(bytes.data(), bytes.size(), kKey, &im, name.c_str())) << name;
    EXPECT_EQ(im.capacity, 0) << name;
  }
  EXPECT_EQ(seen, 14);
}

TEST(PngReader, KeyAppliesToRgbButNotToOwnAlpha) {
  // (255, 0, 128) then (1, 2, 3).
  auto rgb = WritePng({255, 0, 128, 1, 2, 3}, 2, 1, PNG_FORMAT_RGB);
  auto rgba = WritePng({255, 0, 128, 200, 1, 2, 3, 255}, 2, 1, PNG_FORMAT_RGBA);
  auto grey = WritePng({7, 9}, 2, 1, PNG_FORMAT_GRAY);
  auto grey_alpha = WritePng({7, 100, 9, 255}, 2, 1, PNG_FORMAT_GA);
  ImageBuffer im;
  ASSERT_TRUE(DecodePng(rgb.data(), rgb.size(), kKey, &im, "rgb"));
  EXPECT_FALSE(im.hasOwnAlpha);
  EXPECT_EQ(Pixel(im, 0, 0), (Px{0, 0, 0, 0}));
  EXPECT_EQ(Pixel(im, 1, 0), (Px{1, 2, 3, 255}));
  ASSERT_TRUE(DecodePng(rgb.data(), rgb.size(), kNoColourKey, &im, "rgb"));
  EXPECT_EQ(Pixel(im, 0, 0), (Px{255, 0, 128, 255}));
  ASSERT_TRUE(DecodePng(rgba.data(), rgba.size(), kKey, &im, "rgba"));
  EXPECT_TRUE(im.hasOwnAlpha);
  EXPECT_EQ(Pixel(im, 0, 0), (Px{255, 0, 128, 200}));
  ASSERT_TRUE(DecodePng(grey.data(), grey.size(), kKey, &im, "grey"));
  EXPECT_EQ(Pixel(im, 1, 0), (Px{9, 9, 9, 255}));

  testing::internal::CaptureStdout();
  EXPECT_FALSE(DecodePng(grey_alpha.data(), grey_alpha.size(), kKey, &im, "ga"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(PngReader, EveryTruncationIsRefused) {
  auto full = ReadAll(kData + "png/basn2c08.png");
  ImageBuffer im;
  ASSERT_TRUE(DecodePng(full.data(), full.size(), kKey, &im, "full"));
  for (size_t n = 0; n < full.size(); n += 7) {
    std::vector<uint8_t> cut(full.begin(), full.begin() + n);
    ASSERT_FALSE(DecodePng(cut.data(), cut.size(), kKey, &im, "cut")) << n;
  }
}

// IHDR width and height (bytes 16..23) replaced, with the CRC fixed so
// only the size is wrong.
std::vector<uint8_t> WithPngSize(std::vector<uint8_t> bytes, uint32_t w, uint32_t h) {
  const uint8_t size[8] = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                           uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h)};
  std::memcpy(bytes.data() + 16, size, 8);
  const uint32_t crc = static_cast<uint32_t>(crc32(0, bytes.data() + 12, 17));
  const uint8_t c[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
  std::memcpy(bytes.data() + 29, c, 4);
  return bytes;
}

// A single-colour grey picture at any bit depth, as a PNG made by libpng
// at its best compression.
std::vector<uint8_t> FlatGreyPng(uint32_t w, uint32_t h, int depth, int interlace) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), data, data + n);
      },
      nullptr);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, w, h, depth, PNG_COLOR_TYPE_GRAY, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row((w * depth + 7) / 8, 0xFF);
  for (int pass = png_set_interlace_handling(png); pass > 0; --pass) {
    for (uint32_t y = 0; y < h; ++y) png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// ---- JPEG -----------------------------------------------------------------

// Reads a binary PPM (P6, maxval 255) as RGBA.
bool ReadPpm(const std::string& path, std::vector<uint8_t>* rgba, int* w, int* h) {
  auto bytes = ReadAll(path);
  int maxval = 0, used = 0;
  if (std::sscanf(reinterpret_cast<const char*>(bytes.data()), "P6 %d %d %d%n", w, h, &maxval,
                  &used) != 3 || maxval != 255) {
    return false;
  }
  const uint8_t* p = bytes.data() + used + 1;
  if (bytes.size() < size_t(used + 1) + size_t(*w) * *h * 3) return false;
  rgba->clear();
  for (int i = 0; i < *w * *h; ++i, p += 3) rgba->insert(rgba->end(), {p[0], p[1], p[2], 255});
  return true;
}

// Mean absolute channel difference, for decodes that may differ in rounding.
double MeanDiff(const ImageBuffer& a, const ImageBuffer& b) {
  double sum = 0;
  const size_t n = size_t(a.width) * a.height * 4;
  for (size_t i = 0; i < n; ++i) sum += std::abs(a.pixels[i] - b.pixels[i]);
  return sum / n;
}

// The references use the library's smoothing upsampler; ours is the plain
// one, which moves chroma edges by up to a pixel. Luma detail is identical,
// so the mean stays tiny while single pixels may differ more.
TEST(JpegReader, MatchesReferenceDecodes) {
  std::vector<uint8_t> ppm;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPpm(kData + "jpeg/testorig.djpeg.ppm", &ppm, &w, &h));
  ImageBuffer ref;
  ASSERT_TRUE(ref.Allocate(w, h));
  std::memcpy(ref.pixels, ppm.data(), ppm.size());
  for (const char* name : {"testorig.jpg", "testimgari.jpg"}) {
    SCOPED_TRACE(name);
    ImageBuffer im;
    ASSERT_TRUE(DecodeFile(kData + "jpeg/" + name, &im, kKey));
    EXPECT_FALSE(im.hasOwnAlpha);
    ASSERT_GE(MaxDiff(im, ref), 0);
    EXPECT_LT(MeanDiff(im, ref), 1.5);
  }
  // The last four: restart markers; a blank picture coded at two bits a
  // block, the least its data can take; and two that the library warns
  // about though nothing is lost: stray bytes before the end marker, and a
  // progressive file whose first scan is not the DC scan.
  struct Case { const char* name; int tolerance; double mean; };
  for (const Case& c : {Case{"jpg-gray", 3, 1}, Case{"jpg-cmyk-1", 3, 1},
                        Case{"jpg-progressive", 40, 5}, Case{"jpg-size-1x1", 3, 1},
                        Case{"jpg-size-17x17", 40, 5}, Case{"restarts", 3, 1},
                        Case{"blank_800x280", 3, 1}, Case{"extraneous-data", 40, 5},
                        Case{"progressive-missing-dc", 3, 1}}) {
    SCOPED_TRACE(c.name);
    ImageBuffer im, png;
    ASSERT_TRUE(DecodeFile(kData + "jpeg/" + c.name + ".jpg", &im));
    ASSERT_TRUE(DecodeFile(kData + "jpeg/" + c.name + ".png", &png));
    for (int32_t i = 0; i < png.width * png.height; ++i) png.pixels[i * 4 + 3] = 255;
    const int worst = MaxDiff(im, png);
    EXPECT_GE(worst, 0);
    EXPECT_LE(worst, c.tolerance);
    EXPECT_LT(MeanDiff(im, png), c.mean);
  }
}

TEST(JpegReader, RefusesTruncatedTwelveBitAndForeignData) {
  for (const char* name : {"testorig-truncated-2900.jpg", "monkey12.jpg"}) {
    auto bytes = ReadAll(kData + "jpeg/" + name);
    ASSERT_FALSE(bytes.empty());
    ImageBuffer im;
    EXPECT_FALSE(DecodeJpeg(bytes.data(), bytes.size(), &im)) << name;
    EXPECT_EQ(im.capacity, 0);
  }
  // A JPEG start marker followed by rubbish reaches the library's error path,
  // which must come back as a failure rather than end the process.
  std::vector<uint8_t> rubbish = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0x13, 0x37, 0x42};
  ImageBuffer im;
  EXPECT_FALSE(DecodeJpeg(rubbish.data(), rubbish.size(), &im));
  auto full = ReadAll(kData + "jpeg/testorig.jpg");
  for (size_t n = 0; n < full.size(); n += 97) {
    std::vector<uint8_t> cut(full.begin(), full.begin() + n);
    ASSERT_FALSE(DecodeJpeg(cut.data(), cut.size(), &im)) << n;
  }
}

// A w x h JPEG of one colour (grey when it has one component), Huffman or
// arithmetic coded.
std::vector<uint8_t> FlatJpeg(int w, int h, std::vector<uint8_t> colour, bool arithmetic = false) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  jpeg_mem_dest(&c, &out, &out_size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = static_cast<int>(colour.size());
  c.in_color_space = colour.size() == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  c.arith_code = arithmetic;
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row;
  for (int x = 0; x < w; ++x) row.insert(row.end(), colour.begin(), colour.end());
  JSAMPROW rows[1] = {row.data()};
  while (c.next_scanline < c.image_height) jpeg_write_scanlines(&c, rows, 1);
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> bytes(out, out + out_size);
  std::free(out);
  return bytes;
}

TEST(JpegReader, KeyColourStaysOpaque) {
  const std::string path = testing::TempDir() + "key.jpg";
  ASSERT_TRUE(WriteFile(path, FlatJpeg(8, 8, {255, 0, 128})));
  ImageBuffer im;
  ASSERT_TRUE(LoadImageFile(path.c_str(), kKey, &im));
  EXPECT_EQ(im.Row(4)[16 + 3], 255);
  EXPECT_NEAR(im.Row(4)[16], 255, 3);
  EXPECT_NEAR(im.Row(4)[16 + 2], 128, 3);
}

// The byte offset just past the first scan header, where coded data begins.
size_t CodedDataStart(const std::vector<uint8_t>& jpeg) {
  size_t p = 2;
  while (p + 4 <= jpeg.size() && jpeg[p] == 0xFF) {
    const size_t next = p + 2 + ((jpeg[p + 2] << 8) | jpeg[p + 3]);
    if (jpeg[p + 1] == 0xDA) return next;
    p = next;
  }
  return 0;
}

// Coded data the library would once fill in with grey or decode as zeros:
// each must now fail the load, wherever in the scan the damage lies.
TEST(JpegReader, RefusesDamagedCodedData) {
  const auto orig = ReadAll(kData + "jpeg/testorig.jpg");
  const size_t start = CodedDataStart(orig);
  ASSERT_GT(start, 0u);

  // Cut in the middle of the scan, the end marker put back.
  std::vector<uint8_t> cut(orig.begin(), orig.begin() + 2900);
  cut.insert(cut.end(), {0xFF, 0xD9});
  // Sixteen bytes of one-bits early in the scan (stuffed as FF 00): no
  // Huffman code is made of sixteen ones.
  std::vector<uint8_t> bad_code = orig;
  size_t at = start + 100;
  while (bad_code[at - 1] == 0xFF) ++at;
  for (int i = 0; i < 8; ++i) {
    bad_code[at + 2 * i] = 0xFF;
    bad_code[at + 2 * i + 1] = 0x00;
  }
  // The first restart marker renumbered, so the blocks before the next
  // good one are lost.
  std::vector<uint8_t> bad_restart = ReadAll(kData + "jpeg/restarts.jpg");
  const uint8_t rst0[2] = {0xFF, 0xD0};
  auto marker = std::search(bad_restart.begin() + CodedDataStart(bad_restart), bad_restart.end(),
                            rst0, rst0 + 2);
  ASSERT_NE(marker, bad_restart.end());
  marker[1] = 0xD3;
  // A progressive file whose scans end before their blocks do.
  const auto partial = ReadAll(kData + "jpeg/partial_progressive.jpg");

  struct Case { const char* name; const std::vector<uint8_t>& bytes; };
  for (const Case& c : {Case{"cut", cut}, Case{"bad code", bad_code},
                        Case{"bad restart", bad_restart}, Case{"partial", partial}}) {
    ImageBuffer im;
    EXPECT_FALSE(DecodeJpeg(c.bytes.data(), c.bytes.size(), &im)) << c.name;
    EXPECT_EQ(im.capacity, 0) << c.name;
  }
}

// ---- declared sizes against the data --------------------------------------

bool DecodeAny(const std::vector<uint8_t>& bytes, ImageBuffer* im) {
  return DecodeBmp(bytes.data(), bytes.size(), kKey, im) ||
         DecodePng(bytes.data(), bytes.size(), kKey, im, "test") ||
         DecodeJpeg(bytes.data(), bytes.size(), im);
}

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return -1;
}

// Runs fn in a child process and reports its result and how far the
// child's address space grew at its peak: every allocation counts, touched
// or not. The child starts at the parent's size, so earlier tests do not
// blur the figure, and maps every block from 256 KB up afresh, so none
// hides in memory an earlier test freed.
struct ChildRun { bool ok = false; double peak_mb = -1; };
ChildRun RunInChild(const std::function<bool()>& fn) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    mallopt(M_MMAP_THRESHOLD, 256 << 10);
    const long before = StatusKb("VmSize:");
    ChildRun run;
    run.ok = fn();
    run.peak_mb = (StatusKb("VmPeak:") - before) / 1024.0;
    const bool sent = write(fds[1], &run, sizeof run) == sizeof run;
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  ChildRun run;
  if (pid < 0 || read(fds[0], &run, sizeof run) != sizeof run) run = {};
  close(fds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  return run;
}

// The frame header's size replaced; the coded data stays as it was.
std::vector<uint8_t> WithJpegSize(std::vector<uint8_t> bytes, uint16_t w, uint16_t h) {
  for (size_t p = 2; p + 9 <= bytes.size() && bytes[p] == 0xFF;
       p += 2 + ((bytes[p + 2] << 8) | bytes[p + 3])) {
    if (bytes[p + 1] >= 0xC0 && bytes[p + 1] <= 0xC2) {
      const uint8_t size[4] = {uint8_t(h >> 8), uint8_t(h), uint8_t(w >> 8), uint8_t(w)};
      std::memcpy(bytes.data() + p + 5, size, 4);
      break;
    }
  }
  return bytes;
}

TEST(DeclaredSize, RefusedBeforeAllocatingWhenTheDataCouldNeverFillIt) {
  const auto gray = WithJpegSize(ReadAll(kData + "jpeg/jpg-gray.jpg"), 16384, 4096);
  ASSERT_EQ(gray.size(), 396u);
  struct Case { const char* name; std::vector<uint8_t> bytes; };
  const Case cases[] = {
      {"baseline JPEG", gray},
      {"progressive JPEG",
       WithJpegSize(ReadAll(kData + "jpeg/jpg-progressive.jpg"), 16384, 4096)},
      {"PNG", WithPngSize(ReadAll(kData + "png/basn0g08.png"), 8192, 8192)},
      {"interlaced PNG", WithPngSize(ReadAll(kData + "png/basi2c08.png"), 8192, 8192)},
      {"PNG beyond the size limit", WithPngSize(ReadAll(kData + "png/basn0g08.png"), 65536, 65536)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildRun run = RunInChild([&] {
      ImageBuffer im;
      return DecodeAny(c.bytes, &im);
    });
    EXPECT_FALSE(run.ok);
    EXPECT_GE(run.peak_mb, 0);
    EXPECT_LT(run.peak_mb, 16);
  }
}

// Pictures that are large for their files because they are flat: the
// bounds are the formats' real limits, so these still load.
TEST(DeclaredSize, PicturesThatReallyCompressThatWellLoad) {
  struct Case { const char* name; std::vector<uint8_t> bytes; int32_t w, h; uint8_t grey; };
  const Case cases[] = {
      {"1-bit PNG", FlatGreyPng(16384, 4096, 1, PNG_INTERLACE_NONE), 16384, 4096, 255},
      {"interlaced 8-bit PNG", FlatGreyPng(2048, 2048, 8, PNG_INTERLACE_ADAM7), 2048, 2048, 255},
      // Arithmetic coding spends a tiny fraction of a bit on a flat block.
      {"arithmetic JPEG", FlatJpeg(4096, 2048, {100}, true), 4096, 2048, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageBuffer im;
    ASSERT_TRUE(DecodeAny(c.bytes, &im)) << c.bytes.size() << " bytes";
    EXPECT_EQ(im.width, c.w);
    EXPECT_EQ(im.height, c.h);
    for (int32_t y : {0, c.h / 2, c.h - 1}) {
      EXPECT_EQ(Pixel(im, c.w - 1, y), (Px{c.grey, c.grey, c.grey, 255}));
    }
  }
}

// The rows go straight into the picture: decoding a flat RGB picture
// (deflate near its best ratio) needs about the picture and no more.
TEST(PngReader, DecodesWithoutASecondCopyOfThePicture) {
  constexpr int kW = 2048, kH = 1024;
  const auto png = WritePng(std::vector<uint8_t>(size_t(kW) * kH * 3, 77), kW, kH, PNG_FORMAT_RGB);
  const double picture_mb = kW * kH * 4 / 1048576.0;
  const ChildRun run = RunInChild([&] {
    ImageBuffer im;
    return DecodePng(png.data(), png.size(), kKey, &im, "flat") && Pixel(im, kW - 1, kH - 1) == Px{77, 77, 77, 255};
  });
  EXPECT_TRUE(run.ok);
  EXPECT_GE(run.peak_mb, picture_mb);
  EXPECT_LT(run.peak_mb, picture_mb * 1.25);
}

// ---- by content -----------------------------------------------------------

TEST(LoadImageFile, FindsTheFormatByContent) {
  ImageBuffer im;
  // A PNG under a .jpg name.
  ASSERT_TRUE(LoadImageFile((kData + "jpeg/jpg-size-6x6.jpg").c_str(), kKey, &im));
  EXPECT_EQ(im.width, 6);
  // A file that is none of the three, a folder, a missing file.
  const std::string text = testing::TempDir() + "not-a-picture.txt";
  FILE* f = std::fopen(text.c_str(), "wb");
  std::fputs("just some words", f);
  std::fclose(f);
  EXPECT_FALSE(LoadImageFile(text.c_str(), kKey, &im));
  EXPECT_FALSE(LoadImageFile(testing::TempDir().c_str(), kKey, &im));
  EXPECT_FALSE(LoadImageFile((kData + "missing.png").c_str(), kKey, &im));
  EXPECT_FALSE(LoadImageFile("", kKey, &im));
  EXPECT_EQ(im.pixels, nullptr);
}

TEST(LoadImageFile, ReadsMemoryFilesOfTheDataPack) {
  auto block = std::make_shared<const MemoryBlock>(ReadAll(kData + "png/basn2c08.png"));
  const uint32_t handle = RegisterMemoryBlock(block);
  const std::string name = MemoryFileName(static_cast<uint32_t>(block->size()), handle);
  std::string resolved;
  ASSERT_TRUE(ResolvePictureName(name.c_str(), &resolved));
  ImageBuffer im;
  ASSERT_TRUE(LoadImageFile(resolved.c_str(), kKey, &im));
  EXPECT_EQ(im.width, 32);
  UnregisterMemoryBlock(handle);
  EXPECT_FALSE(LoadImageFile(name.c_str(), kKey, &im));
  EXPECT_FALSE(ResolvePictureName("", &resolved));
}

TEST(ImageBuffer, ReusesLargeEnoughArraysAndRefusesHugeSizes) {
  ImageBuffer im;
  ASSERT_TRUE(im.Allocate(8, 8));
  uint8_t* first = im.pixels;
  im.pixels[5] = 9;
  ASSERT_TRUE(im.Allocate(4, 4));
  EXPECT_EQ(im.pixels, first);
  EXPECT_EQ(im.pixels[5], 0);
  EXPECT_EQ(im.capacity, 256);
  EXPECT_FALSE(im.Allocate(kMaxImageSide + 1, 1));
  EXPECT_FALSE(im.Allocate(kMaxImageSide, kMaxImageSide));
  EXPECT_EQ(im.pixels, nullptr);
  EXPECT_TRUE(im.hasOwnAlpha);
}

}  // namespace
}  // namespace qbx
