// ISAAC generator (see isaac.h), written from the published algorithm.
#include "core/isaac.h"

#include <algorithm>

namespace qbx {
namespace {

constexpr uint32_t kGoldenRatio = 0x9E3779B9u;

// The initialisation's mixing step over eight words, shifts 11, 2, 8, 16,
// 10, 4, 8, 9.
void Mix(uint32_t (&m)[8]) {
  constexpr int kShifts[8] = {11, 2, 8, 16, 10, 4, 8, 9};
  for (int i = 0; i < 8; ++i) {
    const uint32_t next = m[(i + 1) % 8];
    m[i] ^= (i % 2 == 0) ? next << kShifts[i] : next >> kShifts[i];
    m[(i + 3) % 8] += m[i];
    m[(i + 1) % 8] += m[(i + 2) % 8];
  }
}

// One pass of the initialisation: adds eight source words at a time, mixes
// and stores the eight into memory.
void InitPass(uint32_t (&m)[8], const uint32_t* source, uint32_t* memory) {
  for (size_t i = 0; i < Isaac::kWords; i += 8) {
    for (size_t k = 0; k < 8; ++k) m[k] += source[i + k];
    Mix(m);
    std::copy(m, m + 8, memory + i);
  }
}

}  // namespace

void Isaac::Seed(const uint32_t* words, size_t count) {
  *this = Isaac();
  std::copy(words, words + std::min(count, kWords), results_);
  uint32_t m[8];
  std::fill(m, m + 8, kGoldenRatio);
  for (int i = 0; i < 4; ++i) Mix(m);
  InitPass(m, results_, memory_);
  InitPass(m, memory_, memory_);
  Round();
}

void Isaac::Round() {
  b_ += ++c_;
  for (size_t i = 0; i < kWords; ++i) {
    const uint32_t x = memory_[i];
    switch (i % 4) {
      case 0: a_ ^= a_ << 13; break;
      case 1: a_ ^= a_ >> 6; break;
      case 2: a_ ^= a_ << 2; break;
      default: a_ ^= a_ >> 16; break;
    }
    a_ += memory_[(i + 128) % kWords];
    const uint32_t y = memory_[(x >> 2) % kWords] + a_ + b_;
    memory_[i] = y;
    b_ = memory_[(y >> 10) % kWords] + x;
    results_[i] = b_;
  }
}

}  // namespace qbx
