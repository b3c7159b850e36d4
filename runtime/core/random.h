// Random numbers for the application, drawn from one process-wide ISAAC
// generator. The frame seeds it once at start-up from its millisecond clock;
// until then it behaves as if seeded with 0.
//
// Depends on isaac.
#pragma once

#include <cstdint>

namespace qbx {

// Re-initialises the generator; the same seed gives the same draws.
void SeedRandom(int32_t seed);

// A whole number from 0 to n, both ends included; n <= 0 gives 0 without
// drawing. Each draw runs one generation round and takes its first word.
int32_t Random(int32_t n);

}  // namespace qbx
