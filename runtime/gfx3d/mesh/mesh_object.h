// The mesh of a 3D object: key frames of one vertex layout (triangle lists,
// vertices 3k, 3k + 1 and 3k + 2 forming triangle k), the colour table the
// vertices index, and the textures a scene file gives it. MeshObject is the
// data alone, so that object files can be read, built and written without
// a display; the drawable MeshObjectX (gfx3d/mesh_drawable.h) adds what the
// GL side keeps and fills it in Prepare.
#pragma once

#include <cstdint>
#include <vector>

namespace qbx {

// Packed colours from 0xFFFFFFFC up are control codes of built vertex
// streams, not colours: such vertices are white.
inline constexpr uint32_t kFirstControlCode = 0xFFFFFFFCu;
// Ends the current triangle strip of a build and starts a new one.
inline constexpr uint32_t kNewStrip = 0xFFFFFFFEu;
// Ends the current strip; the vertices up to the next new-strip or
// separate-triangles code are a triangle fan.
inline constexpr uint32_t kFanStart = 0xFFFFFFFDu;
// The vertices up to the next code are separate triangles (a list).
inline constexpr uint32_t kListStart = 0xFFFFFFFFu;

struct MeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
  float light[3];    // bump shading: the light direction, each 0..1
  float tangent[3];  // bump shading: the tangent-space axes along u and v
  float bitangent[3];
  uint32_t packed;   // 0x00BBGGRR, or a control code
  uint8_t colour_index;
  float r, g, b, a;

  // Sets packed and the colour floats from it.
  void SetColour(uint32_t colour);
};

struct MeshFrame {
  std::vector<MeshVertex> vertices;
  float centre[3] = {0, 0, 0};
  float radius = 0;

  // Centre of the vertices and the largest distance from it.
  void ComputeSphere();
};

class MeshObject {
 public:
  virtual ~MeshObject() = default;
  // Recomputes what drawing needs after a load or a build.
  virtual void Prepare() {}

  std::vector<MeshFrame> frames;
  std::vector<uint32_t> colours;
  bool has_colours = false;
  // Indices into the owning slot's textures (scene files), -1 none.
  int32_t texture_a = -1, texture_b = -1;

  int32_t vertex_count() const { return frames.empty() ? 0 : static_cast<int32_t>(frames[0].vertices.size()); }
  void Clear();
  void ComputeSpheres();
};

}  // namespace qbx
