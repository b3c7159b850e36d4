// Shared state between the SDL backend's files; not part of the platform
// interface.
#pragma once

#include <SDL.h>

namespace qbx::platform::sdl {

// The program's window, or null.
SDL_Window* Window();

// Device bookkeeping done while events are taken from the queue.
void NoteInputEvent(const SDL_Event& event);

// Starts recording key and button presses as SDL receives them (once the
// event system is up).
void WatchPresses();

}  // namespace qbx::platform::sdl
