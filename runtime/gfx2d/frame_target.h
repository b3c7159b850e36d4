// The enlarged frame: while the window is larger than the program's frame,
// everything drawn for the window goes into a framebuffer of the frame's
// own size (so every pixel read, grab and screenshot sees the frame exactly
// as at its own size), and each presentation copies it into the window's
// back buffer by a whole factor, nearest neighbour, centred, black around
// it. At the frame's own size (the usual case) drawing goes straight to the
// back buffer as it always did. Without framebuffer blits, or on a
// multisampled window, the window keeps the frame's size.
#pragma once

#include "gfx2d/frame_scale.h"

namespace qbx {

class OpenGLDizevide;

// Whether this context can show an enlarged frame; the reason it cannot is
// logged once. Asked first while the window's own buffer is bound.
bool FrameScalingAvailable();

// The window now has this size in pixels: the layout follows at once (the
// pointer maps through it); the framebuffer follows at the next
// PrepareFrameTarget. Without scaling the layout stays the identity.
void NoteWindowSize(const OpenGLDizevide& r, int window_w, int window_h);

// Between two frames: makes, remakes (new frame size) or keeps the frame's
// framebuffer and binds it. True when drawing moved to a new buffer, which
// then has to be started afresh. Once made the framebuffer stays in use,
// also at factor 1.
bool PrepareFrameTarget(const OpenGLDizevide& r);
bool FrameTargetOn();

// Copies the finished frame into the window's back buffer at the layout,
// leaving the frame's framebuffer bound again.
void PresentFrameTarget();

// Deletes the framebuffer and goes back to drawing into the window.
void ReleaseFrameTarget();

}  // namespace qbx
