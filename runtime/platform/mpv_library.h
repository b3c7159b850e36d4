// libmpv, loaded when the first video opens rather than when the program
// starts: the player brings some two hundred shared libraries with it, and
// loading and relocating those at every start would cost every program a
// large part of its start-up time, videos or not. The pointers carry the
// names and types of libmpv's own functions, so the player code reads as if
// it called them directly.
#pragma once

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <string>

namespace qbx::platform {

#define QBX_MPV_FUNCTIONS(X)                                                                              \
  X(mpv_command) X(mpv_create) X(mpv_error_string) X(mpv_free) X(mpv_get_property)                        \
  X(mpv_get_property_string) X(mpv_initialize) X(mpv_render_context_create) X(mpv_render_context_free)    \
  X(mpv_render_context_render) X(mpv_render_context_report_swap) X(mpv_render_context_update)             \
  X(mpv_set_option_string) X(mpv_set_property) X(mpv_terminate_destroy) X(mpv_wait_event)

#define QBX_MPV_POINTER(name) inline decltype(&::name) name = nullptr;
QBX_MPV_FUNCTIONS(QBX_MPV_POINTER)
#undef QBX_MPV_POINTER

// Loads libmpv and fills the pointers above, once; later calls answer the
// first one's result. False, with the reason, when the library or one of
// its functions is missing.
bool LoadMpv(std::string* reason);

}  // namespace qbx::platform
