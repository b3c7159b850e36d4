// Offscreen screens: up to 32 sprites that a program can draw into as if
// they were the screen. With framebuffer objects (framebuffer.h) drawing
// goes straight into the sprite's texture; without them the screen is
// painted on the back buffer's top-left corner and grabbed into the sprite
// when it ends, the covered part of the back buffer kept in slot 65503 and
// put back (only the part of a screen that fits the window survives that
// path). An open screen ends before the buffers swap, so a frame always
// shows the window's own picture.
#pragma once

#include <cstdint>

namespace qbx {

// Sprite slot that holds the back buffer under a screen on the copy path.
inline constexpr int32_t kBackBufferSaveSlot = 65503;

// Makes the slot a w x h screen n (0..31): a transparent picture in a
// power-of-two texture, with a framebuffer and depth buffer when the GL
// offers them. Screen numbers outside 0..31 are ignored; a slot outside the
// program's range sets status 7; sizes below 1 or beyond the largest
// texture leave the slot free and the screen unusable.
void CreateScreen(int32_t n, int32_t slot, int32_t w, int32_t h);

// Draws into screen n from now on; a negative n returns to the window. A
// number of a screen that was never made (32 and above included) is kept as
// current, but drawing keeps going to the window.
void UseScreen(int32_t n);

// The current render target: -1 for the window.
int32_t CurrentScreen();

// Ends the current screen, if any (the frame loop does this before a swap).
void EndOpenScreen();

}  // namespace qbx
