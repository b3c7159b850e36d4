// Test support: a PNG picture decoded with libpng itself, so that what a
// program draws or writes can be compared with a reader that is not the
// runtime's own. Tests that include this link PNG::PNG.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qbx::test {

// RGBA rows, top row first; empty when the file cannot be read.
inline std::vector<uint8_t> ReadPng(const std::string& path, int* w, int* h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> pixels;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
  image.format = PNG_FORMAT_RGBA;
  pixels.resize(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
  *w = static_cast<int>(image.width);
  *h = static_cast<int>(image.height);
  return pixels;
}

}  // namespace qbx::test
