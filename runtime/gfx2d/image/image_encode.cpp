// Picture writers (see image_encode.h). libpng and libjpeg report fatal
// errors by longjmp; each writer keeps what it owns in a record that the
// landing site releases, and the shared file step below turns any failure
// into "no file written".
#include "gfx2d/image/image_encode.h"

#include <png.h>

#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "files/memory_file.h"
#include "files/path_text.h"

namespace qbx {
namespace {

// Only the name's characters are lowered, so suffix must already be lowercase; length is the
// caller's strlen of name.
bool EndsWithNoCase(const char* name, size_t length, const char* suffix) {
  const size_t n = std::strlen(suffix);
  if (length < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(name[length - n + i])) != suffix[i]) return false;
  }
  return true;
}

// ---- PNG ----------------------------------------------------------------------

void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings are dropped; only errors reach PngError, which jumps back to the setjmp in WritePng.
void PngWarning(png_structp, png_const_charp) {}

// Owns everything WritePng creates, so its destructor frees it on every return, including the one
// after a longjmp.
struct PngWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::unique_ptr<png_bytep[]> rows;
  ~PngWrite() {
    // info may still be null when png_create_info_struct failed, hence the conditional.
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

bool WritePng(std::FILE* file, const ImageBuffer& image) {
  PngWrite w;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!w.png) return false;
  w.info = png_create_info_struct(w.png);
  // Row pointers aim into the image's own rows, so the pixels are not copied; the count is one
  // pointer per row.
  w.rows.reset(new (std::nothrow) png_bytep[image.height]);
  if (!w.info || !w.rows) return false;
  for (int32_t y = 0; y < image.height; ++y) {
    w.rows[y] = const_cast<png_bytep>(image.Row(y));
  }
  // Nothing below allocates outside the record, so a longjmp back here
  // loses nothing.
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_init_io(w.png, file);
  // Eight bits per channel RGBA matches ImageBuffer's layout byte for byte, so the rows can be
  // written as they are.
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Records white in a bKGD (background colour) chunk in the file.
  png_color_16 white{};
  white.red = white.green = white.blue = 255;
  png_set_bKGD(w.png, w.info, &white);
  png_write_info(w.png, w.info);
  png_write_image(w.png, w.rows.get());
  png_write_end(w.png, w.info);
  return true;
}

// ---- JPEG ---------------------------------------------------------------------

// The library's own error exit ends the process; ours lands back in the
// writer instead, so a failing save is only a failing save.
struct JpegError {
  // pub comes first, so cinfo->err, which points at pub, can be cast back to the whole record in
  // JpegErrorExit.
  jpeg_error_mgr pub;
  std::jmp_buf landing;
};

void JpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->landing, 1);
}
void JpegMessage(j_common_ptr) {}

// created is set only after jpeg_create_compress, so the destructor never destroys a compressor
// that was never initialised.
struct JpegWrite {
  jpeg_compress_struct cinfo{};
  JpegError err{};
  bool created = false;
  std::unique_ptr<uint8_t[]> row;
  ~JpegWrite() {
    if (created) jpeg_destroy_compress(&cinfo);
  }
};

// The body after setjmp; locals here are not used after a longjmp.
void CompressRows(JpegWrite* w, std::FILE* file, const ImageBuffer& image) {
  // The flag is set right after creation, so a longjmp from any later library call still leads to
  // jpeg_destroy_compress.
  jpeg_create_compress(&w->cinfo);
  w->created = true;
  jpeg_stdio_dest(&w->cinfo, file);
  w->cinfo.image_width = static_cast<JDIMENSION>(image.width);
  w->cinfo.image_height = static_cast<JDIMENSION>(image.height);
  // Three components: the alpha byte of each pixel is dropped.
  w->cinfo.input_components = 3;
  w->cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&w->cinfo);
  jpeg_set_quality(&w->cinfo, 80, TRUE);
  jpeg_start_compress(&w->cinfo, TRUE);
  uint8_t* row = w->row.get();
  // jpeg_write_scanlines advances next_scanline, which both ends the loop and picks the source
  // row.
  while (w->cinfo.next_scanline < w->cinfo.image_height) {
    const uint8_t* src = image.Row(static_cast<int32_t>(w->cinfo.next_scanline));
    for (int32_t x = 0; x < image.width; ++x) {
      row[x * 3 + 0] = src[x * 4 + 0];
      row[x * 3 + 1] = src[x * 4 + 1];
      row[x * 3 + 2] = src[x * 4 + 2];
    }
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&w->cinfo, rows, 1);
  }
  jpeg_finish_compress(&w->cinfo);
}

bool WriteJpeg(std::FILE* file, const ImageBuffer& image) {
  JpegWrite w;
  // Allocated before setjmp and owned by the record: one RGB row of width * 3 bytes, reused for
  // every scanline.
  w.row.reset(new (std::nothrow) uint8_t[static_cast<size_t>(image.width) * 3]);
  if (!w.row) return false;
  w.cinfo.err = jpeg_std_error(&w.err.pub);
  w.err.pub.error_exit = JpegErrorExit;
  w.err.pub.output_message = JpegMessage;
  // A nonzero return means JpegErrorExit jumped back; w's destructor then releases the compressor
  // and the row.
  if (setjmp(w.err.landing)) return false;
  CompressRows(&w, file, image);
  return true;
}

// ---- BMP ----------------------------------------------------------------------

void Put16(uint8_t* p, uint32_t v) {
  // Little-endian, as the BMP header fields require.
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}

bool WriteBmp(std::FILE* file, const ImageBuffer& image) {
  // An empty vector (invalid or oversized picture) counts as failure, as does a short fwrite.
  const std::vector<uint8_t> bytes = EncodeBmp(image);
  return !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// ---- the file step ------------------------------------------------------------

// A fresh file beside the target, opened exclusively so that two saves
// never share one.
std::FILE* OpenFreshFile(const std::string& target, std::string* temp_name) {
  // The counter persists across saves, giving names like target.part1, target.part2. "wbx" creates
  // exclusively and fails with EEXIST when the name is taken, so the next number is tried; any
  // other error stops at once. The search gives up after 100 attempts.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp_name = target + ".part" + std::to_string(++counter);
    if (std::FILE* f = std::fopen(temp_name->c_str(), "wbx")) return f;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

ImageFormat ImageFormatForName(const char* name) {
  const size_t length = std::strlen(name);
  // Examples: "a.PNG" gives PNG; ".png" is too short, fails the jpg test and gives BMP;
  // "photo.JPG" gives JPEG.
  if (length >= 5 && EndsWithNoCase(name, length, ".png")) return ImageFormat::kPng;
  if (EndsWithNoCase(name, length, "jpg")) return ImageFormat::kJpeg;
  return ImageFormat::kBmp;
}

std::vector<uint8_t> EncodeBmp(const ImageBuffer& image) {
  if (image.width <= 0 || image.height <= 0 || !image.pixels) return {};
  // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes, and (15 + 3) & ~3 =
  // 16.
  const size_t row_bytes = (static_cast<size_t>(image.width) * 3 + 3) & ~size_t{3};
  const size_t size = 54 + row_bytes * static_cast<size_t>(image.height);
  // The file size must fit the header's 32-bit size field.
  if (size > 0xFFFFFFFFu) return {};
  std::vector<uint8_t> out(size, 0);
  uint8_t* h = out.data();
  h[0] = 'B';
  h[1] = 'M';
  Put32(h + 2, static_cast<uint32_t>(size));
  // 54 = 14-byte file header + 40-byte info header; no palette follows.
  Put32(h + 10, 54);
  Put32(h + 14, 40);
  Put32(h + 18, static_cast<uint32_t>(image.width));
  // A positive height marks the rows as bottom-up, so row 0 of the file is the image's last row.
  Put32(h + 22, static_cast<uint32_t>(image.height));
  Put16(h + 26, 1);
  Put16(h + 28, 24);
  // Horizontal and vertical resolution fields, in pixels per metre.
  Put32(h + 38, 10000);
  Put32(h + 42, 10000);
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* src = image.Row(image.height - 1 - y);
    uint8_t* dst = out.data() + 54 + row_bytes * static_cast<size_t>(y);
    for (int32_t x = 0; x < image.width; ++x, src += 4, dst += 3) {
      // Only fully opaque pixels keep their colour, stored in the file's blue, green, red byte
      // order.
      if (src[3] == 255) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
      } else {
        dst[0] = kBmpHoleBlue;
        dst[1] = kBmpHoleGreen;
        dst[2] = kBmpHoleRed;
      }
    }
  }
  return out;
}

bool SaveImage(const char* name, const ImageBuffer& image) {
  if (!name || !*name || IsMemoryFileName(name)) return false;
  if (image.width <= 0 || image.height <= 0 || !image.pixels) return false;
  const std::string target = NativePath(name);
  std::string temp;
  // The temporary file sits in the same folder as the target, so the final rename does not cross
  // into another folder.
  std::FILE* file = OpenFreshFile(target, &temp);
  if (!file) return false;
  bool ok = false;
  // The format comes from the name as the caller gave it, not from the native path.
  switch (ImageFormatForName(name)) {
    case ImageFormat::kPng: ok = WritePng(file, image); break;
    case ImageFormat::kJpeg: ok = WriteJpeg(file, image); break;
    case ImageFormat::kBmp: ok = WriteBmp(file, image); break;
  }
  // A full disk may only show when the buffers are flushed.
  ok = ok && std::fflush(file) == 0 && !std::ferror(file);
  // fclose runs even after a failed write, so the handle is always released; its result then joins
  // ok.
  ok = std::fclose(file) == 0 && ok;
  // The target is renamed over only after the write, flush and close have all succeeded.
  ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
  // On any failure the partial file is removed and the target is left as it was.
  if (!ok) std::remove(temp.c_str());
  return ok;
}

}  // namespace qbx
