// The enlarged frame (see frame_target.h).
#include "gfx2d/frame_target.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "frame/error_log.h"
#include "gfx2d/framebuffer.h"
#include "gfx2d/renderer.h"

namespace qbx {
namespace {

int g_available = -1;  // -1 not asked yet
bool g_failed = false;  // making the framebuffer failed once: not tried again
GLuint g_framebuffer = 0;
GLuint g_colour = 0, g_depth = 0;
// Size of the made buffers; 0 x 0 while none exist, so the size check never matches a deleted
// buffer.
int g_w = 0, g_h = 0;
// Chosen once by FrameScalingAvailable from the alpha bits of the buffer bound at that time.
GLenum g_colour_format = GL_RGBA8;

void DeleteBuffers() {
  const FramebufferCalls* fb = Framebuffers();
  if (!fb) return;
  if (g_framebuffer) fb->DeleteFramebuffers(1, &g_framebuffer);
  if (g_colour) fb->DeleteRenderbuffers(1, &g_colour);
  if (g_depth) fb->DeleteRenderbuffers(1, &g_depth);
  g_framebuffer = g_colour = g_depth = 0;
  g_w = g_h = 0;
}

// Colour as the window has it (alpha or not, so grabs see the same alpha),
// depth 24 and stencil 8 as the window has them, else depth alone.
bool MakeBuffers(int w, int h) {
  const FramebufferCalls* fb = Framebuffers();
  fb->GenRenderbuffers(1, &g_colour);
  fb->BindRenderbuffer(GL_RENDERBUFFER, g_colour);
  fb->RenderbufferStorage(GL_RENDERBUFFER, g_colour_format, w, h);
  fb->GenRenderbuffers(1, &g_depth);
  fb->BindRenderbuffer(GL_RENDERBUFFER, g_depth);
  // Pending errors are drained so that the check below sees only the depth-stencil request.
  while (glGetError() != GL_NO_ERROR) {
  }
  fb->RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
  // If the packed format is refused, 24-bit depth alone is used; when packed, the one renderbuffer
  // is attached as both depth and stencil.
  const bool stencil = glGetError() == GL_NO_ERROR;
  if (!stencil) fb->RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  fb->BindRenderbuffer(GL_RENDERBUFFER, 0);
  fb->GenFramebuffers(1, &g_framebuffer);
  fb->BindFramebuffer(GL_FRAMEBUFFER, g_framebuffer);
  fb->FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g_colour);
  fb->FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g_depth);
  if (stencil) {
    fb->FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g_depth);
  }
  // An incomplete result leaves nothing behind: the window's buffer is bound again and every name
  // is deleted. On success the new framebuffer stays bound.
  if (fb->CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    fb->BindFramebuffer(GL_FRAMEBUFFER, 0);
    DeleteBuffers();
    return false;
  }
  g_w = w;
  g_h = h;
  return true;
}

}  // namespace

// Decided once and cached; the sample and alpha queries describe whatever is bound at the first
// call.
bool FrameScalingAvailable() {
  if (g_available >= 0) return g_available == 1;
  g_available = 0;
  const FramebufferCalls* fb = Framebuffers();
  GLint samples = 0, alpha = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  glGetIntegerv(GL_ALPHA_BITS, &alpha);
  if (!fb) {
    LogLine("no framebuffer objects: frame scaling off, the window keeps the frame's size\n");
  } else if (!fb->BlitFramebuffer) {
    LogLine("no framebuffer blits: frame scaling off, the window keeps the frame's size\n");
  } else if (samples > 0) {
    LogLine("multisampled window: frame scaling off, the window keeps the frame's size\n");
  } else {
    g_colour_format = alpha > 0 ? GL_RGBA8 : GL_RGB8;
    g_available = 1;
  }
  return g_available == 1;
}

void NoteWindowSize(const OpenGLDizevide& r, int window_w, int window_h) {
  // Without scaling, or for a zero size, the layout is the identity at the frame's size, so
  // pointer mapping changes nothing.
  if (!FrameScalingAvailable() || window_w <= 0 || window_h <= 0) {
    FrameLayout identity;
    identity.window_w = r.width;
    identity.window_h = r.height;
    SetCurrentLayout(identity);
    return;
  }
  SetCurrentLayout(LayoutFor(r.width, r.height, window_w, window_h));
}

bool PrepareFrameTarget(const OpenGLDizevide& r) {
  const FrameLayout& l = CurrentLayout();
  // No size noted yet (the window's first presentation): its own size.
  const bool larger = l.window_w > 0 && (l.window_w != r.width || l.window_h != r.height);
  // Nothing to do after an earlier failure, or while no framebuffer exists and the window matches
  // the frame. An existing framebuffer is kept even after the window shrinks back.
  if (g_failed || !(g_framebuffer || larger) || !FrameScalingAvailable()) return false;
  // Same size as the frame: the existing framebuffer stays, bound again by the last
  // PresentFrameTarget.
  if (g_framebuffer && g_w == r.width && g_h == r.height) return false;
  const FramebufferCalls* fb = Framebuffers();
  // The window's buffer is bound first so that no deleted name stays bound.
  fb->BindFramebuffer(GL_FRAMEBUFFER, 0);
  DeleteBuffers();
  // On failure scaling stays off for good and the layout returns to the identity; true is still
  // returned because drawing now goes to the window's buffer.
  if (!MakeBuffers(r.width, r.height)) {
    g_failed = true;
    LogLine("frame framebuffer incomplete: frame scaling off\n");
    NoteWindowSize(r, 0, 0);
  }
  return true;
}

bool FrameTargetOn() { return g_framebuffer != 0; }

void PresentFrameTarget() {
  const FramebufferCalls* fb = Framebuffers();
  if (!g_framebuffer || !fb) return;
  const FrameLayout& l = CurrentLayout();
  // Window 1920 x 1080 with a 640 x 480 frame at scale 2 gives w 1280, h 960, x0 320 and y0 = 1080
  // - 60 - 960 = 60.
  const int w = g_w * l.scale, h = g_h * l.scale;
  // GL counts rows from the bottom of the window.
  const int x0 = l.x, y0 = l.window_h - l.y - h;
  fb->BindFramebuffer(GL_READ_FRAMEBUFFER, g_framebuffer);
  fb->BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Scissor and colour-mask state are saved so the clear and the blit ignore the program's
  // settings, then restored.
  glPushAttrib(GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  // The black clear is needed only where the scaled frame leaves part of the window uncovered.
  if (x0 > 0 || y0 > 0 || x0 + w < l.window_w || y0 + h < l.window_h) {
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  fb->BlitFramebuffer(0, 0, g_w, g_h, x0, y0, x0 + w, y0 + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glPopAttrib();
  fb->BindFramebuffer(GL_FRAMEBUFFER, g_framebuffer);
}

void ReleaseFrameTarget() {
  if (!g_framebuffer) return;
  if (const FramebufferCalls* fb = Framebuffers()) fb->BindFramebuffer(GL_FRAMEBUFFER, 0);
  DeleteBuffers();
}

}  // namespace qbx
