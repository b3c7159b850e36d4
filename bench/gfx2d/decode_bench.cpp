// Decode speed of 1024 x 1024 pictures: our BMP reader, and our PNG and
// JPEG readers beside a plain decode of the same bytes by libpng's
// simplified API and by libjpeg with its default settings, so the cost of
// our conversion to RGBA shows as a ratio. The pictures are made here: a
// smooth gradient with some noise, like a typical game background.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "gfx2d/image/image_decode.h"

namespace {

constexpr int kSide = 1024;

// The picture is deterministic: 1024 x 1024 x 3 = 3,145,728 bytes of RGB. The noise is bits 16 to
// 19 of a fixed-seed generator, 0 to 15. Red, x/4 plus noise, can pass 255 and wraps in the
// uint8_t cast: at x = 1020 with noise 3, 255 + 3 = 258 stores 2. Blue peaks at (1023 + 1023) / 8
// = 255 and never wraps.
std::vector<uint8_t> Picture() {
  std::vector<uint8_t> rgb(kSide * kSide * 3);
  uint32_t seed = 12345;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      seed = seed * 1103515245 + 12345;
      const int noise = (seed >> 16) & 15;
      uint8_t* p = &rgb[(y * kSide + x) * 3];
      p[0] = static_cast<uint8_t>(x / 4 + noise);
      p[1] = static_cast<uint8_t>(y / 4 + noise);
      p[2] = static_cast<uint8_t>((x + y) / 8);
    }
  }
  return rgb;
}

std::vector<uint8_t> MakeBmp(const std::vector<uint8_t>& rgb) {
  // Each row is 3,072 bytes, already a multiple of four, so rows need no padding. The 54-byte
  // offset covers the 14-byte file header plus the 40-byte info header.
  const uint32_t row = kSide * 3, data = row * kSide, off = 54;
  // Zero fill leaves compression and the remaining header fields at 0.
  std::vector<uint8_t> b(off + data, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  b[0] = 'B';
  b[1] = 'M';
  // The total file size is 54 + 3,145,728 = 3,145,782 bytes.
  put32(2, off + data);
  put32(10, off);
  put32(14, 40);
  put32(18, kSide);
  put32(22, kSide);
  // One plane and 24 bits per pixel.
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // A positive height means the rows are stored bottom-up, so output row y takes source row
      // 1023 - y.
      const uint8_t* s = &rgb[((kSide - 1 - y) * kSide + x) * 3];
      uint8_t* d = &b[off + y * row + x * 3];
      // BMP stores each pixel as blue, green, red.
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  }
  return b;
}

std::vector<uint8_t> MakePng(const std::vector<uint8_t>& rgb) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = kSide;
  img.height = kSide;
  img.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // The first call, with a null buffer, only reports the size needed. The second writes into a
  // buffer of that size, and the resize keeps the length actually written. A row stride of 0 lets
  // libpng derive it from the width and format.
  png_image_write_to_memory(&img, nullptr, &size, 0, rgb.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  png_image_write_to_memory(&img, out.data(), &size, 0, rgb.data(), 0, nullptr);
  out.resize(size);
  return out;
}

std::vector<uint8_t> MakeJpeg(const std::vector<uint8_t>& rgb) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // libjpeg allocates and grows this buffer itself, so it is copied out and released with free
  // afterwards.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = kSide;
  c.image_height = kSide;
  c.input_components = 3;
  // The input colour space must be set before jpeg_set_defaults, which reads it.
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 80, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    // The const_cast is needed because JSAMPROW is non-const; the compressor only reads the row.
    JSAMPROW row = const_cast<uint8_t*>(&rgb[c.next_scanline * kSide * 3]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

struct Files {
  std::vector<uint8_t> bmp, png, jpeg;
  Files() {
    // The RGB source is dropped once all three encodings exist.
    const auto rgb = Picture();
    bmp = MakeBmp(rgb);
    png = MakePng(rgb);
    jpeg = MakeJpeg(rgb);
  }
};
// The static is built on the first call, which comes before a benchmark's timed loop, so encoding
// is never timed.
const Files& TheFiles() {
  static const Files files;
  return files;
}

void SetPixels(benchmark::State& state) {
  // Counting items as pixels makes the reported rate pixels per second, comparable across all five
  // benchmarks.
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_OurBmp(benchmark::State& state) {
  const auto& f = TheFiles().bmp;
  qbx::ImageBuffer image;
  for (auto _ : state) {
    // One ImageBuffer is reused across passes.
    if (!qbx::DecodeBmp(f.data(), f.size(), 0x8000FF, &image)) state.SkipWithError("decode");
    benchmark::DoNotOptimize(image.pixels);
  }
  SetPixels(state);
}

void BM_OurPng(benchmark::State& state) {
  const auto& f = TheFiles().png;
  qbx::ImageBuffer image;
  for (auto _ : state) {
    if (!qbx::DecodePng(f.data(), f.size(), 0x8000FF, &image, "bench")) state.SkipWithError("decode");
    benchmark::DoNotOptimize(image.pixels);
  }
  SetPixels(state);
}

void BM_PlainLibpngRgba(benchmark::State& state) {
  const auto& f = TheFiles().png;
  std::vector<uint8_t> out(kSide * kSide * 4);
  for (auto _ : state) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&img, f.data(), f.size());
    // The format is set after the header read so that libpng converts to RGBA into the
    // 4-byte-per-pixel buffer, as our decoders also produce RGBA.
    img.format = PNG_FORMAT_RGBA;
    if (!png_image_finish_read(&img, nullptr, out.data(), 0, nullptr)) state.SkipWithError("decode");
    benchmark::DoNotOptimize(out.data());
  }
  SetPixels(state);
}

void BM_OurJpeg(benchmark::State& state) {
  const auto& f = TheFiles().jpeg;
  qbx::ImageBuffer image;
  for (auto _ : state) {
    if (!qbx::DecodeJpeg(f.data(), f.size(), &image)) state.SkipWithError("decode");
    benchmark::DoNotOptimize(image.pixels);
  }
  SetPixels(state);
}

void BM_PlainLibjpegRgb(benchmark::State& state) {
  const auto& f = TheFiles().jpeg;
  // At 3 bytes per pixel, this side does no RGBA conversion; its gap to BM_OurJpeg shows that
  // cost.
  std::vector<uint8_t> out(kSide * kSide * 3);
  for (auto _ : state) {
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    // The decompressor is created and destroyed in every pass, so its setup counts each time.
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, f.data(), f.size());
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
      JSAMPROW row = &out[d.output_scanline * kSide * 3];
      jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    benchmark::DoNotOptimize(out.data());
  }
  SetPixels(state);
}

// The registration order is the order in which the benchmarks run and report.
BENCHMARK(BM_OurBmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLibpngRgba)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLibjpegRgb)->Unit(benchmark::kMillisecond);

}  // namespace
