// The program's one window and its GL context: creation, windowed and
// full-screen modes, hiding, re-binding after a re-creation, and the window
// procedure that answers focus changes, resizing and the close request.
// The window shows the program's frame enlarged by a whole factor where it
// can (gfx2d/frame_target.h); its size is the frame's times that factor.
#pragma once

#include "gfx2d/renderer.h"
#include "platform/platform.h"

namespace qbx {

int CreateGLWindow(OpenGLDizevide* r, int width, int height, int colour_depth, int frame_rate,
                   int multisample_count);
int WindowedMode(OpenGLDizevide* r);
int FullScreenMode(OpenGLDizevide* r);
int SetScreenMode(OpenGLDizevide* r, int width, int height, int colour_depth, int full_screen);
int HideWindow(OpenGLDizevide* r);
void DestroyGLWindow(OpenGLDizevide* r);

// Application commands.
int IsFullScreen();
void SetScreen(int width, int height, int full_screen);
void RebindWindow();

// The caption kept for the pause caption.
void SetStoredCaption(const char* caption);
const char* StoredCaption();

// The window procedure: handles one event from the message pump.
void HandleWindowEvent(const platform::Event& event);

// Text of the software-renderer warning: "opengldriver.txt" in the working
// folder when present and not empty, else the built-in text; wrapped at
// blanks into lines of at most 60 characters so the box fits the screen.
std::string SoftwareRendererWarningText();
// True when the GL renderer name is one of a software rasterizer.
bool IsSoftwareRenderer(const char* renderer_name);

}  // namespace qbx
