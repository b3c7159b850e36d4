// PNG reader on libpng: every colour type is expanded to 8-bit grey, RGB or
// RGBA (palettes to RGB, small grey depths to 8 bits, transparency chunks to
// an alpha channel, 16-bit samples cut to 8), then converted to RGBA. Grey
// with alpha is refused without a message. libpng reports fatal errors by
// longjmp, so everything the decode owns lives in one record that the
// landing site frees.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "gfx2d/image/image_decode.h"

namespace qbx {
namespace {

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
  uint8_t* rows = nullptr;
  png_bytep* row_pointers = nullptr;
  ~PngDecode() {
    delete[] rows;
    delete[] row_pointers;
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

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

  const int colour_type = png_get_color_type(d->png, d->info);
  const int depth = png_get_bit_depth(d->png, d->info);
  if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(d->png);
  if (colour_type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(d->png);
  if (png_get_valid(d->png, d->info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(d->png);
  if (depth == 16) png_set_strip_16(d->png);
  if (depth < 8) png_set_packing(d->png);
  png_set_interlace_handling(d->png);
  png_read_update_info(d->png, d->info);

  const png_uint_32 width = png_get_image_width(d->png, d->info);
  const png_uint_32 height = png_get_image_height(d->png, d->info);
  const int channels = png_get_channels(d->png, d->info);
  const int out_depth = png_get_bit_depth(d->png, d->info);
  const int out_type = png_get_color_type(d->png, d->info);
  if (channels != 1 && channels != 3 && channels != 4) return false;
  if (out_depth != 8) {
    std::printf("File %s has bit depth %d.\n", name, out_depth);
    std::puts("Only bit depth of 8 is supported.");
    return false;
  }
  if (out_type != PNG_COLOR_TYPE_GRAY && out_type != PNG_COLOR_TYPE_RGB &&
      out_type != PNG_COLOR_TYPE_RGB_ALPHA) {
    std::printf("File %s has unsupported color type.\n", name);
    std::puts("Types GRAY, RGB and RGB_ALPHA are supported.");
    return false;
  }
  if (!ImageSizeAllowed(width, height)) return false;

  const size_t row_bytes = png_get_rowbytes(d->png, d->info);
  if (row_bytes != static_cast<size_t>(width) * channels) return false;
  d->rows = new (std::nothrow) uint8_t[row_bytes * height + 72];
  d->row_pointers = new (std::nothrow) png_bytep[height];
  if (!d->rows || !d->row_pointers) return false;
  for (png_uint_32 y = 0; y < height; ++y) d->row_pointers[y] = d->rows + row_bytes * y;
  png_read_image(d->png, d->row_pointers);
  png_read_end(d->png, nullptr);

  if (!image->Allocate(static_cast<int32_t>(width), static_cast<int32_t>(height))) return false;
  const size_t out_row = static_cast<size_t>(width) * 4;
  for (png_uint_32 y = 0; y < height; ++y) {
    const uint8_t* in = d->row_pointers[y];
    uint8_t* out = image->Row(static_cast<int32_t>(y));
    if (channels == 4) {
      std::memcpy(out, in, out_row);
    } else if (channels == 1) {
      for (png_uint_32 x = 0; x < width; ++x, out += 4) {
        out[0] = out[1] = out[2] = in[x];
        out[3] = 255;
      }
    } else {
      for (png_uint_32 x = 0; x < width; ++x, out += 4, in += 3) {
        // Key pixels stay as the zero-filled buffer has them.
        if (key != kNoColourKey && (in[0] | (in[1] << 8) | (in[2] << 16)) == key) continue;
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 255;
      }
    }
  }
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
