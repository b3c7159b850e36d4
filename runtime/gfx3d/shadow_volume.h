// Shadow volumes for the stencil shadow pass. A ShadowCaster holds the
// edges of a triangle list (3 vertices of x, y, z per triangle; vertices at
// the same position are the same corner). From a point light its volume is
// closed: the triangles facing the light, the silhouette edges (between a
// triangle facing the light and one facing away, or on the border of a
// lit triangle) drawn out to infinity, and the lit triangles again at
// infinity. Open meshes thus cast from the side that faces the light.
#pragma once

#include <cstdint>
#include <vector>

namespace qbx {

class Dizevide3D;

class ShadowCaster {
 public:
  void Build(const float* positions, int triangles);
  int triangles() const { return triangles_; }

  // The volume's triangles, x, y, z, w per vertex (w 0 at infinity), for a
  // light at `light` in the space of the positions.
  void Volume(const float* positions, const float light[3], std::vector<float>* out) const;

 private:
  struct Edge {
    int a, b;        // corners (indices into the triangle list's vertices)
    int left, right;  // triangles on either side; right -1 on a border
  };
  std::vector<Edge> edges_;
  int triangles_ = 0;
};

// While the scene's shadow pass is open: draws what the caster's triangles
// (the positions it was built from) shadow from the effect light, under
// the scene's current transform. Does nothing otherwise.
void CastShadow(Dizevide3D& scene, const ShadowCaster& caster, const float* positions);

}  // namespace qbx
