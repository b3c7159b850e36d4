// Extension entry point loading (see gl_extensions.h).
#include "gfx2d/gl_extensions.h"

#include <cstring>
#include <string>

#include "platform/platform.h"

namespace qbx {
namespace {
GLExtensions g_ext;
std::string g_extension_string;

template <typename Fn>
void Load(Fn& fn, const char* name) {
  fn = reinterpret_cast<Fn>(platform::GLProcAddress(name));
}

// Core profiles list extensions one by one; compatibility contexts still
// answer the old single string, which is what the tests below search.
void ReadExtensionString() {
  g_extension_string.clear();
  const char* s = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (s) g_extension_string = s;
}
}  // namespace

const GLExtensions& GLExt() { return g_ext; }

const char* GLExtensionString() { return g_extension_string.c_str(); }

void LoadGLExtensions() {
  ReadExtensionString();
  g_ext = GLExtensions{};
  const char* ext = g_extension_string.c_str();
  if (std::strstr(ext, "GL_ARB_multitexture")) {
    Load(g_ext.ActiveTextureARB, "glActiveTextureARB");
    Load(g_ext.MultiTexCoord2fARB, "glMultiTexCoord2fARB");
    Load(g_ext.ClientActiveTextureARB, "glClientActiveTextureARB");
    Load(g_ext.GenBuffersARB, "glGenBuffersARB");
    Load(g_ext.BindBufferARB, "glBindBufferARB");
    Load(g_ext.BufferDataARB, "glBufferDataARB");
    Load(g_ext.DeleteBuffersARB, "glDeleteBuffersARB");
    Load(g_ext.MapBufferARB, "glMapBufferARB");
    Load(g_ext.UnmapBufferARB, "glUnmapBufferARB");
    Load(g_ext.GetBufferParameterivARB, "glGetBufferParameterivARB");
  }
  if (std::strstr(ext, "GL_ARB_fragment_program")) {
    Load(g_ext.CreateProgramObjectARB, "glCreateProgramObjectARB");
    Load(g_ext.DeleteObjectARB, "glDeleteObjectARB");
    Load(g_ext.CreateShaderObjectARB, "glCreateShaderObjectARB");
    Load(g_ext.ShaderSourceARB, "glShaderSourceARB");
    Load(g_ext.CompileShaderARB, "glCompileShaderARB");
    Load(g_ext.GetObjectParameterivARB, "glGetObjectParameterivARB");
    Load(g_ext.AttachObjectARB, "glAttachObjectARB");
    Load(g_ext.GetInfoLogARB, "glGetInfoLogARB");
    Load(g_ext.LinkProgramARB, "glLinkProgramARB");
    Load(g_ext.UseProgramObjectARB, "glUseProgramObjectARB");
    Load(g_ext.GetUniformLocationARB, "glGetUniformLocationARB");
    Load(g_ext.Uniform1fARB, "glUniform1fARB");
    Load(g_ext.Uniform1iARB, "glUniform1iARB");
    Load(g_ext.GetAttribLocationARB, "glGetAttribLocationARB");
    Load(g_ext.VertexAttrib1fARB, "glVertexAttrib1fARB");
  }
}

}  // namespace qbx
