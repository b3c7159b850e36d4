// DrawObject and the settings it reads: which frames make the shape (the
// loop rule, clamping), sphere culling against the view, and the textures
// each mesh wears (its scene's, or the pair SetTexture3D chose).
#include <algorithm>
#include <cmath>

#include "gfx2d/renderer.h"
#include "gfx3d/object_slots.h"
#include "gfx3d/objects3d.h"
#include "gfx3d/scene.h"

namespace qbx {
namespace {

int32_t g_sprite_texture[2] = {-1, -1};

// A sprite slot's picture as a texture for objects: its mipmapped copy
// when it has one.
bool SpriteTexture(int32_t slot, MeshTexture* out) {
  OpenGLDizevide* r = Renderer();
  if (!r || slot < 0 || !SpriteTable::Valid(slot)) return false;
  const SpriteSlot& s = r->sprites[slot];
  if (s.width == 0 || s.texture == 0) return false;
  out->name = s.mipTexture ? s.mipTexture : s.texture;
  out->u_max = s.uMax;
  out->v_max = s.vMax;
  return true;
}

uint64_t g_meshes_sent = 0;

// How far the frame's bounding sphere lies outside each of the view's
// planes (positive: wholly outside).
void PlaneDistances(Dizevide3D& scene, const MeshFrame& frame, const Mat4& model, float out[6]) {
  const float c[4] = {frame.centre[0], frame.centre[1], frame.centre[2], 1};
  float world[4];
  Transform(model, c, world);
  float largest = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const float* col = model.m + 4 * axis;
    largest = std::max(largest, std::sqrt(col[0] * col[0] + col[1] * col[1] + col[2] * col[2]));
  }
  const float radius = frame.radius * largest;
  const float (*planes)[4] = scene.frustum_planes();
  for (int i = 0; i < 6; ++i) {
    const float* p = planes[i];
    out[i] = -(p[0] * world[0] + p[1] * world[1] + p[2] * world[2] + p[3]) - radius;
  }
}

// Whether a shape blended from frames a and b is out of view: both spheres
// wholly outside one plane (every blended vertex lies between a vertex of
// each, so it is outside that plane too).
bool OutsideView(Dizevide3D& scene, const MeshObjectX& mesh, int a, int b, const Mat4& model) {
  float da[6], db[6];
  PlaneDistances(scene, mesh.frames[a], model, da);
  PlaneDistances(scene, mesh.frames[b], model, db);
  for (int i = 0; i < 6; ++i) {
    if (da[i] > 0 && db[i] > 0) return true;
  }
  return false;
}

}  // namespace

uint64_t MeshesSentToGL() { return g_meshes_sent; }

void SetTexture3D(int32_t sprite_a, int32_t sprite_b) {
  g_sprite_texture[0] = sprite_a;
  g_sprite_texture[1] = sprite_b;
  if (Dizevide3D* scene = Scene3D()) {
    scene->shaders.SetIntQuietly("TextureID1", 0);
    scene->shaders.SetIntQuietly("TextureID2", 1);
  }
}

void SetEnvironmentMap(int32_t on) { DrawSettings().sphere_map = on != 0; }

void SetTextureOffset(double u, double v) {
  DrawSettings().texture_offset[0] = static_cast<float>(u);
  DrawSettings().texture_offset[1] = static_cast<float>(v);
}

void DrawObjectFrame(int32_t slot, int32_t frame) { DrawObject(slot, frame, frame, 0, 0); }

void DrawObject(int32_t slot_number, int32_t a, int32_t b, double x, int32_t loop) {
  Dizevide3D* scene = Scene3D();
  ObjectSlot* slot = ActiveObjectSlot(slot_number);
  if (!scene || !slot) return;
  float t = std::isfinite(x) ? static_cast<float>(x) : 0;
  if (loop) {
    if (t < 0 || t > 1) t = std::fabs(std::fmod(t, 1.0f));
    if (a != b) {
      const double m = a + static_cast<double>(b - a) * t;
      const double h = std::trunc(m);
      a = static_cast<int32_t>(h);
      b = a + 1;
      t = static_cast<float>(m - h);
      if (t < 0) {
        // Counting down the frames: the shape lies between h - 1 and h.
        b = a - 1;
        t = -t;
      }
    } else {
      t = 0;
    }
  }
  scene->BeforeGL();
  const Mat4 model = scene->transforms.Current();
  const bool shadows = scene->effect_on() && scene->effect_mode() == LightEffect::kShadows;
  for (const auto& mesh : slot->meshes) {
    const int32_t last = static_cast<int32_t>(mesh->frames.size()) - 1;
    if (last < 0 || mesh->vertex_count() == 0) continue;
    const int fa = std::clamp(a, 0, last), fb = std::clamp(b, 0, last);
    if (shadows) {
      mesh->DrawShadow(*scene, fa, fb, t);
      continue;
    }
    if (OutsideView(*scene, *mesh, fa, t != 0 ? fb : fa, model)) continue;
    ++g_meshes_sent;
    MeshTexture unit[2];
    bool has[2] = {false, false};
    if (!slot->textures.empty()) {
      const int32_t own[2] = {mesh->texture_a, mesh->texture_b};
      for (int k = 0; k < 2; ++k) {
        if (own[k] >= 0 && slot->textures[own[k]].name) {
          unit[k] = slot->textures[own[k]];
          has[k] = true;
        }
      }
    } else {
      for (int k = 0; k < 2; ++k) has[k] = SpriteTexture(g_sprite_texture[k], &unit[k]);
    }
    mesh->Draw(*scene, fa, fb, t, has[0] ? &unit[0] : nullptr, has[0] && has[1] ? &unit[1] : nullptr);
  }
}

}  // namespace qbx
