// Process-wide random numbers (see random.h).
#include "core/random.h"

#include "core/isaac.h"

namespace qbx {
namespace {

Isaac& Generator() {
  // The first use seeds the generator with one zero word.
  static Isaac generator = [] {
    Isaac seeded;
    const uint32_t zero = 0;
    seeded.Seed(&zero, 1);
    return seeded;
  }();
  return generator;
}

}  // namespace

void SeedRandom(int32_t seed) {
  const auto word = static_cast<uint32_t>(seed);
  Generator().Seed(&word, 1);
}

int32_t Random(int32_t n) {
  if (n <= 0) return 0;
  Isaac& generator = Generator();
  generator.Round();
  // n + 1 is taken as unsigned, so INT32_MAX + 1 cannot overflow. Random(6) takes the word modulo
  // 7, which gives 0 to 6.
  return static_cast<int32_t>(generator.Result(0) % (static_cast<uint32_t>(n) + 1));
}

}  // namespace qbx
