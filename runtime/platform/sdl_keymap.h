// Mapping from SDL scancodes to DIK scan codes, the key numbers the runtime
// hands to programs (a PC keyboard's set-1 codes, extended keys + 128).
#pragma once

#include <SDL_scancode.h>

namespace qbx::platform {

// DIK code for an SDL scancode; 0 when the key has none.
int DikFromSdl(SDL_Scancode code);
// SDL scancode for a DIK code; SDL_SCANCODE_UNKNOWN when there is none.
SDL_Scancode SdlFromDik(int dik);

}  // namespace qbx::platform
