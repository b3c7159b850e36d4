// The 3D scene's life, projection and camera (see scene.h). Lights and fog,
// the shadow pass and debug drawing have files of their own.
#include "gfx3d/scene.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "gfx2d/draw_queue.h"
#include "gfx2d/orientation.h"
#include "gfx2d/sprite_draw.h"
#include "gfx3d/object_slots.h"
#include "gfx3d/shader_api.h"

namespace qbx {
namespace {

// There is only one scene; CreateScene3D replaces it.
Dizevide3D* g_scene = nullptr;

constexpr float kPi = 3.14159265358979f;
// The widest culling half-angle, just short of 90 degrees.
constexpr float kWidestCulling = 1.553343f;

}  // namespace

Dizevide3D* Scene3D() { return g_scene; }

void CreateScene3D(OpenGLDizevide* renderer) {
  // The old scene goes first, so a null renderer leaves no scene at all.
  DestroyScene3D();
  if (renderer) g_scene = new Dizevide3D(renderer);
}

void DestroyScene3D() {
  delete g_scene;
  g_scene = nullptr;
}

// Red is in the low byte: 0x0000FF unpacks to 1, 0, 0.
void UnpackColour(int32_t colour, float alpha, float out[4]) {
  out[0] = static_cast<float>(colour & 0xFF) / 255.0f;
  out[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
  out[3] = alpha;
}

Dizevide3D::Dizevide3D(OpenGLDizevide* renderer) : r_(renderer) {
  r_->scene = this;
  LoadShaderApi();
}

Dizevide3D::~Dizevide3D() {
  ReleaseObjectSlots();
  shaders.Release();
  // The renderer's pointer is cleared only while it still names this scene.
  if (r_->scene == this) r_->scene = nullptr;
}

void Dizevide3D::Leave3D() { SetShadowPass(false); }

void Dizevide3D::FrameEnds() {
  if (shaders.current() >= 0) shaders.Use(-1);
}

void Dizevide3D::BeforeGL() {
  BeginSceneDraw();
  r_->in_3d = true;
}

void Dizevide3D::Begin3DMode(float fov, float near, float far) {
  BeforeGL();
  SetShadowPass(false);
  glClear(GL_DEPTH_BUFFER_BIT);

  // Planes the projection cannot be built from are moved to the nearest
  // usable ones.
  if (!(near > 0)) near = 0.001f;
  // With near 0.5 and far 0, far becomes 1.
  if (!(far > near)) far = near * 2;
  near_ = near;
  far_ = far;
  if (!std::isfinite(fov)) fov = 0;
  // The culling angle is fov + 5 degrees in radians, capped: fov 60 gives 65 degrees, about 1.134,
  // with a tangent of about 2.14.
  const float culling_angle = std::min((fov + 5) * kPi / 180, kWidestCulling);
  culling_tangent_ = std::tan(culling_angle);

  viewport_[0] = r_->viewport[0];
  viewport_[1] = r_->viewport[1];
  // Width and height are kept at 1 or more so the aspect never divides by zero.
  viewport_[2] = std::max(r_->viewport[2], 1);
  viewport_[3] = std::max(r_->viewport[3], 1);
  const float aspect = static_cast<float>(viewport_[2]) / static_cast<float>(viewport_[3]);

  glMatrixMode(GL_PROJECTION);
  if (const OffscreenScreen* screen = r_->BoundScreen()) {
    const SpriteSlot& s = r_->sprites[screen->slot];
    glLoadIdentity();
    // Offscreen, GL counts y up from the bottom of the sprite: height 256, viewport y 10 and
    // height 100 give 146.
    glViewport(viewport_[0], s.height - viewport_[3] - viewport_[1], viewport_[2], viewport_[3]);
  } else {
    glLoadMatrixf(OrientationMatrix(r_->orientation));
    const Rect phys = LogicalRectToPhysical(r_->orientation, r_->width, r_->height,
                                            Rect{viewport_[0], viewport_[1], viewport_[2], viewport_[3]});
    glViewport(phys.x, r_->height - phys.y - phys.h, phys.w, phys.h);
  }
  if (fov > 0) {
    // The half-height at the near plane comes from half the field of view: fov 90 and near 1 give
    // h = 1.
    const float h = near * std::tan(std::min(fov, 179.0f) * kPi / 360);
    const float w = aspect * h;
    projection_ = Frustum(-w, w, -h, h, near, far);
  } else {
    // A negative or zero fov means an orthographic box whose half-height is 100 * near * tan(|fov|
    // / 2).
    const float h = 100 * near * std::tan(std::min(-fov, 179.0f) * kPi / 360);
    const float hh = h > 0 ? h : 100 * near;  // a zero angle still needs a box
    const float w = aspect * hh;
    projection_ = Ortho(-w, w, -hh, hh, near, far);
    // An orthographic view culls with the widest angle.
    culling_tangent_ = std::tan(kWidestCulling);
  }
  glMultMatrixf(projection_.m);

  GLStateCache& gl = r_->state_cache;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gl.Enable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  gl.Disable(GL_FOG);
  gl.Disable(GL_LINE_SMOOTH);
  glDisable(GL_POINT_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_AUTO_NORMAL);
  gl.Disable(GL_STENCIL_TEST);
  gl.Disable(GL_NORMALIZE);
  gl.Disable(GL_LIGHTING);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glHint(GL_FOG_HINT, GL_NICEST);
  glShadeModel(GL_SMOOTH);
  gl.Enable(GL_DITHER);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  gl.Enable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);

  // Lights of the last scene would shine on invisibly once lighting is
  // switched on again: they go off with the mask.
  for (int i = 0; i < kLights; ++i) {
    // Only the lights the mask records as on are switched off.
    if (light_mask_ & (1 << i)) glDisable(GL_LIGHT0 + i);
  }
  light_mask_ = 0;
  effect_on_ = false;
  transforms.Reset();
  BindSpriteSlot(-1);
  glBindTexture(GL_TEXTURE_2D, 0);

  eye_[0] = eye_[1] = eye_[2] = 0;
  target_[0] = target_[1] = 0;
  target_[2] = -1;
  up_[0] = up_[2] = 0;
  up_[1] = 1;
  // The default camera stands at the origin, looks down -z and has y as up.
  RebuildView();

  culling_ = 0;
  ApplyCulling();
  shaders.SetIntQuietly("TextureID1", 0);
  shaders.SetIntQuietly("TextureID2", 1);
}

void Dizevide3D::End3DMode() {
  SetShadowPass(false);
  r_->Leave3D();
}

void Dizevide3D::RebuildView() {
  Mat4 view;
  // A camera looking at its own position keeps its last direction.
  if (LookAt(eye_, target_, up_, &view)) view_ = view;
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(view_.m);
  // The planes come from projection times view, so they must be rebuilt at every camera change;
  // DrawObject applies the model transform to each sphere on its own.
  FrustumPlanes(projection_ * view_, planes_);
}

void Dizevide3D::CameraPosition(float ex, float ey, float ez, float tx, float ty, float tz) {
  BeforeGL();
  eye_[0] = ex;
  eye_[1] = ey;
  eye_[2] = ez;
  target_[0] = tx;
  target_[1] = ty;
  target_[2] = tz;
  RebuildView();
  // A camera move also drops any model transforms already set.
  transforms.Reset();
}

void Dizevide3D::CameraUp(float x, float y, float z) {
  up_[0] = x;
  up_[1] = y;
  // The up vector is only stored here; it takes effect at the next CameraPosition, and Begin3DMode
  // sets it back to +y.
  up_[2] = z;
}

void Dizevide3D::ApplyCulling() {
  GLStateCache& gl = r_->state_cache;
  if (culling_ == 0) {
    gl.Disable(GL_CULL_FACE);
    return;
  }
  gl.Enable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // A positive mode makes clockwise triangles the front faces.
  glFrontFace(culling_ > 0 ? GL_CW : GL_CCW);
}

void Dizevide3D::SetCulling(int32_t mode) {
  BeforeGL();
  // Only the sign of mode is kept: -5 becomes -1.
  culling_ = (mode > 0) - (mode < 0);
  ApplyCulling();
}

void Dizevide3D::SetZBuffer(bool on) {
  BeforeGL();
  if (on) {
    r_->state_cache.Enable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
  } else {
    r_->state_cache.Disable(GL_DEPTH_TEST);
  }
}

// Wraps any mode into 0 to 2: -1 gives 2 and 4 gives 1.
void Dizevide3D::SetSmoothing(int32_t mode) { smoothing_ = ((mode % 3) + 3) % 3; }

bool Dizevide3D::WorldToScreen(const float world[3], float screen[3]) const {
  const float in[4] = {world[0], world[1], world[2], 1};
  float clip[4];
  Transform(projection_ * view_, in, clip);
  // A w of zero means the point lies in the eye's plane and has no screen position.
  if (clip[3] == 0) return false;
  const float nx = clip[0] / clip[3], ny = clip[1] / clip[3], nz = clip[2] / clip[3];
  // Logical screen pixels, y down, as 2D drawing counts them.
  screen[0] = static_cast<float>(viewport_[0]) + (nx + 1) / 2 * static_cast<float>(viewport_[2]);
  screen[1] = static_cast<float>(viewport_[1]) + (1 - ny) / 2 * static_cast<float>(viewport_[3]);
  // Depth is 0 at the near plane and 1 at the far plane.
  screen[2] = (nz + 1) / 2;
  return std::isfinite(screen[0]) && std::isfinite(screen[1]) && std::isfinite(screen[2]);
}

bool Dizevide3D::ScreenToWorld(const float screen[3], float world[3]) const {
  Mat4 inverse;
  // A singular projection-view product cannot be undone, so this returns false.
  if (!Invert(projection_ * view_, &inverse)) return false;
  const float ndc[4] = {
      2 * (screen[0] - static_cast<float>(viewport_[0])) / static_cast<float>(viewport_[2]) - 1,
      1 - 2 * (screen[1] - static_cast<float>(viewport_[1])) / static_cast<float>(viewport_[3]),
      2 * screen[2] - 1, 1};
  float out[4];
  Transform(inverse, ndc, out);
  if (out[3] == 0) return false;
  for (int i = 0; i < 3; ++i) world[i] = out[i] / out[3];
  return std::isfinite(world[0]) && std::isfinite(world[1]) && std::isfinite(world[2]);
}

}  // namespace qbx
