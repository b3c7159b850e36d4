// Lights and fog of the 3D scene (see scene.h). Light positions and
// directions are given in world space and placed with the camera in force
// when the light is set, the way GL keeps them in eye space.
#include <GL/gl.h>

#include <cmath>

#include "gfx3d/scene.h"

namespace qbx {
namespace {

constexpr float kMarkerLength = 500;
constexpr int32_t kMarkerColour = 0x80C8FF;
constexpr int32_t kSpotMarkerColour = 0x6CAAE1;

// Unit vector of v, or `fallback` when v has no length.
void Direction(const float v[3], const float fallback[3], float out[3]) {
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int i = 0; i < 3; ++i) out[i] = len > 0 && std::isfinite(len) ? v[i] / len : fallback[i];
}

}  // namespace

void Dizevide3D::LightOff(int slot) {
  glDisable(GL_LIGHT0 + slot);
  light_mask_ &= static_cast<uint8_t>(~(1u << slot));
  if (light_mask_ == 0) r_->state_cache.Disable(GL_LIGHTING);
}

void Dizevide3D::SetLight(int32_t slot, int32_t colour, const float p[3], const float d[3],
                          float angle) {
  BeforeGL();
  if (slot < 0) {
    effect_on_ = std::fabs(angle) >= 0.00001f;
    if (effect_on_) {
      effect_colour_ = colour;
      for (int i = 0; i < 3; ++i) effect_position_[i] = p[i];
    }
    effect_mode_ = slot == -1 ? LightEffect::kBump
                   : slot == -3 ? LightEffect::kShadows
                                : LightEffect::kCel;
    // The pass is open exactly while shadows are the effect in force.
    SetShadowPass(effect_on_ && effect_mode_ == LightEffect::kShadows);
  }
  slot &= 7;  // the eight GL lights
  if (angle == 0) {
    LightOff(slot);
    return;
  }
  const GLenum light = GL_LIGHT0 + static_cast<GLenum>(slot);
  r_->state_cache.Enable(GL_LIGHTING);
  glEnable(light);
  light_mask_ |= static_cast<uint8_t>(1u << slot);
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
  r_->state_cache.Enable(GL_COLOR_MATERIAL);

  float diffuse[4];
  UnpackColour(colour, 1, diffuse);
  static const float kNoSpecular[4] = {0, 0, 0, 1};
  static const float kDown[3] = {0, 0, -1};
  glLightfv(light, GL_DIFFUSE, diffuse);

  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  const bool placed = p[0] != 0 || p[1] != 0 || p[2] != 0 || d[0] != 0 || d[1] != 0 || d[2] != 0;
  if (!placed) {
    // Straight from the viewer, whatever the camera.
    static const float kFromViewer[4] = {0, 0, 1, 0};
    glLoadIdentity();
    glLightfv(light, GL_POSITION, kFromViewer);
    glLightfv(light, GL_SPECULAR, kNoSpecular);
    glLightf(light, GL_SPOT_CUTOFF, 180);
    glPopMatrix();
    return;
  }
  const float position[4] = {p[0], p[1], p[2], 1};
  float dir[3];
  Direction(d, kDown, dir);
  const bool spot = angle != 180 && angle <= 90;
  if (spot) {
    // GL takes cut-offs of 0 to 90 only; a negative angle means its size.
    glLightf(light, GL_SPOT_CUTOFF, std::fmin(std::fabs(angle), 90.0f));
    glLightfv(light, GL_POSITION, position);
    glLightfv(light, GL_SPOT_DIRECTION, dir);
    glLightfv(light, GL_SPECULAR, diffuse);
  } else if (angle != 180) {
    glLightf(light, GL_SPOT_CUTOFF, 180);
    glLightfv(light, GL_POSITION, position);
    glLightfv(light, GL_SPECULAR, diffuse);
  } else {
    const float towards[4] = {-dir[0], -dir[1], -dir[2], 0};
    glLightf(light, GL_SPOT_CUTOFF, 180);
    glLightfv(light, GL_POSITION, towards);
    glLightfv(light, GL_SPECULAR, kNoSpecular);
  }
  glPopMatrix();

  if (light_markers) {
    DrawDebugPoint(p[0], p[1], p[2], 40, kMarkerColour);
    if (spot) {
      const float end[3] = {p[0] + kMarkerLength * dir[0], p[1] + kMarkerLength * dir[1],
                            p[2] + kMarkerLength * dir[2]};
      DrawDebugLine(p, end, 3, kSpotMarkerColour);
    }
  }
}

void Dizevide3D::SetCameraLight(int32_t slot, int32_t colour) {
  const float towards[3] = {-eye_[0], -eye_[1], -eye_[2]};
  SetLight(slot, colour, eye_, towards, 180);
}

void Dizevide3D::SetFog(int32_t colour, bool exponential, float b, float c) {
  BeforeGL();
  GLStateCache& gl = r_->state_cache;
  if (colour == -1) {
    gl.Disable(GL_FOG);
    return;
  }
  gl.Enable(GL_FOG);
  if (exponential) {
    glFogi(GL_FOG_MODE, GL_EXP);
    glFogf(GL_FOG_DENSITY, b);
  } else {
    if (b == 0 && c == 0) {
      b = near_;
      c = far_;
    }
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, b);
    glFogf(GL_FOG_END, c);
  }
  float rgba[4];
  UnpackColour(colour, 0, rgba);
  glFogfv(GL_FOG_COLOR, rgba);
}

}  // namespace qbx
