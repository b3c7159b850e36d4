// Building a mesh vertex by vertex: the program adds vertices to numbered
// frames, split into groups by control vertices, and the build turns the
// groups into triangle lists with normals. Groups are triangle strips;
// control code kFanStart makes the group after it a fan and kListStart a
// list of separate triangles, kNewStrip goes back to strips. Every frame is
// cut into triangles by frame 0's groups, so all frames keep one layout.
// No GL: the sanitizer build tests it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx3d/mesh/mesh_object.h"

namespace qbx {

class ObjectBuilder {
 public:
  bool active() const { return active_; }
  // Starts a new build; one in progress is abandoned.
  void Start();
  // Makes `frame` current, growing the frame list; negative frames are ignored.
  void Frame(int32_t frame);
  // Appends to the current frame: texture coordinate (u, -v), colour
  // 0x00BBGGRR or a control code.
  void AddVertex(float x, float y, float z, float u, float v, uint32_t colour);
  void NewGroup() { AddVertex(0, 0, 0, 0, 0, kNewStrip); }
  int32_t current_frame() const { return current_; }
  int32_t current_count() const;

  // Ends the build. True with *mesh filled (colour table, triangle lists,
  // normals by smoothing mode 0 flat, 1 smoothed, 2 smoothed within creases,
  // spheres); false when frame 0 has fewer than 3 entries (no message) or
  // another frame differs in count (*message says which).
  bool End(int32_t smoothing, MeshObject* mesh, std::string* message);

 private:
  bool active_ = false;
  int32_t current_ = 0;
  std::vector<std::vector<MeshVertex>> frames_;
};

// Vertex indices of frame entries, three per triangle, from the groups
// that the control codes among `entries` mark.
std::vector<uint32_t> TrianglesOfGroups(const std::vector<MeshVertex>& entries);

// Normals for a triangle list: mode 0 each triangle's own, 1 the average
// over every triangle at the same position, 2 the same over the triangles
// within 60 degrees of the vertex's own.
void ComputeNormals(std::vector<MeshVertex>* vertices, int32_t smoothing);

}  // namespace qbx
