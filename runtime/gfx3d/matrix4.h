// 4 x 4 float matrices for the 3D scene, column-major as GL takes them
// (element [c * 4 + r] is row r of column c). The camera, projection,
// transform stack and picking all build their matrices here, so what the
// scene stores is exactly what GL is given.
#pragma once

namespace qbx {

struct Mat4 {
  float m[16];
  static Mat4 Identity();
  const float* data() const { return m; }
  bool operator==(const Mat4& o) const;
};

// a × b: b is applied first.
Mat4 operator*(const Mat4& a, const Mat4& b);

Mat4 Translation(float x, float y, float z);
Mat4 Scaling(float x, float y, float z);
// Turn by `radians` about the unit axis (x, y, z), counter-clockwise when
// the axis points at the viewer.
Mat4 Rotation(float radians, float x, float y, float z);
// The perspective and orthographic boxes of glFrustum and glOrtho.
Mat4 Frustum(float left, float right, float bottom, float top, float near, float far);
Mat4 Ortho(float left, float right, float bottom, float top, float near, float far);
// The camera at eye looking at target with up roughly up. False (and *out
// untouched) when eye and target coincide.
bool LookAt(const float eye[3], const float target[3], const float up[3], Mat4* out);
// False when the matrix has no inverse.
bool Invert(const Mat4& a, Mat4* out);

// m × (x, y, z, w).
void Transform(const Mat4& m, const float in[4], float out[4]);

// The six planes (a, b, c, d: a point p is inside when a·x + b·y + c·z + d
// >= 0) of the box that `clip` (projection × view) maps to the unit cube:
// left, right, bottom, top, near, far; each normal has length 1.
void FrustumPlanes(const Mat4& clip, float planes[6][4]);

}  // namespace qbx
