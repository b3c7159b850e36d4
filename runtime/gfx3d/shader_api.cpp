// GL 2.0 shader entry points (see shader_api.h).
#include "gfx3d/shader_api.h"

#include <cstdio>

#include "platform/platform.h"

namespace qbx {
namespace {
ShaderApi g_api;

template <typename Fn>
void Load(Fn& fn, const char* name) {
  fn = reinterpret_cast<Fn>(platform::GLProcAddress(name));
}

bool VersionAtLeast2() {
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0;
  return v && std::sscanf(v, "%d", &major) == 1 && major >= 2;
}
}  // namespace

bool ShaderApi::Complete() const {
  return CreateShader && ShaderSource && CompileShader && GetShaderiv && GetShaderInfoLog &&
         DeleteShader && CreateProgram && AttachShader && LinkProgram && GetProgramiv &&
         GetProgramInfoLog && DeleteProgram && UseProgram && GetUniformLocation && Uniform1f &&
         Uniform1i && GetAttribLocation && VertexAttrib1f;
}

const ShaderApi& Shaders() { return g_api; }

void LoadShaderApi() {
  g_api = ShaderApi{};
  if (platform::SwitchedOn("QBX_NO_SHADERS") || !VersionAtLeast2()) return;
  Load(g_api.CreateShader, "glCreateShader");
  Load(g_api.ShaderSource, "glShaderSource");
  Load(g_api.CompileShader, "glCompileShader");
  Load(g_api.GetShaderiv, "glGetShaderiv");
  Load(g_api.GetShaderInfoLog, "glGetShaderInfoLog");
  Load(g_api.DeleteShader, "glDeleteShader");
  Load(g_api.CreateProgram, "glCreateProgram");
  Load(g_api.AttachShader, "glAttachShader");
  Load(g_api.LinkProgram, "glLinkProgram");
  Load(g_api.GetProgramiv, "glGetProgramiv");
  Load(g_api.GetProgramInfoLog, "glGetProgramInfoLog");
  Load(g_api.DeleteProgram, "glDeleteProgram");
  Load(g_api.UseProgram, "glUseProgram");
  Load(g_api.GetUniformLocation, "glGetUniformLocation");
  Load(g_api.Uniform1f, "glUniform1f");
  Load(g_api.Uniform1i, "glUniform1i");
  Load(g_api.GetAttribLocation, "glGetAttribLocation");
  Load(g_api.VertexAttrib1f, "glVertexAttrib1f");
}

}  // namespace qbx
