// Shadow volumes (see shadow_volume.h).
#include "gfx3d/shadow_volume.h"

#include <GL/gl.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "gfx3d/scene.h"

namespace qbx {
namespace {

// Whether triangle t faces the point l.
bool Faces(const float* p, int t, const float l[3]) {
  // Triangle t takes nine floats. n is the cross product of a→b and a→c, so the corners run
  // counter-clockwise when seen from the side n points to. A light exactly in the plane does not
  // count as faced.
  const float* a = p + 9 * t;
  const float u[3] = {a[3] - a[0], a[4] - a[1], a[5] - a[2]};
  const float v[3] = {a[6] - a[0], a[7] - a[1], a[8] - a[2]};
  const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  return n[0] * (l[0] - a[0]) + n[1] * (l[1] - a[1]) + n[2] * (l[2] - a[2]) > 0;
}

// A nonzero w writes the vertex with w 1. A w of 0 writes the direction from the light through the
// vertex, with w 0, a point at infinity. For example, v (2,0,0) with the light at the origin gives
// (2,0,0,0).
void Put(std::vector<float>* out, const float* v, float w, const float l[3]) {
  if (w != 0) {
    out->insert(out->end(), {v[0], v[1], v[2], 1.0f});
  } else {
    out->insert(out->end(), {v[0] - l[0], v[1] - l[1], v[2] - l[2], 0.0f});
  }
}

}  // namespace

void ShadowCaster::Build(const float* positions, int triangles) {
  edges_.clear();
  triangles_ = triangles > 0 ? triangles : 0;
  using Key = std::tuple<float, float, float>;
  std::map<Key, int> corner_of;  // position -> first vertex at it
  std::vector<int> corner(static_cast<size_t>(triangles_) * 3);
  for (int i = 0; i < triangles_ * 3; ++i) {
    const float* v = positions + 3 * i;
    // emplace keeps the first index stored for a position, so every vertex maps to the lowest
    // index with exactly its coordinates. Positions that differ in any bit stay separate corners.
    corner[i] = corner_of.emplace(Key{v[0], v[1], v[2]}, i).first->second;
  }
  std::map<std::pair<int, int>, size_t> edge_of;
  for (int t = 0; t < triangles_; ++t) {
    for (int k = 0; k < 3; ++k) {
      // a and b are the shared corners, used only for matching. The Edge stores this triangle's
      // own vertex indices.
      const int a = corner[3 * t + k], b = corner[3 * t + (k + 1) % 3];
      // A triangle with two corners at one position gives this side no edge.
      if (a == b) continue;
      // minmax makes a→b and b→a one key, so two neighbours meet whatever their winding.
      const auto key = std::minmax(a, b);
      auto found = edge_of.find(key);
      // The second triangle on an edge fills in right. The edge keeps the first triangle's
      // vertices and winding.
      if (found != edge_of.end() && edges_[found->second].right < 0) {
        edges_[found->second].right = t;
        continue;
      }
      // A third triangle on one edge starts an edge of its own.
      edge_of[key] = edges_.size();
      edges_.push_back(Edge{3 * t + k, 3 * t + (k + 1) % 3, t, -1});
    }
  }
}

void ShadowCaster::Volume(const float* p, const float light[3], std::vector<float>* out) const {
  out->clear();
  std::vector<char> lit(static_cast<size_t>(triangles_));
  for (int t = 0; t < triangles_; ++t) lit[t] = Faces(p, t, light);
  for (const Edge& e : edges_) {
    const bool l = lit[e.left];
    // A border edge counts its missing side as unlit, so the border of a lit triangle always
    // casts.
    const bool r = e.right >= 0 && lit[e.right];
    // Edges between two lit or two unlit triangles lie inside the outline and add nothing.
    if (l == r) continue;
    const float* a = p + 3 * e.a;
    const float* b = p + 3 * e.b;
    // Wound as the lit triangle has the edge.
    if (!l) std::swap(a, b);
    // The quad a, b, b at infinity, a at infinity, as two triangles. That is six vertices, or 24
    // floats, for each silhouette edge.
    Put(out, a, 1, light);
    Put(out, b, 1, light);
    Put(out, b, 0, light);
    Put(out, a, 1, light);
    Put(out, b, 0, light);
    Put(out, a, 0, light);
  }
  // The caps: each lit triangle as it is, then in reverse order at infinity, so the far cap faces
  // the other way.
  for (int t = 0; t < triangles_; ++t) {
    if (!lit[t]) continue;
    const float* v = p + 9 * t;
    for (int k = 0; k < 3; ++k) Put(out, v + 3 * k, 1, light);
    for (int k = 3; k-- > 0;) Put(out, v + 3 * k, 0, light);
  }
}

void CastShadow(Dizevide3D& scene, const ShadowCaster& caster, const float* positions) {
  // Outside the shadow pass, or for a caster with no triangles, nothing is drawn.
  if (!scene.shadow_pass_open() || caster.triangles() == 0) return;
  scene.BeforeGL();
  const Mat4& model = scene.transforms.Current();
  Mat4 inverse;
  if (!Invert(model, &inverse)) return;  // flattened to nothing: no volume
  const float* l = scene.effect_position();
  const float world[4] = {l[0], l[1], l[2], 1};
  float local[4];
  Transform(inverse, world, local);
  // The light is taken into the caster's own space by the inverse model matrix, so the volume is
  // built from the untransformed positions and then drawn under the model matrix.
  const float light[3] = {local[0] / local[3], local[1] / local[3], local[2] / local[3]};

  // Reused from call to call, so its storage is kept from one caster to the next.
  static std::vector<float> volume;
  caster.Volume(positions, light, &volume);
  if (volume.empty()) return;
  GLStateCache& gl = scene.renderer()->state_cache;
  // Every face of the volume counts, whichever way it turns.
  gl.Disable(GL_CULL_FACE);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMultMatrixf(model.m);
  glEnableClientState(GL_VERTEX_ARRAY);
  // Four floats per vertex, so that w-0 vertices project to infinity.
  glVertexPointer(4, GL_FLOAT, 0, volume.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(volume.size() / 4));
  glDisableClientState(GL_VERTEX_ARRAY);
  glPopMatrix();
  // Culling is switched back on only when the scene's culling mode is nonzero.
  if (scene.culling() != 0) gl.Enable(GL_CULL_FACE);
}

}  // namespace qbx
