// Texture preparation on the CPU (see texture_prep.h).
#include "gfx2d/image/texture_prep.h"

#include <cmath>
#include <cstring>

namespace qbx {

int32_t PaddedTextureSize(int32_t n) {
  int32_t size = 16;
  while (size < n) size *= 2;
  return size;
}

void FillTransparentEdges(ImageBuffer* image) {
  const int32_t w = image->width, h = image->height;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = image->Row(y) + x * 4;
      if (p[3] != 0) continue;
      int sum[3] = {0, 0, 0};
      int counted = 0;
      for (int32_t ny = y - 1; ny <= y + 1; ++ny) {
        for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
          if ((nx == x && ny == y) || nx < 1 || nx > w - 2 || ny < 1 || ny > h - 2) continue;
          const uint8_t* q = image->Row(ny) + nx * 4;
          if (q[3] == 0) continue;
          sum[0] += q[0];
          sum[1] += q[1];
          sum[2] += q[2];
          ++counted;
        }
      }
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(counted ? sum[c] / counted : 0);
    }
  }
}

void CopyRectUpsideDown(const ImageBuffer& image, int32_t x, int32_t y, int32_t w, int32_t h,
                        int32_t pw, uint8_t* out) {
  for (int32_t j = 0; j < h; ++j) {
    const int32_t sy = y + j;
    if (sy < 0 || sy >= image.height) continue;
    // Clip the row to the image.
    int32_t i0 = x < 0 ? -x : 0;
    int32_t i1 = w;
    if (x + i1 > image.width) i1 = image.width - x;
    if (i1 <= i0) continue;
    std::memcpy(out + (static_cast<size_t>(h - 1 - j) * pw + i0) * 4,
                image.Row(sy) + static_cast<size_t>(x + i0) * 4,
                static_cast<size_t>(i1 - i0) * 4);
  }
}

void MakeNormalMap(const uint8_t* in, int32_t w, int32_t h, uint8_t* out) {
  auto height_at = [&](int32_t x, int32_t y) {
    x = (x + w) % w;
    y = (y + h) % h;
    return in[(static_cast<size_t>(y) * w + x) * 4 + 2] / 255.0f;
  };
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const float a = height_at(x - 1, y + 1), b = height_at(x, y + 1), c = height_at(x + 1, y + 1);
      const float d = height_at(x - 1, y - 1), e = height_at(x, y - 1), f = height_at(x + 1, y - 1);
      const float g = height_at(x - 1, y), hh = height_at(x + 1, y);
      const float nx = -((c + 2 * hh + f) - (a + 2 * g + d));
      const float ny = -((d + 2 * e + f) - (a + 2 * b + c));
      const float n = 1.0f / std::sqrt(nx * nx + ny * ny + 1.0f);
      uint8_t* o = out + (static_cast<size_t>(y) * w + x) * 4;
      o[0] = static_cast<uint8_t>((nx * n + 1) * 0.5f * 255);
      o[1] = static_cast<uint8_t>((ny * n + 1) * 0.5f * 255);
      o[2] = static_cast<uint8_t>((n + 1) * 0.5f * 255);
      o[3] = in[(static_cast<size_t>(y) * w + x) * 4 + 3];
    }
  }
}

int32_t SquareForMipmaps(uint8_t* buffer, int32_t w, int32_t h) {
  while (w > h) {
    // Halve the width: texel (x, y) of the new row from (2x, y) and (2x + 1, y).
    const int32_t nw = w / 2;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < nw; ++x) {
        const uint8_t* s = buffer + (static_cast<size_t>(y) * w + 2 * x) * 4;
        uint8_t* o = buffer + (static_cast<size_t>(y) * nw + x) * 4;
        for (int c = 0; c < 4; ++c) o[c] = static_cast<uint8_t>((s[c] + s[c + 4]) / 2);
      }
    }
    w = nw;
  }
  while (h > w) {
    // Halve the height: row y from rows 2y and 2y + 1.
    const int32_t nh = h / 2;
    for (int32_t y = 0; y < nh; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* s0 = buffer + (static_cast<size_t>(2 * y) * w + x) * 4;
        const uint8_t* s1 = s0 + static_cast<size_t>(w) * 4;
        uint8_t* o = buffer + (static_cast<size_t>(y) * w + x) * 4;
        for (int c = 0; c < 4; ++c) o[c] = static_cast<uint8_t>((s0[c] + s1[c]) / 2);
      }
    }
    h = nh;
  }
  return w;
}

// The level's own filter: texel a = S(2x, 2y) weighs 4, its right
// neighbour and the texel two rows below that 2 each, the texel two rows
// below a 1; the last column and row fall back to fewer terms. Writing
// texel (x, y) in place never overwrites a texel a later one still reads,
// because every read lies at or beyond row 2y of the larger level.
void NextMipLevel(uint8_t* buffer, int32_t size) {
  const int32_t half = size / 2;
  const size_t stride = static_cast<size_t>(size) * 4;
  for (int32_t y = 0; y < half; ++y) {
    for (int32_t x = 0; x < half; ++x) {
      const uint8_t* a = buffer + static_cast<size_t>(2 * y) * stride + 2 * x * 4;
      uint8_t v[4];
      for (int c = 0; c < 4; ++c) {
        const bool last_x = x == half - 1, last_y = y == half - 1;
        if (!last_x && !last_y) {
          v[c] = static_cast<uint8_t>((4 * a[c] + 2 * a[c + 4] + 2 * a[2 * stride + 4 + c] +
                                       a[2 * stride + c]) / 9);
        } else if (!last_x) {
          v[c] = static_cast<uint8_t>((2 * a[c] + a[c + 4]) / 3);
        } else if (!last_y) {
          v[c] = static_cast<uint8_t>((2 * a[c] + a[2 * stride + c]) / 3);
        } else {
          v[c] = a[c];
        }
      }
      std::memcpy(buffer + (static_cast<size_t>(y) * half + x) * 4, v, 4);
    }
  }
}

}  // namespace qbx
