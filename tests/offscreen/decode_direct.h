// Decoding saved pictures straight through libpng and libjpeg, so that the
// writers are judged by the libraries every other program reads with and
// not only by this runtime's own readers.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace qbx::test {

// Result of both readers: a failed open or decode leaves ok false, and every early failure returns
// it with zero sizes and no bytes.
struct Decoded {
  int width = 0, height = 0, components = 0;
  std::vector<uint8_t> bytes;  // top row first, `components` bytes per pixel
  bool ok = false;
};

// RGBA as stored; has_white_background reports a bKGD chunk of white.
inline Decoded ReadPngDirect(const std::string& path, bool* has_white_background = nullptr) {
  Decoded d;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return d;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on any read error; both structs and the file are released before the
  // empty result is returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return Decoded{};
  }
  png_init_io(png, f);
  png_read_info(png, info);
  d.width = static_cast<int>(png_get_image_width(png, info));
  d.height = static_cast<int>(png_get_image_height(png, info));
  d.components = png_get_channels(png, info);
  // Only 8-bit RGBA is accepted, so bytes always hold 4 per pixel; any other layout comes back as
  // a failure rather than being converted.
  if (png_get_bit_depth(png, info) != 8 || png_get_color_type(png, info) != PNG_COLOR_TYPE_RGBA) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return Decoded{};
  }
  if (has_white_background) {
    // Stays null unless png_get_bKGD reports the chunk, and the && chain reads it only then.
    png_color_16p bg = nullptr;
    *has_white_background = png_get_bKGD(png, info, &bg) && bg->red == 255 && bg->green == 255 &&
                            bg->blue == 255;
  }
  // A 7 x 3 picture gives 7 * 3 * 4 = 84 bytes.
  d.bytes.resize(static_cast<size_t>(d.width) * d.height * 4);
  std::vector<png_bytep> rows(d.height);
  // Row pointers aim straight into d.bytes, so png_read_image fills the buffer top row first with
  // no further copy.
  for (int y = 0; y < d.height; ++y) rows[y] = d.bytes.data() + static_cast<size_t>(y) * d.width * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  d.ok = true;
  return d;
}

inline Decoded ReadJpegDirect(const std::string& path) {
  Decoded d;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return d;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  // A header that does not read as OK leaves ok false, but the decompressor and file are still
  // released below.
  if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
    jpeg_start_decompress(&cinfo);
    d.width = static_cast<int>(cinfo.output_width);
    d.height = static_cast<int>(cinfo.output_height);
    d.components = cinfo.output_components;
    d.bytes.resize(static_cast<size_t>(d.width) * d.height * d.components);
    while (cinfo.output_scanline < cinfo.output_height) {
      // output_scanline advances by one per jpeg_read_scanlines call, so each pass writes the next
      // row in place.
      JSAMPROW row = d.bytes.data() + static_cast<size_t>(cinfo.output_scanline) * d.width * d.components;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    d.ok = true;
  }
  jpeg_destroy_decompress(&cinfo);
  std::fclose(f);
  return d;
}

// Reads the whole file in 4096-byte chunks; a file that cannot be opened gives an empty vector.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> out;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
  }
  return out;
}

// Little-endian; the caller must keep at + 3 inside b. The top byte is widened first so shifting
// it by 24 stays unsigned. Bytes 5, 0, 0, 0 give 5.
inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}
inline uint32_t Le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }

}  // namespace qbx::test
