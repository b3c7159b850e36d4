// 4 x 4 matrices (see matrix4.h).
#include "gfx3d/matrix4.h"

#include <cmath>
#include <cstring>

namespace qbx {
namespace {

// A zero-length vector is left as it is, still zero, rather than divided by zero.
void Normalise(float v[3]) {
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len > 0) {
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
  }
}

void Cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

// The identity matrix reads the same in row-major and column-major order.
Mat4 Mat4::Identity() { return Mat4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

// Compares bytes, not values: 0.0f and -0.0f count as different, and a NaN equals a copy with the
// same bits.
bool Mat4::operator==(const Mat4& o) const { return std::memcmp(m, o.m, sizeof m) == 0; }

Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int c = 0; c < 4; ++c) {
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      // a.m[k * 4 + row] is row `row` of column k, so this is the usual row-times-column sum.
      // Example: Translation(1,0,0) * Scaling(2,2,2) takes point (1,0,0) to (3,0,0); the scale
      // runs first, then the move.
      for (int k = 0; k < 4; ++k) s += a.m[k * 4 + row] * b.m[c * 4 + k];
      r.m[c * 4 + row] = s;
    }
  }
  return r;
}

Mat4 Translation(float x, float y, float z) {
  Mat4 r = Mat4::Identity();
  // Column-major order puts the offset in column 3, elements 12 to 14, where GL looks for it.
  r.m[12] = x;
  r.m[13] = y;
  r.m[14] = z;
  return r;
}

Mat4 Scaling(float x, float y, float z) {
  Mat4 r = Mat4::Identity();
  r.m[0] = x;
  r.m[5] = y;
  r.m[10] = z;
  return r;
}

Mat4 Rotation(float radians, float x, float y, float z) {
  const float c = std::cos(radians), s = std::sin(radians), t = 1 - c;
  Mat4 r = Mat4::Identity();
  // Axis-angle terms with t = 1 − cos. Example: π/2 about (0,0,1) gives m[0]=0, m[1]=1, m[4]=−1,
  // so (1,0,0) turns to (0,1,0). The axis length is not checked here.
  r.m[0] = x * x * t + c;
  r.m[1] = y * x * t + z * s;
  r.m[2] = x * z * t - y * s;
  r.m[4] = x * y * t - z * s;
  r.m[5] = y * y * t + c;
  r.m[6] = y * z * t + x * s;
  r.m[8] = x * z * t + y * s;
  r.m[9] = y * z * t - x * s;
  r.m[10] = z * z * t + c;
  return r;
}

Mat4 Frustum(float l, float r, float b, float t, float n, float f) {
  Mat4 m{};
  m.m[0] = 2 * n / (r - l);
  m.m[5] = 2 * n / (t - b);
  m.m[8] = (r + l) / (r - l);
  m.m[9] = (t + b) / (t - b);
  m.m[10] = -(f + n) / (f - n);
  // Puts −z into w, so the later divide by w makes the perspective. Example: l=−1, r=1, n=1 gives
  // m[0]=1.
  m.m[11] = -1;
  m.m[14] = -2 * f * n / (f - n);
  return m;
}

Mat4 Ortho(float l, float r, float b, float t, float n, float f) {
  Mat4 m = Mat4::Identity();
  m.m[0] = 2 / (r - l);
  m.m[5] = 2 / (t - b);
  // Negative, so a larger distance along −z maps towards +1 in depth, matching Frustum's
  // direction.
  m.m[10] = -2 / (f - n);
  m.m[12] = -(r + l) / (r - l);
  m.m[13] = -(t + b) / (t - b);
  m.m[14] = -(f + n) / (f - n);
  return m;
}

bool LookAt(const float eye[3], const float target[3], const float up[3], Mat4* out) {
  float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  if (f[0] == 0 && f[1] == 0 && f[2] == 0) return false;
  Normalise(f);
  float s[3];
  Cross(f, up, s);
  // An up vector along the line of sight (or zero) says nothing about the
  // roll: take the axis least aligned with the line of sight instead.
  if (s[0] * s[0] + s[1] * s[1] + s[2] * s[2] < 1e-12f) {
    float other[3] = {0, 0, 0};
    const float ax = std::fabs(f[0]), ay = std::fabs(f[1]), az = std::fabs(f[2]);
    // Sets the smallest component of f to 1; on a tie, y is chosen before x and x before z.
    // Example: f=(0,1,0) gives ax=0, ay=1, az=0, which picks x, so other=(1,0,0).
    other[ay <= ax && ay <= az ? 1 : (ax <= az ? 0 : 2)] = 1;
    Cross(f, other, s);
  }
  Normalise(s);
  float u[3];
  // s and f are unit vectors at right angles, so u comes out at unit length without normalising.
  Cross(s, f, u);
  Mat4 m = Mat4::Identity();
  // Rows 0, 1 and 2 of the rotation are s, u and −f. Each is stored across columns, at m[0], m[4]
  // and m[8] and so on.
  m.m[0] = s[0];
  m.m[4] = s[1];
  m.m[8] = s[2];
  m.m[1] = u[0];
  m.m[5] = u[1];
  m.m[9] = u[2];
  m.m[2] = -f[0];
  m.m[6] = -f[1];
  m.m[10] = -f[2];
  *out = m * Translation(-eye[0], -eye[1], -eye[2]);
  return true;
}

bool Invert(const Mat4& a, Mat4* out) {
  const float* m = a.m;
  float inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
           m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
           m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
           m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
            m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
           m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
           m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
           m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
            m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] +
           m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
           m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
            m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
            m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
           m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] +
           m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] -
            m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] +
            m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // Expansion along row 0: each m[0..3] times its cofactor, stored in inv[0, 4, 8, 12].
  const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  // On a zero or non-finite determinant, *out is left untouched.
  if (det == 0 || !std::isfinite(det)) return false;
  for (int i = 0; i < 16; ++i) out->m[i] = inv[i] / det;
  return true;
}

void Transform(const Mat4& m, const float in[4], float out[4]) {
  for (int r = 0; r < 4; ++r) {
    // m.m[c * 4 + r] is row r of column c, so out[r] is row r dotted with `in`.
    out[r] = m.m[r] * in[0] + m.m[4 + r] * in[1] + m.m[8 + r] * in[2] + m.m[12 + r] * in[3];
  }
}

void FrustumPlanes(const Mat4& clip, float planes[6][4]) {
  const float* c = clip.m;
  auto row = [&](int r, int k) { return c[k * 4 + r]; };
  for (int i = 0; i < 6; ++i) {
    const int axis = i / 2;
    const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
    float len = 0;
    for (int k = 0; k < 4; ++k) {
      // Plane i uses row 3 plus row i/2 for even i and minus it for odd i. Example: left (i=0) is
      // row 3 + row 0, right (i=1) is row 3 − row 0.
      planes[i][k] = row(3, k) + sign * row(axis, k);
      if (k < 3) len += planes[i][k] * planes[i][k];
    }
    len = std::sqrt(len);
    // Dividing by the normal's length makes d a true distance. A zero normal is left unscaled.
    if (len > 0) {
      for (int k = 0; k < 4; ++k) planes[i][k] /= len;
    }
  }
}

}  // namespace qbx
