// Screen commands for programs: the colour that clears each frame, the
// viewport that 2D drawing is clipped and mapped to, and the reset to the
// default 2D state (opaque, filtered, alpha test on). They act on the
// process-wide renderer (renderer.h), which games never touch directly, so
// this header carries none of its GL types.
#pragma once

namespace qbx {

// Colour red + green * 256 + blue * 65536 that clears every frame from now
// on (and the screen at once); -1 turns clearing off. It also drops the
// background picture of LoadBackground.
void ClearScreen(int colour);
// Drawing goes to the w x h rectangle at (x, y) of the logical screen, with
// (x, y) as its origin; w or h of 0 or less means the whole target.
void SetViewport(int x, int y, int w, int h);
// Back to the state every frame starts from: the whole screen as viewport,
// opaque drawing, filtering and the alpha test on.
void Reset2DState();

}  // namespace qbx
