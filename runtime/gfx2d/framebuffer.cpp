// Framebuffer objects (see framebuffer.h).
#include "gfx2d/framebuffer.h"

#include <cstdio>
#include <cstring>

#include "frame/error_log.h"
#include "platform/platform.h"

namespace qbx {
namespace {

// Entry points of the current context; null until LoadCalls, and null for anything it did not
// load.
FramebufferCalls g_calls;
// Set before loading, so a context without support is probed only once.
bool g_loaded = false;
bool g_supported = false;

// Loads either the core name or the extension name into fn, as use_core says.
template <typename Fn>
void Load(Fn& fn, const char* core, const char* ext, bool use_core) {
  platform::LoadGLProc(fn, use_core ? core : ext);
}

// GL 3.0 made the entry points core; before that only the extension names
// exist, and a context may offer either.
void LoadCalls() {
  g_loaded = true;
  g_calls = FramebufferCalls{};
  g_supported = false;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // std::atoi reads the leading major number, so "3.3 ..." gives 3; the ARB extension offers the
  // core names on older versions too.
  const bool core = (version && std::atoi(version) >= 3) ||
                    (ext && std::strstr(ext, "GL_ARB_framebuffer_object"));
  const bool has_ext = ext && std::strstr(ext, "GL_EXT_framebuffer_object");
  // With QBX_NO_FRAMEBUFFERS switched on nothing is loaded, so every pointer stays null and
  // support is off.
  if (!platform::SwitchedOn("QBX_NO_FRAMEBUFFERS") && (core || has_ext)) {
    Load(g_calls.GenFramebuffers, "glGenFramebuffers", "glGenFramebuffersEXT", core);
    Load(g_calls.BindFramebuffer, "glBindFramebuffer", "glBindFramebufferEXT", core);
    Load(g_calls.DeleteFramebuffers, "glDeleteFramebuffers", "glDeleteFramebuffersEXT", core);
    Load(g_calls.GenRenderbuffers, "glGenRenderbuffers", "glGenRenderbuffersEXT", core);
    Load(g_calls.BindRenderbuffer, "glBindRenderbuffer", "glBindRenderbufferEXT", core);
    Load(g_calls.DeleteRenderbuffers, "glDeleteRenderbuffers", "glDeleteRenderbuffersEXT", core);
    Load(g_calls.RenderbufferStorage, "glRenderbufferStorage", "glRenderbufferStorageEXT", core);
    Load(g_calls.CheckFramebufferStatus, "glCheckFramebufferStatus",
         "glCheckFramebufferStatusEXT", core);
    Load(g_calls.FramebufferTexture2D, "glFramebufferTexture2D", "glFramebufferTexture2DEXT", core);
    Load(g_calls.FramebufferRenderbuffer, "glFramebufferRenderbuffer",
         "glFramebufferRenderbufferEXT", core);
    Load(g_calls.GetFramebufferAttachmentParameteriv, "glGetFramebufferAttachmentParameteriv",
         "glGetFramebufferAttachmentParameterivEXT", core);
    // Blitting counts as present with the core or ARB names, otherwise only with
    // GL_EXT_framebuffer_blit; it is not part of the support check below.
    const bool blit = core || (ext && std::strstr(ext, "GL_EXT_framebuffer_blit"));
    if (blit) Load(g_calls.BlitFramebuffer, "glBlitFramebuffer", "glBlitFramebufferEXT", core);
  }
  const FramebufferCalls& c = g_calls;
  // Every entry point is needed; a driver that offers only some of them is
  // treated as offering none.
  g_supported = c.GenFramebuffers && c.BindFramebuffer && c.DeleteFramebuffers &&
                c.GenRenderbuffers && c.BindRenderbuffer && c.DeleteRenderbuffers &&
                c.RenderbufferStorage && c.CheckFramebufferStatus && c.FramebufferTexture2D &&
                c.FramebufferRenderbuffer && c.GetFramebufferAttachmentParameteriv;
  if (!g_supported) LogLine("can't use framebuffer object\n");
}

// Bounded to 16 reads so that a context which keeps reporting errors cannot hold the loop.
void ClearGLErrors() {
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

}  // namespace

const FramebufferCalls* Framebuffers() {
  if (!g_loaded) LoadCalls();
  return g_supported ? &g_calls : nullptr;
}

// Refused when framebuffers are unavailable, when the record has none, or when it is already bound
// (saved_binding not -1). The binding it replaces is stored for EndScreenFramebuffer.
bool BindScreenFramebuffer(OffscreenScreen* screen) {
  const FramebufferCalls* fb = Framebuffers();
  if (!fb || !screen->framebuffer) return false;
  if (screen->saved_binding != -1) {
    LogLine("Trying to rebind the same FBO again. Need to end first\n");
    return false;
  }
  GLint current = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &current);
  screen->saved_binding = current;
  fb->BindFramebuffer(GL_FRAMEBUFFER, screen->framebuffer);
  return true;
}

// Restores whatever was bound before, not necessarily the window's buffer, and marks the record
// unbound even when the calls are unavailable.
void EndScreenFramebuffer(OffscreenScreen* screen) {
  if (screen->saved_binding == -1) return;
  if (const FramebufferCalls* fb = Framebuffers()) {
    fb->BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screen->saved_binding));
  }
  screen->saved_binding = -1;
}

void ReleaseFramebuffer(OffscreenScreen* screen) {
  EndScreenFramebuffer(screen);
  // Reads g_supported directly rather than calling Framebuffers, so releasing never triggers the
  // first load; before that load the names are only zeroed.
  const FramebufferCalls* fb = g_supported ? &g_calls : nullptr;
  if (fb && screen->depth_buffer) fb->DeleteRenderbuffers(1, &screen->depth_buffer);
  if (fb && screen->framebuffer) fb->DeleteFramebuffers(1, &screen->framebuffer);
  screen->depth_buffer = 0;
  screen->framebuffer = 0;
}

bool CreateFramebuffer(OffscreenScreen* screen, int32_t tex_width, int32_t tex_height,
                       GLuint texture, bool depth) {
  // Any earlier framebuffer of the record goes first, so a failed create leaves the record empty.
  ReleaseFramebuffer(screen);
  if (tex_width < 1 || tex_height < 1) {
    char text[96];
    std::snprintf(text, sizeof text, "can't create FBO for neg dims %dx%d\n", tex_width,
                  tex_height);
    LogLine(text);
    return false;
  }
  const FramebufferCalls* fb = Framebuffers();
  if (!fb) return false;
  fb->GenFramebuffers(1, &screen->framebuffer);
  // Binds with the previous binding saved; EndScreenFramebuffer restores it on success.
  BindScreenFramebuffer(screen);
  if (depth) {
    fb->GenRenderbuffers(1, &screen->depth_buffer);
    fb->BindRenderbuffer(GL_RENDERBUFFER, screen->depth_buffer);
    // Old errors are cleared so that the check below sees only the 24-bit request.
    ClearGLErrors();
    fb->RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, tex_width, tex_height);
    // Only GL_INVALID_ENUM for 24 bits leads on to the 32-bit and then the 16-bit tries; the
    // completeness check below gives the final word.
    if (glGetError() == GL_INVALID_ENUM) {
      LogLine("depth 24 failed, try 32\n");
      fb->RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32, tex_width, tex_height);
      if (glGetError() != GL_NO_ERROR) {
        LogLine("depth 32 failed, try 16\n");
        fb->RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, tex_width, tex_height);
      }
    }
    fb->BindRenderbuffer(GL_RENDERBUFFER, 0);
    fb->FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                screen->depth_buffer);
  }
  fb->FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  const GLenum status = fb->CheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    char text[64];
    std::snprintf(text, sizeof text, "glBindRenderbufferExt failed %x\n", status);
    LogLine(text);
    // ReleaseFramebuffer also restores the saved binding and deletes both names.
    ReleaseFramebuffer(screen);
    return false;
  }
  EndScreenFramebuffer(screen);
  // Sizes are recorded only on success.
  screen->tex_width = tex_width;
  screen->tex_height = tex_height;
  return true;
}

}  // namespace qbx
