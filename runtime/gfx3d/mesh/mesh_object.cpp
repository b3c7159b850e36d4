// Mesh data (see mesh_object.h).
#include "gfx3d/mesh/mesh_object.h"

#include <algorithm>
#include <cmath>

namespace qbx {

void MeshVertex::SetColour(uint32_t colour) {
  packed = colour;
  // packed keeps the code itself, so TrianglesOfGroups can still find it after SetColour.
  if (colour >= kFirstControlCode) {
    r = g = b = a = 1;
    return;
  }
  // Red is the low byte: 0x0000FF gives r=1, g=0, b=0.
  r = static_cast<float>(colour & 0xFF) / 255.0f;
  g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
  b = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
  a = 1;
}

void MeshFrame::ComputeSphere() {
  centre[0] = centre[1] = centre[2] = 0;
  radius = 0;
  if (vertices.empty()) return;
  // The centre is the mean of the vertices, summed in double. It is not the smallest enclosing
  // sphere, but radius still reaches the farthest vertex from it.
  double sum[3] = {0, 0, 0};
  for (const MeshVertex& v : vertices) {
    sum[0] += v.x;
    sum[1] += v.y;
    sum[2] += v.z;
  }
  const double n = static_cast<double>(vertices.size());
  for (int i = 0; i < 3; ++i) centre[i] = static_cast<float>(sum[i] / n);
  float largest2 = 0;
  for (const MeshVertex& v : vertices) {
    const float dx = v.x - centre[0], dy = v.y - centre[1], dz = v.z - centre[2];
    largest2 = std::max(largest2, dx * dx + dy * dy + dz * dz);
  }
  radius = std::sqrt(largest2);
}

void MeshObject::Clear() {
  frames.clear();
  colours.clear();
  has_colours = false;
  texture_a = texture_b = -1;
}

void MeshObject::ComputeSpheres() {
  for (MeshFrame& f : frames) f.ComputeSphere();
}

}  // namespace qbx
