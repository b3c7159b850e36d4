// Writes the generated seeds of the picture fuzzers, seeds/jpeg/gen-*.jpg
// and seeds/bmp/gen-*.bmp: one small picture for every colour space and
// chroma subsampling a JPEG file can have, with the coding variants
// (progressive, arithmetic, restart markers), and one for every depth and
// header form of BMP, so that mutation starts from every path the readers
// offer rather than from the few our test pictures happen to take. They are
// small (JPEG 35 x 21, leaving partial blocks at the right and bottom; BMP
// 13 x 7, whose rows all need padding) because the fuzzers only decode
// small pictures. Not part of the build; run by hand after a change:
//   c++ -std=c++20 -O2 make_picture_seeds.cpp -ljpeg -o /tmp/make_picture_seeds
//   /tmp/make_picture_seeds seeds
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int kWidth = 35;
constexpr int kHeight = 21;

bool WriteFile(const std::string& path, const void* bytes, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  const bool ok = file && std::fwrite(bytes, 1, size, file) == size;
  if (file) std::fclose(file);
  return ok;
}

struct Seed {
  const char* name;
  J_COLOR_SPACE space;  // as stored in the file
  int sampling[4][2];   // horizontal and vertical factor per component
  bool progressive = false;
  bool arithmetic = false;
  int restart_rows = 0;
};

const Seed kSeeds[] = {
    {"gray", JCS_GRAYSCALE, {{1, 1}}},
    {"ycc-444", JCS_YCbCr, {{1, 1}, {1, 1}, {1, 1}}},
    {"ycc-422", JCS_YCbCr, {{2, 1}, {1, 1}, {1, 1}}},
    {"ycc-420", JCS_YCbCr, {{2, 2}, {1, 1}, {1, 1}}},
    {"ycc-440", JCS_YCbCr, {{1, 2}, {1, 1}, {1, 1}}},
    {"ycc-411", JCS_YCbCr, {{4, 1}, {1, 1}, {1, 1}}},
    {"ycc-410", JCS_YCbCr, {{4, 2}, {1, 1}, {1, 1}}},
    {"ycc-mixed", JCS_YCbCr, {{2, 2}, {2, 1}, {1, 2}}},
    {"rgb", JCS_RGB, {{1, 1}, {1, 1}, {1, 1}}},
    {"cmyk", JCS_CMYK, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}},
    {"ycck-420", JCS_YCCK, {{2, 2}, {1, 1}, {1, 1}, {2, 2}}},
    {"progressive-420", JCS_YCbCr, {{2, 2}, {1, 1}, {1, 1}}, true},
    {"progressive-gray", JCS_GRAYSCALE, {{1, 1}}, true},
    {"arithmetic-422", JCS_YCbCr, {{2, 1}, {1, 1}, {1, 1}}, false, true},
    {"arithmetic-progressive-420", JCS_YCbCr, {{2, 2}, {1, 1}, {1, 1}}, true, true},
    {"restarts-420", JCS_YCbCr, {{2, 2}, {1, 1}, {1, 1}}, false, false, 1},
};

// A gradient with some texture, so every block has coefficients to code.
std::vector<JSAMPLE> Pixels(int components) {
  std::vector<JSAMPLE> pixels(static_cast<size_t>(kWidth) * kHeight * components);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < components; ++c) {
        const int value = (x * 7 + y * 11 + c * 60 + ((x ^ y) & 5) * 9) & 0xFF;
        pixels[(static_cast<size_t>(y) * kWidth + x) * components + c] = static_cast<JSAMPLE>(value);
      }
    }
  }
  return pixels;
}

bool Write(const Seed& seed, const std::string& folder) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  jpeg_mem_dest(&cinfo, &out, &out_size);
  const bool four = seed.space == JCS_CMYK || seed.space == JCS_YCCK;
  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = seed.space == JCS_GRAYSCALE ? 1 : four ? 4 : 3;
  cinfo.in_color_space = seed.space == JCS_GRAYSCALE ? JCS_GRAYSCALE : four ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, seed.space);
  jpeg_set_quality(&cinfo, 75, TRUE);
  for (int i = 0; i < cinfo.num_components; ++i) {
    cinfo.comp_info[i].h_samp_factor = seed.sampling[i][0];
    cinfo.comp_info[i].v_samp_factor = seed.sampling[i][1];
  }
  cinfo.arith_code = seed.arithmetic ? TRUE : FALSE;
  cinfo.restart_in_rows = seed.restart_rows;
  if (seed.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> pixels = Pixels(cinfo.input_components);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = &pixels[static_cast<size_t>(cinfo.next_scanline) * kWidth * cinfo.input_components];
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  const bool ok = WriteFile(folder + "/jpeg/gen-" + seed.name + ".jpg", out, out_size);
  std::free(out);
  return ok;
}

struct BmpSeed {
  const char* name;
  int bits;
  bool os2;       // the 12-byte header, whose palette entries have 3 bytes
  int colours;    // palette entries (OS/2 files always carry 2^bits)
  bool top_down;  // a negative height
};

const BmpSeed kBmpSeeds[] = {
    {"1bit", 1, false, 2, false},
    {"4bit", 4, false, 16, false},
    {"4bit-5-colours", 4, false, 5, false},
    {"8bit-40-colours", 8, false, 40, false},
    {"8bit-top-down", 8, false, 40, true},
    {"16bit", 16, false, 0, false},
    {"24bit", 24, false, 0, false},
    {"24bit-top-down", 24, false, 0, true},
    {"32bit", 32, false, 0, false},
    {"os2-1bit", 1, true, 2, false},
    {"os2-4bit", 4, true, 16, false},
    {"os2-8bit", 8, true, 256, false},
    {"os2-24bit", 24, true, 0, false},
};

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool WriteBmp(const BmpSeed& seed, const std::string& folder) {
  constexpr int kBmpWidth = 13;
  constexpr int kBmpHeight = 7;
  const int header = seed.os2 ? 12 : 40;
  const int entry = seed.os2 ? 3 : 4;
  const int row = (kBmpWidth * seed.bits + 31) / 32 * 4;
  const uint32_t pixels_at = static_cast<uint32_t>(14 + header + seed.colours * entry);
  std::vector<uint8_t> out = {'B', 'M'};
  Put(out, pixels_at + static_cast<uint32_t>(row * kBmpHeight), 4);
  Put(out, 0, 4);
  Put(out, pixels_at, 4);
  Put(out, static_cast<uint32_t>(header), 4);
  const int height = seed.top_down ? -kBmpHeight : kBmpHeight;
  if (seed.os2) {
    Put(out, kBmpWidth, 2);
    Put(out, static_cast<uint32_t>(height), 2);
    Put(out, 1, 2);
    Put(out, static_cast<uint32_t>(seed.bits), 2);
  } else {
    Put(out, kBmpWidth, 4);
    Put(out, static_cast<uint32_t>(height), 4);
    Put(out, 1, 2);
    Put(out, static_cast<uint32_t>(seed.bits), 2);
    Put(out, 0, 4);  // no compression
    Put(out, static_cast<uint32_t>(row * kBmpHeight), 4);
    Put(out, 2835, 4);
    Put(out, 2835, 4);
    Put(out, static_cast<uint32_t>(seed.colours), 4);
    Put(out, 0, 4);
  }
  for (int i = 0; i < seed.colours; ++i) {
    Put(out, static_cast<uint32_t>(i * 37 % 256 | (i * 91 % 256) << 8 | (255 - i) % 256 << 16), entry);
  }
  for (int y = 0; y < kBmpHeight; ++y) {
    std::vector<uint8_t> bits(static_cast<size_t>(row));
    for (int x = 0; x < kBmpWidth; ++x) {
      const int value = x * 5 + y * 3;
      if (seed.bits <= 8) {
        const int index = seed.colours ? value % seed.colours : 0;
        const int at = x * seed.bits;
        bits[static_cast<size_t>(at / 8)] |= static_cast<uint8_t>(index << (8 - seed.bits - at % 8));
      } else {
        for (int b = 0; b < seed.bits / 8; ++b) {
          bits[static_cast<size_t>(x * seed.bits / 8 + b)] = static_cast<uint8_t>(value * 17 + b * 70);
        }
      }
    }
    out.insert(out.end(), bits.begin(), bits.end());
  }
  return WriteFile(folder + "/bmp/gen-" + seed.name + ".bmp", out.data(), out.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SEEDS_FOLDER\n", argv[0]);
    return 2;
  }
  for (const Seed& seed : kSeeds) {
    if (!Write(seed, argv[1])) {
      std::fprintf(stderr, "could not write %s.jpg\n", seed.name);
      return 1;
    }
  }
  for (const BmpSeed& seed : kBmpSeeds) {
    if (!WriteBmp(seed, argv[1])) {
      std::fprintf(stderr, "could not write %s.bmp\n", seed.name);
      return 1;
    }
  }
  return 0;
}
