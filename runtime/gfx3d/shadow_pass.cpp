// The stencil shadow pass (see scene.h). While it is open, shadow volumes
// only toggle stencil bits (an odd count of volume faces in front of a
// surface means the surface is in shadow); closing it lays the effect
// light's colour at half strength over every pixel with a set bit.
#include <GL/gl.h>

#include "gfx3d/scene.h"
#include "gfx3d/shader_api.h"

namespace qbx {

void Dizevide3D::SetShadowPass(bool open) {
  if (open == shadow_open_) return;
  shadow_open_ = open;
  GLStateCache& gl = r_->state_cache;
  if (open) {
    glShadeModel(GL_FLAT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl.Enable(GL_STENCIL_TEST);
    glDepthMask(GL_FALSE);
    glStencilFunc(GL_ALWAYS, 0, 0);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
    return;
  }
  glCullFace(GL_BACK);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  // One rectangle over the viewport, at the near plane so that no depth
  // hides it, flat in the light's colour whatever lights, fog, textures or
  // shader the scene has on.
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_CULL_FACE);
  const GLuint program = shaders.CurrentProgram();
  if (program) Shaders().UseProgram(0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glStencilFunc(GL_NOTEQUAL, 0, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  float colour[4];
  UnpackColour(effect_colour_, 0.5f, colour);
  glColor4fv(colour);
  glBegin(GL_TRIANGLE_FAN);
  glVertex3f(-1, -1, -1);
  glVertex3f(1, -1, -1);
  glVertex3f(1, 1, -1);
  glVertex3f(-1, 1, -1);
  glEnd();
  if (program) Shaders().UseProgram(program);
  glPopAttrib();
  // The blend function is the cache's to know.
  gl.Invalidate();
  gl.ForgetColour();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();

  glShadeModel(GL_SMOOTH);
  gl.Enable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  gl.Disable(GL_STENCIL_TEST);
  glClear(GL_STENCIL_BUFFER_BIT);
  ApplyCulling();
}

}  // namespace qbx
