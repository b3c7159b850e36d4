// The table of unit normals behind the one-byte normal of object files.
#pragma once

#include <cstdint>

namespace qbx {

inline constexpr int kNormalCount = 162;

// Entry `index`, or (0, 0, 0) for 162 and above.
void NormalFromIndex(uint8_t index, float out[3]);
// The entry closest in direction to `normal` (normalised first unless it is
// nearly zero).
uint8_t NearestNormalIndex(const float normal[3]);

}  // namespace qbx
