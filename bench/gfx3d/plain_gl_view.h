// The plain-GL references of the 3D benchmarks start each frame the way the
// scene does: depth cleared, the whole window, the same perspective, no
// camera transform, the depth test on. Header-only, for the benchmarks.
#pragma once

#include <GL/gl.h>

#include <cmath>

namespace qbx::bench {

inline void BeginPlainGLView(int width, int height, float fov, float near, float far) {
  glClear(GL_DEPTH_BUFFER_BIT);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const float h = near * std::tan(fov * 3.14159265f / 360);
  const float w = h * static_cast<float>(width) / static_cast<float>(height);
  glFrustum(-w, w, -h, h, near, far);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
}

}  // namespace qbx::bench
