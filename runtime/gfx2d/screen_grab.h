// Grabbing the screen into a background image: the text prompt freezes the
// picture behind it this way, and a program can make its current screen the
// picture drawn behind every frame.
#pragma once

namespace qbx {

// Copies the whole back buffer into background image n (0..7) in tiles of
// T = 128 doubled while below the larger screen side and the largest
// texture. Image 0 is then drawn behind every frame.
void GrabBackground(int n = 0);

}  // namespace qbx
