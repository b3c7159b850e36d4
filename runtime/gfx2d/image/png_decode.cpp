// PNG reader on libpng. The library expands every colour type to 8-bit
// RGBA (palettes to RGB, small grey depths to 8 bits, transparency chunks
// to an alpha channel, 16-bit samples cut to 8, grey copied to R, G and B,
// an opaque alpha added) and writes the rows straight into the picture, so
// no second copy of it is ever held. Grey with alpha is refused without a
// message. A picture whose declared size its compressed data could never
// inflate to is refused before anything of that size is allocated. libpng
// reports fatal errors by longjmp, so everything the decode owns lives in
// one record that the landing site frees.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "gfx2d/image/image_decode.h"

namespace qbx {
namespace {

// Deflate's best case is a 258-byte match coded in two bits (a one-bit
// length code and a one-bit distance code), so no byte of compressed data
// inflates to more than 1032 bytes.
constexpr uint64_t kMaxInflateRatio = 1032;

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void ReadCallback(png_structp png, png_bytep out, png_size_t length) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > src->size - src->pos) png_error(png, "read past the end of the data");
  std::memcpy(out, src->data + src->pos, length);
  src->pos += length;
}

void ErrorCallback(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void WarningCallback(png_structp, png_const_charp) {}

struct PngDecode {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_bytep* row_pointers = nullptr;
  ~PngDecode() {
    delete[] row_pointers;
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Bytes of image data (IDAT chunks) present in the file. The chunk lengths
// are walked, not trusted: a chunk cut by the end of the file counts only
// what is there.
uint64_t CompressedImageBytes(const uint8_t* data, size_t size) {
  uint64_t total = 0;
  size_t pos = 8;  // after the signature
  while (pos <= size && size - pos >= 8) {
    const uint64_t length = BigEndian32(data + pos);
    const uint8_t* type = data + pos + 4;
    const size_t body = pos + 8;
    if (std::memcmp(type, "IDAT", 4) == 0) total += std::min<uint64_t>(length, size - body);
    if (std::memcmp(type, "IEND", 4) == 0 || length + 4 > size - body) break;
    pos = body + static_cast<size_t>(length) + 4;  // past the data and its CRC
  }
  return total;
}

// What the image data must inflate to: each row of each interlace pass is
// a filter byte and its packed pixels.
uint64_t FilteredImageBytes(png_uint_32 width, png_uint_32 height, int bits_per_pixel,
                            bool interlaced) {
  const auto pass_bytes = [bits_per_pixel](uint64_t w, uint64_t h) -> uint64_t {
    return w == 0 || h == 0 ? 0 : h * (1 + (w * bits_per_pixel + 7) / 8);
  };
  if (!interlaced) return pass_bytes(width, height);
  uint64_t total = 0;
  for (int pass = 0; pass < 7; ++pass) {
    total += pass_bytes(PNG_PASS_COLS(width, pass), PNG_PASS_ROWS(height, pass));
  }
  return total;
}

// Pixels of the key colour become all zeros.
void ZeroKeyPixels(ImageBuffer* image, int32_t key) {
  uint8_t* p = image->pixels;
  uint8_t* const end = p + static_cast<size_t>(image->width) * image->height * 4;
  for (; p != end; p += 4) {
    if ((p[0] | (p[1] << 8) | (p[2] << 16)) == key) std::memset(p, 0, 4);
  }
}

// The body after setjmp; returns false for refused pictures. Locals here are
// not touched after a longjmp: the caller only frees the record.
bool ReadPicture(PngDecode* d, PngSource* src, int32_t key, ImageBuffer* image, const char* name) {
  png_set_read_fn(d->png, src, ReadCallback);
  png_set_user_limits(d->png, kMaxImageSide, kMaxImageSide);
  // Only IHDR, PLTE, tRNS, IDAT and IEND matter here. libpng allocates some
  // ancillary chunks (sPLT among them) at their declared length before
  // reading them, so a few header bytes could claim gigabytes; skipped
  // chunks are read past in small pieces instead.
  png_set_keep_unknown_chunks(d->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
#ifdef QBX_FUZZING
  // Mutated inputs almost never carry valid checksums; skipping the checks
  // lets the fuzzer reach the decoding behind them.
  png_set_crc_action(d->png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_set_option(d->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_read_info(d->png, d->info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, colour_type = 0, interlace = 0;
  png_get_IHDR(d->png, d->info, &width, &height, &depth, &colour_type, &interlace, nullptr,
               nullptr);
  if (!ImageSizeAllowed(width, height)) return false;
  const uint64_t needed = FilteredImageBytes(
      width, height, png_get_channels(d->png, d->info) * depth, interlace != PNG_INTERLACE_NONE);
  if (needed > CompressedImageBytes(src->data, src->size) * kMaxInflateRatio) return false;

  // The channels the picture has of its own once palettes and transparency
  // chunks are expanded.
  const bool trns = png_get_valid(d->png, d->info, PNG_INFO_tRNS) != 0;
  int channels;
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY:
      channels = trns ? 2 : 1;
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      channels = 2;
      break;
    case PNG_COLOR_TYPE_PALETTE:
    case PNG_COLOR_TYPE_RGB:
      channels = trns ? 4 : 3;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      channels = 4;
      break;
    default:
      return false;
  }
  if (channels == 2) return false;

  if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(d->png);
  if (colour_type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(d->png);
  if (trns) png_set_tRNS_to_alpha(d->png);
  if (depth == 16) png_set_strip_16(d->png);
  if (depth < 8) png_set_packing(d->png);
  if (channels == 1) png_set_gray_to_rgb(d->png);
  if (channels != 4) png_set_add_alpha(d->png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(d->png);
  png_read_update_info(d->png, d->info);

  const int out_depth = png_get_bit_depth(d->png, d->info);
  if (out_depth != 8) {
    std::printf("File %s has bit depth %d.\n", name, out_depth);
    std::puts("Only bit depth of 8 is supported.");
    return false;
  }
  if (png_get_color_type(d->png, d->info) != PNG_COLOR_TYPE_RGB_ALPHA) {
    std::printf("File %s has unsupported color type.\n", name);
    std::puts("Types GRAY, RGB and RGB_ALPHA are supported.");
    return false;
  }
  if (png_get_rowbytes(d->png, d->info) != static_cast<size_t>(width) * 4) return false;

  if (!image->Allocate(static_cast<int32_t>(width), static_cast<int32_t>(height))) return false;
  d->row_pointers = new (std::nothrow) png_bytep[height];
  if (!d->row_pointers) return false;
  for (png_uint_32 y = 0; y < height; ++y) d->row_pointers[y] = image->Row(static_cast<int32_t>(y));
  png_read_image(d->png, d->row_pointers);
  png_read_end(d->png, nullptr);

  // Only pictures without alpha of their own are keyed, grey ones never.
  if (channels == 3 && key != kNoColourKey) ZeroKeyPixels(image, key);
  image->hasOwnAlpha = channels == 4;
  return true;
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, int32_t key, ImageBuffer* image,
               const char* name) {
  if (size < 4 || std::memcmp(data + 1, "PNG", 3) != 0) return false;
  PngDecode d;
  PngSource src{data, size, 0};
  d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorCallback, WarningCallback);
  if (!d.png) return false;
  d.info = png_create_info_struct(d.png);
  if (!d.info) return false;
  if (setjmp(png_jmpbuf(d.png))) {
    image->Release();
    return false;
  }
  if (!ReadPicture(&d, &src, key, image, name ? name : "")) {
    image->Release();
    return false;
  }
  return true;
}

}  // namespace qbx
