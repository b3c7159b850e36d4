// The object transform stack of the 3D scene: level 0 and up to 15 pushed
// levels. Each level keeps the matrix it started from (its parent's
// composed matrix, identity at level 0), a translation, up to 16 rotations
// and a scale; the level's matrix is composed from them only when an
// object is drawn or a level is pushed, so a program may set them in any
// order between draws.
#pragma once

#include <array>

#include "gfx3d/matrix4.h"

namespace qbx {

class TransformStack {
 public:
  static constexpr int kLevels = 16;
  static constexpr int kRotations = 16;

  TransformStack() { Reset(); }

  // Level 0 alone, identity, scale 1, no translation or rotations.
  void Reset();
  // Ignored at 15 pushed levels.
  void Push();
  // At level 0 resets it.
  void Pop();
  // Both clear the level's rotations and keep the other of the two.
  void Move(float x, float y, float z);
  void Scale(float x, float y, float z);
  // Degrees about (x, y, z); ignored when the level holds 16 already.
  void Rotate(float degrees, float x, float y, float z);

  // The current level's matrix, composed if anything changed.
  const Mat4& Current();
  int depth() const { return depth_; }
  int rotations() const { return levels_[depth_].rotation_count; }

 private:
  struct Level {
    Mat4 parent;
    Mat4 matrix;
    float scale[3];
    float translation[3];
    std::array<std::array<float, 4>, kRotations> rotation;  // degrees, axis
    int rotation_count;
    bool composed;
  };
  static void Start(Level& level, const Mat4& parent);
  static void Compose(Level& level);
  // Sets the current level's translation or scale and drops its rotations.
  void Restart(float* field, float x, float y, float z);

  std::array<Level, kLevels> levels_;
  int depth_ = 0;
};

}  // namespace qbx
