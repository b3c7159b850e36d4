// Pixel-exact collision tests between sprites and between animation
// frames. A pixel is solid when its alpha is not 0; each slot's alpha mask
// is read back from its texture the first time a test needs it and kept
// until the slot is freed or reloaded. Boxes that only touch do not collide.
#pragma once

#include <cstdint>

namespace qbx {

int32_t SpriteCollision(int32_t slot_a, int32_t xa, int32_t ya, int32_t slot_b, int32_t xb,
                        int32_t yb);
int32_t AnimCollision(int32_t slot_a, int32_t frame_a, int32_t xa, int32_t ya, int32_t slot_b,
                      int32_t frame_b, int32_t xb, int32_t yb);

}  // namespace qbx
