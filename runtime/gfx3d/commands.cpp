// The program's 3D commands (see scene3d.h): each forwards to the scene,
// turning the program's doubles into the scene's floats. Without a scene
// (before start-up or after the end) they do nothing.
#include "core/debug_out.h"
#include "gfx2d/draw_queue.h"
#include "gfx2d/font.h"
#include "gfx2d/sprite_draw.h"
#include "gfx3d/scene.h"
#include "gfx3d/scene3d.h"

namespace qbx {
namespace {
// Every command's doubles pass through this narrowing cast, so digits beyond what a float keeps
// are lost; 0.1, for example, becomes the nearest float to it.
float F(double v) { return static_cast<float>(v); }
}  // namespace

void Begin3DMode(double fov, double near, double far) {
  if (Dizevide3D* s = Scene3D()) s->Begin3DMode(F(fov), F(near), F(far));
}
void End3DMode() {
  if (Dizevide3D* s = Scene3D()) s->End3DMode();
}
void CameraPosition(double ex, double ey, double ez, double tx, double ty, double tz) {
  if (Dizevide3D* s = Scene3D()) s->CameraPosition(F(ex), F(ey), F(ez), F(tx), F(ty), F(tz));
}
void CameraUp(double x, double y, double z) {
  if (Dizevide3D* s = Scene3D()) s->CameraUp(F(x), F(y), F(z));
}
void SetCulling(int32_t mode) {
  if (Dizevide3D* s = Scene3D()) s->SetCulling(mode);
}
void SetZBuffer(int32_t on) {
  // Any nonzero value turns the depth buffer on and only 0 turns it off.
  if (Dizevide3D* s = Scene3D()) s->SetZBuffer(on != 0);
}
void SetFog(int32_t colour, int32_t exponential, double b, double c) {
  // Any nonzero `exponential` picks the exponential form; the scene then uses b as the density and
  // ignores c.
  if (Dizevide3D* s = Scene3D()) s->SetFog(colour, exponential != 0, F(b), F(c));
}
void SetLight(int32_t slot, int32_t colour, double x, double y, double z, double dx, double dy,
              double dz, double angle) {
  // Position and direction go over as three-float arrays. The scene places them with the camera in
  // force at this call, so a later camera move leaves this light where it was.
  const float p[3] = {F(x), F(y), F(z)}, d[3] = {F(dx), F(dy), F(dz)};
  if (Dizevide3D* s = Scene3D()) s->SetLight(slot, colour, p, d, F(angle));
}
void SetCameraLight(int32_t slot, int32_t colour) {
  if (Dizevide3D* s = Scene3D()) s->SetCameraLight(slot, colour);
}
void SetSmoothing(int32_t mode) {
  if (Dizevide3D* s = Scene3D()) s->SetSmoothing(mode);
}
void ShowLightMarkers(int32_t on) {
  // Only sets the flag; SetLight reads it, so markers appear for lights set after this call, not
  // for lights set before it.
  if (Dizevide3D* s = Scene3D()) s->light_markers = on != 0;
}

void PushTransform() {
  if (Dizevide3D* s = Scene3D()) s->transforms.Push();
}
void PopTransform() {
  if (Dizevide3D* s = Scene3D()) s->transforms.Pop();
}
void MoveTransform(double x, double y, double z) {
  if (Dizevide3D* s = Scene3D()) s->transforms.Move(F(x), F(y), F(z));
}
void ScaleTransform(double x, double y, double z) {
  if (Dizevide3D* s = Scene3D()) s->transforms.Scale(F(x), F(y), F(z));
}
void RotateTransform(double angle, double x, double y, double z) {
  if (Dizevide3D* s = Scene3D()) s->transforms.Rotate(F(angle), F(x), F(y), F(z));
}

void DrawDebugPoint(double x, double y, double z, double size, int32_t colour) {
  if (Dizevide3D* s = Scene3D()) s->DrawDebugPoint(F(x), F(y), F(z), F(size), colour);
}
void DrawDebugLine(double x1, double y1, double z1, double x2, double y2, double z2, double width,
                   int32_t colour) {
  const float a[3] = {F(x1), F(y1), F(z1)}, b[3] = {F(x2), F(y2), F(z2)};
  if (Dizevide3D* s = Scene3D()) s->DrawDebugLine(a, b, F(width), colour);
}
void DrawAxes(double x, double y, double z) {
  if (Dizevide3D* s = Scene3D()) s->DrawAxes(F(x), F(y), F(z));
}

void WorldToScreen(double x, double y, double z, double* sx, double* sy, double* sz) {
  const float in[3] = {F(x), F(y), F(z)};
  float out[3];
  Dizevide3D* s = Scene3D();
  // On no scene or a failed projection, *sx, *sy and *sz keep whatever the caller put there before
  // the call.
  if (!s || !s->WorldToScreen(in, out)) return;
  *sx = out[0];
  *sy = out[1];
  *sz = out[2];
}
void ScreenToWorld(double sx, double sy, double sz, double* x, double* y, double* z) {
  const float in[3] = {F(sx), F(sy), F(sz)};
  float out[3];
  Dizevide3D* s = Scene3D();
  // As in WorldToScreen, a failure leaves the caller's values in *x, *y and *z.
  if (!s || !s->ScreenToWorld(in, out)) return;
  *x = out[0];
  *y = out[1];
  *z = out[2];
}

void PrintText(const StrValue& text, double x, double y, double z, int32_t proportional) {
  Dizevide3D* s = Scene3D();
  if (!s) return;
  // Called before any GL state is touched, as the scene's own drawing entry points (BeginFlat,
  // SetLight, SetFog) do.
  s->BeforeGL();
  // White text at the program's alpha, as in 2D, whatever colour the scene
  // drew with last.
  s->renderer()->state_cache.ForgetColour();
  // The scene sets its colour with direct glColor calls, so the cached colour may be stale.
  // Forgetting it first keeps Colour from being skipped as unchanged.
  s->renderer()->state_cache.Colour(1, 1, 1, s->renderer()->current_alpha);
  PrintTextInScene(text, x, y, z, proportional);
  // The scene draws untextured unless told otherwise.
  BindSpriteSlot(-1);
}

namespace {
// Shader changes reach quads still queued too: those go first.
ShaderTable* ShadersForChange() {
  Dizevide3D* s = Scene3D();
  if (!s) return nullptr;
  BeginSceneDraw();
  return &s->shaders;
}
}  // namespace

bool LoadShader(int32_t slot, const char* vertex_file, const char* fragment_file) {
  ShaderTable* t = ShadersForChange();
  // False without a scene; otherwise whatever Load returns, with its messages sent to DebugOut.
  return t && t->Load(slot, vertex_file, fragment_file, DebugOut);
}
void UseShader(int32_t slot) {
  // Even calls that only set a value go through ShadersForChange, so queued quads are always drawn
  // under the shader state they were queued with.
  if (ShaderTable* t = ShadersForChange()) t->Use(slot);
}
void SetShaderFloat(const char* name, double value) {
  if (ShaderTable* t = ShadersForChange()) t->SetFloat(name, F(value), DebugOut);
}
void SetShaderInt(const char* name, int32_t value) {
  if (ShaderTable* t = ShadersForChange()) t->SetInt(name, value, DebugOut);
}
void SetShaderAttribute(const char* name, double value) {
  if (ShaderTable* t = ShadersForChange()) t->SetAttribute(name, F(value), DebugOut);
}

}  // namespace qbx
