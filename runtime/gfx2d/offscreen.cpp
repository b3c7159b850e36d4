// Offscreen screens (see offscreen.h).
#include "gfx2d/offscreen.h"

#include <GL/gl.h>

#include "core/status.h"
#include "gfx2d/draw_queue.h"
#include "gfx2d/framebuffer.h"
#include "gfx2d/image/texture_prep.h"
#include "gfx2d/pixel_transfer.h"
#include "gfx2d/primitives.h"
#include "gfx2d/renderer.h"
#include "gfx2d/sprite_draw.h"
#include "gfx2d/sprite_slots.h"

namespace qbx {
namespace {

// Copy path: the orientation the window had when the screen began (screens
// are drawn upright) and whether the back buffer is saved in slot 65503.
int g_saved_orientation = 0;
bool g_copy_screen_open = false;

// The copy path paints pictures over the back buffer exactly as they are:
// no blending, full alpha, and (optionally) no alpha test. The program's
// settings come back afterwards.
class OpaquePaint {
 public:
  OpaquePaint(OpenGLDizevide* r, bool alpha_test_off)
      : r_(r), blending_(r->blending), additive_(r->additive), alpha_(r->current_alpha),
        reference_(r->alpha_reference) {
    r->blending = false;
    r->current_alpha = 1.0f;
    if (alpha_test_off) r->alpha_reference = 1.0f;
    r->ApplyDrawState();
  }
  ~OpaquePaint() {
    r_->blending = blending_;
    r_->additive = additive_;
    r_->current_alpha = alpha_;
    r_->alpha_reference = reference_;
    r_->ApplyDrawState();
  }

 private:
  OpenGLDizevide* r_;
  bool blending_, additive_;
  float alpha_, reference_;
};

// The screen n stands for, or null when it has nothing to draw into.
OffscreenScreen* Usable(OpenGLDizevide* r, int32_t n) {
  if (n < 0 || n >= kOffscreenScreens) return nullptr;
  OffscreenScreen& s = r->screens[n];
  if (s.slot < 0 || r->sprites[s.slot].width <= 0) return nullptr;
  return &s;
}

void BeginCopyScreen(OpenGLDizevide* r, const OffscreenScreen& screen, int32_t n) {
  const SpriteSlot& s = r->sprites[screen.slot];
  const int w = s.width, h = s.height;
  r->render_target = -1;
  g_saved_orientation = r->orientation;
  r->orientation = 0;
  r->SetViewport(0, 0, w, h);
  const int32_t key = r->colour_key;
  r->colour_key = -1;  // the saved area must come back exactly, key and all
  GrabSprite(kBackBufferSaveSlot, 0, 0, w, h);
  r->colour_key = key;
  {
    OpaquePaint paint(r, false);
    DrawRect(0, 0, w, h, key);
    DrawSprite(screen.slot, 0, 0);
  }
  g_copy_screen_open = true;
  r->render_target = n;
}

void EndCopyScreen(OpenGLDizevide* r, const OffscreenScreen& screen) {
  g_copy_screen_open = false;
  const SpriteSlot& s = r->sprites[screen.slot];
  const int w = s.width, h = s.height;
  r->SetViewport(0, 0, 0, 0);
  GrabSprite(screen.slot, 0, 0, w, h);
  {
    // Only the area the screen covered is put back; whatever the saved
    // pixels' alpha, they are drawn.
    OpaquePaint paint(r, true);
    DrawRect(0, 0, w, h, 0);
    DrawSprite(kBackBufferSaveSlot, 0, 0);
  }
  r->orientation = g_saved_orientation;
}

}  // namespace

void CreateScreen(int32_t n, int32_t slot, int32_t w, int32_t h) {
  OpenGLDizevide* r = Renderer();
  if (!r || n < 0 || n >= kOffscreenScreens) return;
  NotePictureChange();
  if (slot < 0 || slot > kLastProgramSlot) {
    SetStatus(kStatusOutOfMemory);
    return;
  }
  // The screen being drawn cannot be rebuilt under the drawing.
  const int32_t current = r->render_target;
  if (current == n ||
      (current >= 0 && current < kOffscreenScreens && r->screens[current].slot == slot)) {
    UseScreen(-1);
  }
  OffscreenScreen& screen = r->screens[n];
  ReleaseFramebuffer(&screen);
  screen.slot = -1;
  r->sprites.Free(slot);
  if (w < 1 || h < 1) {
    // Would leave a slot that reads as free; refused like a framebuffer of
    // such a size.
    CreateFramebuffer(&screen, w, h, 0, false);
    return;
  }
  int32_t tw = 2, th = 2;
  while (tw < w) tw *= 2;
  while (th < h) th *= 2;
  const int32_t max_size = r->max_texture_size > 0 ? r->max_texture_size : 1024;
  ImageBuffer zeros;
  GLuint texture = 0;
  if (PaddedTextureSize(tw) > max_size || PaddedTextureSize(th) > max_size ||
      !zeros.Allocate(tw, th) ||
      !CreateTexture(zeros, 0, 0, tw, th, &texture, nullptr, false, false)) {
    SetStatus(kStatusOutOfMemory);
    return;
  }
  SpriteSlot& s = r->sprites[slot];
  s.texture = texture;
  s.mipTexture = 0;
  s.texWidth = static_cast<int16_t>(PaddedTextureSize(tw));
  s.texHeight = static_cast<int16_t>(PaddedTextureSize(th));
  s.width = static_cast<int16_t>(w);
  s.height = static_cast<int16_t>(h);
  s.uMax = static_cast<float>(w) / s.texWidth;
  s.vMax = static_cast<float>(h) / s.texHeight;
  screen.slot = slot;
  if (Framebuffers()) CreateFramebuffer(&screen, s.texWidth, s.texHeight, texture, true);
}

void UseScreen(int32_t n) {
  OpenGLDizevide* r = Renderer();
  if (!r) return;
  EndOpenScreen();
  if (n < 0) return;
  // Drawing moves to another target: what is queued belongs to this one.
  BeginDirectDraw();
  NotePictureChange();
  r->render_target = n;
  OffscreenScreen* screen = Usable(r, n);
  if (!screen) return;
  r->sprites.Mask(screen->slot).reset();
  if (screen->framebuffer && BindScreenFramebuffer(screen)) {
    // The program may have loaded another picture into the slot since; the
    // framebuffer follows the slot's texture, or the copy path takes over.
    const SpriteSlot& s = r->sprites[screen->slot];
    const FramebufferCalls* fb = Framebuffers();
    fb->FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.texture, 0);
    if (fb->CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
      r->SetViewport(0, 0, s.width, s.height);
      return;
    }
    EndScreenFramebuffer(screen);
  }
  BeginCopyScreen(r, *screen, n);
}

int32_t CurrentScreen() { return Renderer() ? Renderer()->render_target : -1; }

void EndOpenScreen() {
  OpenGLDizevide* r = Renderer();
  if (!r || r->render_target == -1) return;
  BeginDirectDraw();
  NotePictureChange();
  const int32_t n = r->render_target;
  r->render_target = -1;
  if (n >= 0 && n < kOffscreenScreens) {
    OffscreenScreen& screen = r->screens[n];
    if (screen.saved_binding != -1) {
      EndScreenFramebuffer(&screen);
    } else if (g_copy_screen_open && screen.slot >= 0) {
      EndCopyScreen(r, screen);
    }
  }
  g_copy_screen_open = false;
  r->SetViewport(0, 0, 0, 0);
}

}  // namespace qbx
