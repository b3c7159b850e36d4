// MeshObjectX: a mesh as the 3D scene draws it. Prepare (after a load or a
// build) uploads every frame into one static vertex buffer when buffer
// objects exist; drawing a blended shape streams it through a second one.
// The effect data (tangents for bump shading, the cel ramp, the shadow
// volume's edges) are made when an effect first needs them.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "gfx3d/mesh/mesh_object.h"
#include "gfx3d/shadow_volume.h"

namespace qbx {

class Dizevide3D;

// A texture as the mesh binds it: the name and the part of it the picture
// fills (textures are padded to powers of two).
struct MeshTexture {
  GLuint name = 0;
  float u_max = 1, v_max = 1;
};

// Switches the object commands set for every mesh drawn: sphere-mapped
// texture coordinates and a shift of all texture coordinates.
struct MeshDrawSettings {
  bool sphere_map = false;
  float texture_offset[2] = {0, 0};
};
MeshDrawSettings& DrawSettings();

class MeshObjectX : public MeshObject {
 public:
  ~MeshObjectX() override;
  void Prepare() override;

  // Draws the shape between frames a and b (already clamped) at blend t,
  // with up to two textures, under the scene's current transform.
  void Draw(Dizevide3D& scene, int a, int b, float t, const MeshTexture* unit0, const MeshTexture* unit1);
  // The shadow volume of that shape, while the shadow pass is open.
  void DrawShadow(Dizevide3D& scene, int a, int b, float t);

  GLuint static_buffer() const { return static_buffer_; }

 private:
  // What a plain blended draw sends per vertex.
  struct CompactVertex {
    float x, y, z, nx, ny, nz, u, v, r, g, b, a;
  };
  // The vertex records of the shape: a frame itself, or the work buffer.
  const MeshVertex* Shape(int a, int b, float t);
  // The shape between frames a and b into the compact buffer.
  void Blend(int a, int b, float t);
  void ReleaseGL();
  // Tangent-space axes of the work buffer's triangles, averaged over the
  // corners at one position when `smooth` is set.
  void MakeTangents(bool smooth);
  void MakeRamp();

  GLuint static_buffer_ = 0;
  GLuint stream_buffer_ = 0;
  std::vector<MeshVertex> work_;
  std::vector<CompactVertex> compact_;
  std::vector<float> positions_;   // x, y, z per vertex, for the shadow volume
  std::vector<float> effect_uv_;   // cel ramp coordinates
  ShadowCaster caster_;
  bool caster_ready_ = false;
  // Vertices grouped by position (from frame 0), for smoothed tangents;
  // each group ends with a -1.
  std::vector<int> same_position_;
  GLuint ramp_ = 0;
  float row_scale_ = 1;
};

}  // namespace qbx
