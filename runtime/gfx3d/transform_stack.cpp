// Object transform stack (see transform_stack.h).
//
// A level is always composed from the matrix it started from: translation,
// then the rotations from the last added to the first, then the scale. A
// rotation added after a draw therefore turns the object once more without
// moving or scaling it a second time.
#include "gfx3d/transform_stack.h"

#include <cmath>

namespace qbx {

namespace {
constexpr float kRadiansPerDegree = 0.017453292f;
}

void TransformStack::Start(Level& level, const Mat4& parent) {
  level.parent = parent;
  level.matrix = parent;
  level.scale[0] = level.scale[1] = level.scale[2] = 1;
  level.translation[0] = level.translation[1] = level.translation[2] = 0;
  level.rotation_count = 0;
  level.composed = true;
}

void TransformStack::Compose(Level& level) {
  Mat4 m = level.parent;
  const float* t = level.translation;
  if (t[0] != 0 || t[1] != 0 || t[2] != 0) m = m * Translation(t[0], t[1], t[2]);
  for (int i = level.rotation_count; i-- > 0;) {
    const auto& r = level.rotation[i];
    const float len = std::sqrt(r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
    if (!(len >= 0.0001f)) continue;  // no axis to turn about
    m = m * Rotation(r[0] * kRadiansPerDegree, r[1] / len, r[2] / len, r[3] / len);
  }
  const float* s = level.scale;
  if (s[0] != 1 || s[1] != 1 || s[2] != 1) m = m * Scaling(s[0], s[1], s[2]);
  level.matrix = m;
  level.composed = true;
}

void TransformStack::Reset() {
  depth_ = 0;
  Start(levels_[0], Mat4::Identity());
}

void TransformStack::Push() {
  if (depth_ == kLevels - 1) return;
  const Mat4 parent = Current();
  ++depth_;
  Start(levels_[depth_], parent);
}

void TransformStack::Pop() {
  if (depth_ > 0) {
    --depth_;
  } else {
    Reset();
  }
}

void TransformStack::Restart(float* field, float x, float y, float z) {
  field[0] = x;
  field[1] = y;
  field[2] = z;
  Level& l = levels_[depth_];
  l.matrix = l.parent;
  l.rotation_count = 0;
  l.composed = false;
}

void TransformStack::Move(float x, float y, float z) {
  Restart(levels_[depth_].translation, x, y, z);
}

void TransformStack::Scale(float x, float y, float z) { Restart(levels_[depth_].scale, x, y, z); }

void TransformStack::Rotate(float degrees, float x, float y, float z) {
  Level& l = levels_[depth_];
  if (l.rotation_count == kRotations) return;
  l.rotation[l.rotation_count++] = {degrees, x, y, z};
  l.composed = false;
}

const Mat4& TransformStack::Current() {
  Level& l = levels_[depth_];
  if (!l.composed) Compose(l);
  return l.matrix;
}

}  // namespace qbx
