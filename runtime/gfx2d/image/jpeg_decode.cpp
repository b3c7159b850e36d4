// JPEG reader on libjpeg, from memory, with fancy upsampling off. The
// library's own error manager ends the process on a fatal error; ours jumps
// back and fails the load instead. The library only warns about damaged
// coded data and then fills the rest of the picture with grey, so those
// warnings fail the load too, and a picture whose declared size its coded
// data could never describe is refused before anything of that size is
// allocated. Four-component files are CMYK or YCCK, never colour plus
// alpha, so they are converted to opaque RGB.
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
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
};

void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::longjmp(err->landing, 1);
}

// Warnings that mean coded data is missing or wrong: the file ends inside
// the picture, a scan's data ends before its last block, bits that no code
// starts with, a restart marker missing or out of order (blocks lost).
// Other warnings are oddities real files carry and the picture survives:
// stray bytes before a marker (some cameras pad the data), an unknown JFIF
// version or Adobe transform, a malformed ICC profile, a progressive file
// that sends its scans out of order.
bool MeansDamagedData(int code) {
  switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
      return true;
    default:
      return false;
  }
}

// Stops the decode at the first sign of damage, before the library goes on
// to fill the picture with made-up blocks.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && MeansDamagedData(cinfo->err->msg_code)) ErrorExit(cinfo);
}

// The fewest bytes of coded data that can describe every block of the
// picture. A Huffman code is at least one bit long; a sequential scan codes
// each block with at least two codes (its DC difference, then an end of
// block or a coefficient), and a progressive file opens every component
// with a DC scan of at least one code per block. Arithmetic coding has no
// such floor: a decision can cost a tiny fraction of a bit, so a flat
// picture of millions of pixels really does fit in a few bytes, and only
// the decoder's size limits hold it.
uint64_t LeastCodedBytes(const jpeg_decompress_struct& cinfo) {
  if (cinfo.arith_code) return 0;
  uint64_t blocks = 0;
  for (int i = 0; i < cinfo.num_components; ++i) {
    const jpeg_component_info& c = cinfo.comp_info[i];
    blocks += uint64_t{c.width_in_blocks} * c.height_in_blocks;
  }
  const uint64_t bits_per_block = cinfo.progressive_mode ? 1 : 2;
  return (blocks * bits_per_block + 7) / 8;
}

void OutputMessage(j_common_ptr) {}

// The file in memory, handed to the library a small piece at a time. With
// a large piece in hand (512 bytes or more per block of an MCU) the library
// decodes Huffman codes by a quicker route that reads an invalid code as
// zero without a word; below that every code goes through the checked
// route, so a bad code is reported wherever it lies. It costs about 5% of
// the decode time.
constexpr size_t kPieceBytes = 256;

struct PieceSource {
  jpeg_source_mgr pub;
  const uint8_t* data;
  size_t size;
  size_t handed;  // bytes given to the library so far

  // Bytes not yet decoded: what the library holds plus what it has not had.
  size_t Left() const { return pub.bytes_in_buffer + (size - handed); }
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<PieceSource*>(cinfo->src);
  if (src->handed == src->size) {
    // The file ends inside the picture: a damage warning, which ends the
    // decode (the end marker keeps the library consistent until then).
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->pub.next_input_byte = kEndOfImage;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
  }
  const size_t n = std::min(kPieceBytes, src->size - src->handed);
  src->pub.next_input_byte = src->data + src->handed;
  src->pub.bytes_in_buffer = n;
  src->handed += n;
  return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<PieceSource*>(cinfo->src);
  if (count <= 0) return;
  size_t left = static_cast<size_t>(count);
  while (left > src->pub.bytes_in_buffer) {
    left -= src->pub.bytes_in_buffer;
    src->pub.bytes_in_buffer = 0;
    FillInput(cinfo);
  }
  src->pub.next_input_byte += left;
  src->pub.bytes_in_buffer -= left;
}

void SetPieceSource(j_decompress_ptr cinfo, PieceSource* src, const uint8_t* data, size_t size) {
  src->pub.init_source = InitSource;
  src->pub.fill_input_buffer = FillInput;
  src->pub.skip_input_data = SkipInput;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = TermSource;
  src->pub.next_input_byte = nullptr;
  src->pub.bytes_in_buffer = 0;
  src->data = data;
  src->size = size;
  src->handed = 0;
  cinfo->src = &src->pub;
}

struct JpegDecode {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  PieceSource source;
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
  SetPieceSource(cinfo, &d->source, data, size);
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
  if (!ImageSizeAllowed(cinfo->image_width, cinfo->image_height)) return false;
  // The header has been read up to the first scan's data; everything coded
  // lies in what is left.
  if (LeastCodedBytes(*cinfo) > d->source.Left()) return false;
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
  const uint32_t width = cinfo->output_width;
  if (!image->Allocate(static_cast<int32_t>(width), static_cast<int32_t>(cinfo->output_height))) {
    return false;
  }
  if (direct) {
    while (cinfo->output_scanline < cinfo->output_height) {
      JSAMPROW row = image->Row(static_cast<int32_t>(cinfo->output_scanline));
      if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(cinfo);
    image->hasOwnAlpha = false;
    return true;
  }
  d->row = new (std::nothrow) uint8_t[static_cast<size_t>(width) * components];
  if (!d->row) return false;
  const bool inverted = cinfo->saw_Adobe_marker;
  JSAMPROW rows[1] = {d->row};
  while (cinfo->output_scanline < cinfo->output_height) {
    const int32_t y = static_cast<int32_t>(cinfo->output_scanline);
    if (jpeg_read_scanlines(cinfo, rows, 1) != 1) return false;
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
  volatile bool ok = false;
  if (setjmp(d->err.landing) == 0) ok = ReadPicture(d, data, size, image);
  if (!ok) image->Release();
  delete d;
  return ok;
}

}  // namespace qbx
