// JPEG reader on libjpeg, from memory, with fancy upsampling off. The
// library's own error manager ends the process on a fatal error; ours jumps
// back and fails the load instead, and treats data that ends before the
// picture does as a failure too (the library would fill the rest with grey).
// Four-component files are CMYK or YCCK, never colour plus alpha, so they are
// converted to opaque RGB.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <new>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>

#include "gfx2d/image/image_decode.h"

namespace qbx {
namespace {

// libjpeg's working memory for one picture; a progressive file of the
// largest accepted size needs less than this.
constexpr long kJpegWorkMemory = 512L << 20;

struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf landing;
  bool data_ended;
};

void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::longjmp(err->landing, 1);
}

void EmitMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (level < 0 && err->pub.msg_code == JWRN_JPEG_EOF) err->data_ended = true;
}

void OutputMessage(j_common_ptr) {}

struct JpegDecode {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  uint8_t* row = nullptr;
  bool created = false;
  ~JpegDecode() {
    delete[] row;
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

bool ReadPicture(JpegDecode* d, const uint8_t* data, size_t size, ImageBuffer* image) {
  j_decompress_ptr cinfo = &d->cinfo;
  jpeg_create_decompress(cinfo);
  d->created = true;
  cinfo->mem->max_memory_to_use = kJpegWorkMemory;
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
  if (!ImageSizeAllowed(cinfo->image_width, cinfo->image_height)) return false;
  cinfo->do_fancy_upsampling = FALSE;
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  if (cmyk) cinfo->out_color_space = JCS_CMYK;
  jpeg_calc_output_dimensions(cinfo);
  const int components = cinfo->output_components;
  if (components != 1 && components != 3 && !(components == 4 && cmyk)) {
    char text[64];
    std::snprintf(text, sizeof text, "JPEG: Channels: %d not supported!\n", components);
    ImageLog(text);
    return false;
  }
#ifdef JCS_EXTENSIONS
  // The library can write grey and colour straight as opaque RGBA rows,
  // which spares a pass over every pixel.
  const bool direct = !cmyk;
  if (direct) cinfo->out_color_space = JCS_EXT_RGBA;
#else
  const bool direct = false;
#endif
  jpeg_start_decompress(cinfo);
  if (d->err.data_ended) return false;
  const uint32_t width = cinfo->output_width;
  if (!image->Allocate(static_cast<int32_t>(width), static_cast<int32_t>(cinfo->output_height))) {
    return false;
  }
  if (direct) {
    while (cinfo->output_scanline < cinfo->output_height) {
      JSAMPROW row = image->Row(static_cast<int32_t>(cinfo->output_scanline));
      if (jpeg_read_scanlines(cinfo, &row, 1) != 1 || d->err.data_ended) return false;
    }
    jpeg_finish_decompress(cinfo);
    if (d->err.data_ended) return false;
    image->hasOwnAlpha = false;
    return true;
  }
  d->row = new (std::nothrow) uint8_t[static_cast<size_t>(width) * components];
  if (!d->row) return false;
  const bool inverted = cinfo->saw_Adobe_marker;
  JSAMPROW rows[1] = {d->row};
  while (cinfo->output_scanline < cinfo->output_height) {
    const int32_t y = static_cast<int32_t>(cinfo->output_scanline);
    if (jpeg_read_scanlines(cinfo, rows, 1) != 1 || d->err.data_ended) return false;
    const uint8_t* in = d->row;
    uint8_t* out = image->Row(y);
    if (components == 1) {
      for (uint32_t x = 0; x < width; ++x, out += 4) {
        out[0] = out[1] = out[2] = in[x];
        out[3] = 255;
      }
    } else if (components == 3) {
      for (uint32_t x = 0; x < width; ++x, out += 4, in += 3) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 255;
      }
    } else {
      for (uint32_t x = 0; x < width; ++x, out += 4, in += 4) {
        // Adobe writes CMYK inverted (each byte is 255 - ink); others do not.
        const int c = inverted ? in[0] : 255 - in[0];
        const int m = inverted ? in[1] : 255 - in[1];
        const int ye = inverted ? in[2] : 255 - in[2];
        const int k = inverted ? in[3] : 255 - in[3];
        out[0] = static_cast<uint8_t>(c * k / 255);
        out[1] = static_cast<uint8_t>(m * k / 255);
        out[2] = static_cast<uint8_t>(ye * k / 255);
        out[3] = 255;
      }
    }
  }
  jpeg_finish_decompress(cinfo);
  if (d->err.data_ended) return false;
  image->hasOwnAlpha = false;
  return true;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, ImageBuffer* image) {
  if (size < 3 || data[0] != 0xFF || data[1] != 0xD8) return false;
  auto* d = new (std::nothrow) JpegDecode();
  if (!d) return false;
  d->cinfo.err = jpeg_std_error(&d->err.pub);
  d->err.pub.error_exit = ErrorExit;
  d->err.pub.emit_message = EmitMessage;
  d->err.pub.output_message = OutputMessage;
  d->err.data_ended = false;
  volatile bool ok = false;
  if (setjmp(d->err.landing) == 0) ok = ReadPicture(d, data, size, image);
  if (!ok) image->Release();
  delete d;
  return ok;
}

}  // namespace qbx
