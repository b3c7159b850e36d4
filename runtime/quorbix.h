// Quorbix: every command a game can call, in one header.
//
//   #include <quorbix/quorbix.h>
//
// A game defines AppMain (frame/app_main.h); the runtime opens the window,
// calls it, and ends the program on Escape. The commands are plain functions
// in namespace qbx, one header per subsystem; a game may also include just
// the ones it uses, as <quorbix/sound/sound.h> and the like.
//
// This list is the runtime's public face: the install copies exactly these
// headers (under include/quorbix/) and no others, so a header listed here
// may only include headers that are listed here too.
#pragma once

// Values: text, numbers, arrays, the runtime status, math and random numbers.
#include "core/data_table.h"
#include "core/debug_out.h"
#include "core/math.h"
#include "core/number_chars.h"
#include "core/number_text.h"
#include "core/random.h"
#include "core/status.h"
#include "core/str_value.h"
#include "core/strings.h"
#include "core/value_array.h"

// The frame: AppMain, start-up with a program's own settings, the frame loop
// and clocks, the caption, the text prompt, video playback, file dialogs,
// quitting and the program's end.
#include "frame/app_main.h"
#include "frame/caption.h"
#include "frame/clock.h"
#include "frame/debug.h"
#include "frame/end_program.h"
#include "frame/file_request.h"
#include "frame/frame_loop.h"
#include "frame/named_calls.h"
#include "frame/prompt.h"
#include "frame/quit_request.h"
#include "frame/settings.h"
#include "frame/startup.h"
#include "frame/video.h"

// 2D drawing: sprites and their pictures, primitives, the screen, background
// pictures, bitmap fonts, offscreen screens, orientation and pixel transfer,
// and how the window enlarges the frame.
#include "gfx2d/background.h"
#include "gfx2d/collision.h"
#include "gfx2d/font.h"
#include "gfx2d/frame_scale.h"
#include "gfx2d/image/image_buffer.h"
#include "gfx2d/offscreen.h"
#include "gfx2d/orientation.h"
#include "gfx2d/pixel_transfer.h"
#include "gfx2d/primitives.h"
#include "gfx2d/screen.h"
#include "gfx2d/screen_grab.h"
#include "gfx2d/sprite_draw.h"
#include "gfx2d/sprite_slots.h"

// 3D: camera, lights, fog, the object transform, shadows and shaders.
#include "gfx3d/objects3d.h"
#include "gfx3d/scene3d.h"

// Input: keyboard (DIK key numbers), mouse, joysticks and typed characters.
#include "input/input.h"

// Files: channels, data packs and memory files, folders, key files and line
// files, safe saves, platform facts, other programs and shared libraries.
#include "files/directories.h"
#include "files/external_program.h"
#include "files/file_channels.h"
#include "files/key_file.h"
#include "files/key_text.h"
#include "files/library_entry.h"
#include "files/line_files.h"
#include "files/memory_file.h"
#include "files/pack.h"
#include "files/platform_info.h"
#include "files/safe_save.h"

// Sound effects.
#include "sound/sound.h"

// Networking: sockets and web requests.
#include "net/net.h"

// Path planning over a grid of costs.
#include "path/path.h"
