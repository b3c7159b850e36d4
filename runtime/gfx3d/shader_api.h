// The GL 2.0 shader entry points, loaded through the platform's GL loader
// when the context reports version 2.0 or later. Every pointer is null
// otherwise, and Complete() tells whether all of them were found.
// QBX_NO_SHADERS=1 in the environment loads none, as on a GL 1.x driver
// (the tests run the shader commands that way too).
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

namespace qbx {

struct ShaderApi {
  PFNGLCREATESHADERPROC CreateShader = nullptr;
  PFNGLSHADERSOURCEPROC ShaderSource = nullptr;
  PFNGLCOMPILESHADERPROC CompileShader = nullptr;
  PFNGLGETSHADERIVPROC GetShaderiv = nullptr;
  PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog = nullptr;
  PFNGLDELETESHADERPROC DeleteShader = nullptr;
  PFNGLCREATEPROGRAMPROC CreateProgram = nullptr;
  PFNGLATTACHSHADERPROC AttachShader = nullptr;
  PFNGLLINKPROGRAMPROC LinkProgram = nullptr;
  PFNGLGETPROGRAMIVPROC GetProgramiv = nullptr;
  PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog = nullptr;
  PFNGLDELETEPROGRAMPROC DeleteProgram = nullptr;
  PFNGLUSEPROGRAMPROC UseProgram = nullptr;
  PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation = nullptr;
  PFNGLUNIFORM1FPROC Uniform1f = nullptr;
  PFNGLUNIFORM1IPROC Uniform1i = nullptr;
  PFNGLGETATTRIBLOCATIONPROC GetAttribLocation = nullptr;
  PFNGLVERTEXATTRIB1FPROC VertexAttrib1f = nullptr;

  bool Complete() const;
};

// Loads the entry points for the current context (once one exists).
void LoadShaderApi();
const ShaderApi& Shaders();

}  // namespace qbx
