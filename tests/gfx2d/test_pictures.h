// Hand-made pictures for the picture tests: BMP files of any depth and
// header form, written byte by byte so that each field is under the test's
// control, and pictures saved to files for the loaders.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qbx::test {

struct BmpSpec {
  int header = 40;           // 12 or 40
  int bits = 24;
  int width = 2;
  int height = 2;            // negative: top-down
  std::vector<uint8_t> palette;  // entries as stored (3 or 4 bytes each)
  std::vector<std::vector<uint8_t>> rows;  // file order, unpadded
  uint32_t compression = 0;
};

inline void Put16(std::vector<uint8_t>& b, uint32_t v) { b.push_back(v & 255); b.push_back((v >> 8) & 255); }
inline void Put32(std::vector<uint8_t>& b, uint32_t v) { Put16(b, v & 0xFFFF); Put16(b, v >> 16); }

inline std::vector<uint8_t> MakeBmp(const BmpSpec& s) {
  std::vector<uint8_t> b = {'B', 'M'};
  const uint32_t off = 14 + s.header + static_cast<uint32_t>(s.palette.size());
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, off);
  Put32(b, s.header);
  if (s.header == 12) {
    Put16(b, s.width); Put16(b, s.height); Put16(b, 1); Put16(b, s.bits);
  } else {
    Put32(b, s.width); Put32(b, s.height); Put16(b, 1); Put16(b, s.bits);
    Put32(b, s.compression); Put32(b, 0); Put32(b, 0); Put32(b, 0); Put32(b, 0); Put32(b, 0);
  }
  b.insert(b.end(), s.palette.begin(), s.palette.end());
  const size_t row_len = ((size_t(s.width) * s.bits + 31) / 32) * 4;
  for (auto row : s.rows) {
    row.resize(row_len, 0xEE);  // padding bytes must never show
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// A 24-bit BMP of the colours given top row first (0xBBGGRR... as
// R + G * 256 + B * 65536), bottom-up as usual.
inline std::vector<uint8_t> MakeBmp24(const std::vector<std::vector<int32_t>>& top_first) {
  BmpSpec s;
  s.width = static_cast<int>(top_first[0].size());
  s.height = static_cast<int>(top_first.size());
  for (auto it = top_first.rbegin(); it != top_first.rend(); ++it) {
    std::vector<uint8_t> row;
    for (int32_t c : *it) row.insert(row.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    s.rows.push_back(row);
  }
  return MakeBmp(s);
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace qbx::test
