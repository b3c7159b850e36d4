// The frame loop: ShowScreen ends each frame of the application. It is the
// only place where the program yields: it presents the frame, keeps the
// window responsive, holds the frame rate, sleeps while paused and ends the
// program on Escape or Alt+F4.
#pragma once

namespace qbx {

// The 2D renderer (gfx2d/renderer.h): only the runtime's own steps below
// take it, so programs that include this header never see its GL types.
class OpenGLDizevide;

using MessageCallback = void (*)();

void ShowScreen();
int PresentFrame(OpenGLDizevide* r, MessageCallback callback);
int PumpMessages(OpenGLDizevide* r, MessageCallback callback);
void PauseWait();
void SetPaused(int flag);
int Paused();
// Clears the paused flag without calling the pause callbacks.
void ClearPausedFlag();
void LimitFps(double rate);
void WaitKey();
void WaitMouse();

// Escape ends the program while this is 1 (Alt+F4 always does).
extern unsigned char QuitKeysEnabled;
// Set by the breakpoint command: the next ShowScreen brings the window back.
extern int ActivationRequest;

}  // namespace qbx
