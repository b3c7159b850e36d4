// GL 2.0 shader entry points (see shader_api.h).
#include "gfx3d/shader_api.h"

#include <cstdio>

#include "platform/platform.h"

namespace qbx {
namespace {
// The single set of entry points for the process. LoadShaderApi overwrites it whole, so the
// reference that Shaders() returns always shows the latest load.
ShaderApi g_api;

bool VersionAtLeast2() {
  // With no current context this string can be null, and the function then answers false.
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0;
  // Only the leading integer is read. For example, "2.1 ..." gives 2 and passes, while "1.5 ..."
  // gives 1 and fails.
  return v && std::sscanf(v, "%d", &major) == 1 && major >= 2;
}
}  // namespace

// True only when all eighteen pointers were found. Load, Use, Clear and Release check this before
// calling into GL, so one missing entry point turns shader support off as a whole.
bool ShaderApi::Complete() const {
  return CreateShader && ShaderSource && CompileShader && GetShaderiv && GetShaderInfoLog &&
         DeleteShader && CreateProgram && AttachShader && LinkProgram && GetProgramiv &&
         GetProgramInfoLog && DeleteProgram && UseProgram && GetUniformLocation && Uniform1f &&
         Uniform1i && GetAttribLocation && VertexAttrib1f;
}

const ShaderApi& Shaders() { return g_api; }

void LoadShaderApi() {
  // Reset first, so pointers from an earlier context cannot survive when the switch below or an
  // old GL version skips loading.
  g_api = ShaderApi{};
  // With the environment switch on, every pointer stays null, as on a GL 1.x driver.
  if (platform::SwitchedOn("QBX_NO_SHADERS") || !VersionAtLeast2()) return;
  platform::LoadGLProc(g_api.CreateShader, "glCreateShader");
  platform::LoadGLProc(g_api.ShaderSource, "glShaderSource");
  platform::LoadGLProc(g_api.CompileShader, "glCompileShader");
  platform::LoadGLProc(g_api.GetShaderiv, "glGetShaderiv");
  platform::LoadGLProc(g_api.GetShaderInfoLog, "glGetShaderInfoLog");
  platform::LoadGLProc(g_api.DeleteShader, "glDeleteShader");
  platform::LoadGLProc(g_api.CreateProgram, "glCreateProgram");
  platform::LoadGLProc(g_api.AttachShader, "glAttachShader");
  platform::LoadGLProc(g_api.LinkProgram, "glLinkProgram");
  platform::LoadGLProc(g_api.GetProgramiv, "glGetProgramiv");
  platform::LoadGLProc(g_api.GetProgramInfoLog, "glGetProgramInfoLog");
  platform::LoadGLProc(g_api.DeleteProgram, "glDeleteProgram");
  platform::LoadGLProc(g_api.UseProgram, "glUseProgram");
  platform::LoadGLProc(g_api.GetUniformLocation, "glGetUniformLocation");
  platform::LoadGLProc(g_api.Uniform1f, "glUniform1f");
  platform::LoadGLProc(g_api.Uniform1i, "glUniform1i");
  platform::LoadGLProc(g_api.GetAttribLocation, "glGetAttribLocation");
  platform::LoadGLProc(g_api.VertexAttrib1f, "glVertexAttrib1f");
}

}  // namespace qbx
