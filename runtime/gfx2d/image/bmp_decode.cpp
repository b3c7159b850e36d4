// BMP reader: Windows and OS/2 bitmaps with 12- and 40-byte info headers,
// uncompressed rows of 1, 4, 8, 16 (5-5-5), 24 and 32 bits, bottom-up or
// top-down. Compressed files (RLE, bit fields) are refused rather than read
// as plain rows, paletted files must carry their palette, and every index
// must name an entry that exists: a picture drawn from bytes that are not
// pixels is worse than no picture.
#include <cstring>

#include "gfx2d/image/image_decode.h"

namespace qbx {
namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct Palette {
  const uint8_t* entries = nullptr;  // blue, green, red[, unused]
  uint32_t count = 0;
  uint32_t stride = 4;
};

void PutPixel(uint8_t* out, uint8_t r, uint8_t g, uint8_t b, int32_t key) {
  if (key != kNoColourKey && (r | (g << 8) | (b << 16)) == key) {
    std::memset(out, 0, 4);
    return;
  }
  out[0] = r;
  out[1] = g;
  out[2] = b;
  out[3] = 255;
}

// Converts one file row; false when an index names no palette entry.
bool ConvertRow(const uint8_t* src, int32_t width, int bits, const Palette& pal, int32_t key,
                uint8_t* out) {
  for (int32_t x = 0; x < width; ++x, out += 4) {
    switch (bits) {
      case 1:
      case 4:
      case 8: {
        uint32_t index;
        if (bits == 1) {
          index = (src[x >> 3] >> (7 - (x & 7))) & 1;
        } else if (bits == 4) {
          index = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
        } else {
          index = src[x];
        }
        if (index >= pal.count) return false;
        const uint8_t* e = pal.entries + index * pal.stride;
        PutPixel(out, e[2], e[1], e[0], key);
        break;
      }
      case 16: {
        const uint16_t v = U16(src + x * 2);
        PutPixel(out, static_cast<uint8_t>(((v >> 10) & 31) * 255 / 31),
                 static_cast<uint8_t>(((v >> 5) & 31) * 255 / 31),
                 static_cast<uint8_t>((v & 31) * 255 / 31), key);
        break;
      }
      case 24:
      case 32: {
        const uint8_t* p = src + static_cast<size_t>(x) * (bits / 8);
        PutPixel(out, p[2], p[1], p[0], key);
        break;
      }
    }
  }
  return true;
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, int32_t key, ImageBuffer* image) {
  if (size < 18 || data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t off_bits = U32(data + 10);
  const uint32_t header_size = U32(data + 14);
  int64_t width, height;
  uint32_t planes, bits, compression = 0;
  if (header_size == 12) {
    if (size < 26) return false;
    width = static_cast<int16_t>(U16(data + 18));
    height = static_cast<int16_t>(U16(data + 20));
    planes = U16(data + 22);
    bits = U16(data + 24);
  } else if (header_size == 40) {
    if (size < 54) return false;
    width = static_cast<int32_t>(U32(data + 18));
    height = static_cast<int32_t>(U32(data + 22));
    planes = U16(data + 26);
    bits = U16(data + 28);
    compression = U32(data + 30);
  } else {
    return false;
  }
  if (planes != 1 || compression != 0) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  const bool top_down = height < 0;
  if (top_down) height = -height;
  if (!ImageSizeAllowed(width, height)) return false;

  const size_t header_end = 14 + header_size;
  if (off_bits < header_end || off_bits > size) return false;

  // The palette sits between the info header and the pixel data.
  Palette pal;
  if (off_bits - 14 >= 41) {
    if (header_size == 12) {
      if (bits <= 8) {
        pal.entries = data + header_end;
        pal.stride = 3;
        pal.count = 1u << bits;
        if (header_end + pal.count * 3 > size) return false;
      }
    } else {
      pal.entries = data + header_end;
      pal.stride = 4;
      pal.count = (off_bits - 54) / 4;
    }
  }
  if (bits <= 8 && pal.count == 0) return false;

  const uint64_t row_length = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  if (row_length * static_cast<uint64_t>(height) > size - off_bits) return false;

  if (!image->Allocate(static_cast<int32_t>(width), static_cast<int32_t>(height))) return false;
  const uint8_t* rows = data + off_bits;
  for (int32_t y = 0; y < image->height; ++y) {
    // File rows run bottom-up unless the height was negative.
    const int64_t file_row = top_down ? y : image->height - 1 - y;
    if (!ConvertRow(rows + file_row * row_length, image->width, static_cast<int>(bits), pal, key,
                    image->Row(y))) {
      image->Release();
      return false;
    }
  }
  image->hasOwnAlpha = false;
  return true;
}

}  // namespace qbx
