// Framebuffer objects for the offscreen screens, for reading textures back
// and for the enlarged frame (frame_target.h): the entry points (core GL 3.0 names when the context offers them,
// else the GL_EXT_framebuffer_object names, both through the platform's GL
// loader), the per-screen record the renderer keeps, and creating, binding,
// ending and releasing a framebuffer on a texture. QBX_NO_FRAMEBUFFERS=1 in
// the environment turns the support off, so the copy fallback of the
// offscreen screens can be exercised on any machine.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

namespace qbx {

inline constexpr int kOffscreenScreens = 32;

struct OffscreenScreen {
  uint32_t framebuffer = 0;    // 0: none, the screen uses the copy fallback
  uint32_t depth_buffer = 0;   // depth renderbuffer
  int32_t saved_binding = -1;  // binding to restore; -1 while not bound
  int32_t tex_width = 0;
  int32_t tex_height = 0;
  int32_t slot = -1;           // the sprite slot drawn into; -1 before CreateScreen
};

struct FramebufferCalls {
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
  PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC GetFramebufferAttachmentParameteriv = nullptr;
  // Not needed by the screens; null where the driver cannot blit between
  // framebuffers (then the window shows the frame at its own size).
  PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
};

// The entry points for the current context, loaded on first use; null when
// framebuffers cannot be used (then "can't use framebuffer object" is in
// the error log).
const FramebufferCalls* Framebuffers();

// Builds a framebuffer with the texture as colour attachment 0 and, when
// asked, a depth renderbuffer (24 bits, else 32, else 16). Whatever the
// record held before is released first. False (record without framebuffer,
// reason in the error log) when the sizes are not positive, framebuffers
// are unavailable or the result is incomplete.
bool CreateFramebuffer(OffscreenScreen* screen, int32_t tex_width, int32_t tex_height,
                       GLuint texture, bool depth);
// Makes the record's framebuffer the drawing and reading target, keeping
// the binding it replaces. Refused (and logged) while already bound.
bool BindScreenFramebuffer(OffscreenScreen* screen);
// Restores the binding kept by BindScreenFramebuffer; nothing when unbound.
void EndScreenFramebuffer(OffscreenScreen* screen);
// Ends and deletes the framebuffer and renderbuffer.
void ReleaseFramebuffer(OffscreenScreen* screen);

}  // namespace qbx
