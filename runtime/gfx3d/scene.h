// The 3D scene Dizevide3D: camera, projection, lights, fog, culling, the
// object transform stack, the stencil shadow pass and the shader slots. One
// process-wide scene lives beside the 2D renderer (renderer.h), shares its
// window size, viewport, orientation, render target and GL state cache, and
// hands the GL state back to it when 2D drawing resumes or the frame ends
// (OpenGLDizevide::SceneLink). Programs use the commands of scene3d.h.
#pragma once

#include <cstdint>

#include "gfx2d/renderer.h"
#include "gfx3d/matrix4.h"
#include "gfx3d/shader_table.h"
#include "gfx3d/transform_stack.h"

namespace qbx {

// Effect modes of the effect light.
enum class LightEffect : int32_t { kBump = 1, kCel = 2, kShadows = 3 };

class Dizevide3D : public SceneLink {
 public:
  static constexpr int kLights = 8;

  explicit Dizevide3D(OpenGLDizevide* renderer);
  ~Dizevide3D() override;

  // ---- SceneLink ----
  void Leave3D() override;
  void FrameEnds() override;

  // ---- commands (scene3d.h says what each does) ----
  void Begin3DMode(float fov, float near, float far);
  void End3DMode();
  void CameraPosition(float ex, float ey, float ez, float tx, float ty, float tz);
  void CameraUp(float x, float y, float z);
  void SetCulling(int32_t mode);
  void SetZBuffer(bool on);
  void SetFog(int32_t colour, bool exponential, float start_or_density, float end);
  void SetLight(int32_t slot, int32_t colour, const float p[3], const float d[3], float angle);
  void SetCameraLight(int32_t slot, int32_t colour);
  void SetSmoothing(int32_t mode);
  void DrawDebugPoint(float x, float y, float z, float size, int32_t colour);
  void DrawDebugLine(const float a[3], const float b[3], float width, int32_t colour);
  void DrawAxes(float x, float y, float z);
  bool WorldToScreen(const float world[3], float screen[3]) const;
  bool ScreenToWorld(const float screen[3], float world[3]) const;

  // The stencil shadow pass: true opens it, false closes it (darkening
  // what the shadow volumes drawn meanwhile cover); asking for the state
  // it is in does nothing.
  void SetShadowPass(bool open);
  bool shadow_pass_open() const { return shadow_open_; }

  // Sends queued 2D quads and notes the frame as drawn outside the queue,
  // before any 3D state change reaches GL.
  void BeforeGL();

  // ---- state for drawing objects ----
  OpenGLDizevide* renderer() const { return r_; }
  TransformStack transforms;
  ShaderTable shaders;
  const Mat4& projection() const { return projection_; }
  const Mat4& view() const { return view_; }
  const float (*frustum_planes() const)[4] { return planes_; }
  float culling_tangent() const { return culling_tangent_; }
  float near_plane() const { return near_; }
  float far_plane() const { return far_; }
  int32_t culling() const { return culling_; }
  int32_t smoothing() const { return smoothing_; }
  uint8_t light_mask() const { return light_mask_; }
  bool effect_on() const { return effect_on_; }
  LightEffect effect_mode() const { return effect_mode_; }
  const float* effect_position() const { return effect_position_; }
  int32_t effect_colour() const { return effect_colour_; }
  const float* eye() const { return eye_; }
  bool in_3d() const { return r_->in_3d; }
  // Debug markers at every light that SetLight places.
  bool light_markers = false;

 private:
  void RebuildView();
  void ApplyCulling();
  void LightOff(int slot);
  // Debug drawing: flat colour, no lighting or texture.
  void BeginFlat(int32_t colour);
  void EndFlat();

  OpenGLDizevide* r_;
  float eye_[3] = {0, 0, 0};
  float target_[3] = {0, 0, -1};
  float up_[3] = {0, 1, 0};
  float near_ = 1, far_ = 1000;
  float culling_tangent_ = 1;
  Mat4 projection_ = Mat4::Identity();
  Mat4 view_ = Mat4::Identity();
  // The logical viewport the projection was made for (x, y, w, h).
  int viewport_[4] = {0, 0, 1, 1};
  float planes_[6][4] = {};
  int32_t culling_ = 0;
  int32_t smoothing_ = 0;
  uint8_t light_mask_ = 0;
  bool effect_on_ = false;
  LightEffect effect_mode_ = LightEffect::kCel;
  float effect_position_[3] = {0, 0, 0};
  int32_t effect_colour_ = 0;
  bool shadow_open_ = false;
};

// The process-wide scene, null before start-up and after the end.
Dizevide3D* Scene3D();
// Made on the renderer at start-up (after the GL context exists).
void CreateScene3D(OpenGLDizevide* renderer);
void DestroyScene3D();

// Colour 0x00BBGGRR as four floats with the given alpha.
void UnpackColour(int32_t colour, float alpha, float out[4]);

}  // namespace qbx
