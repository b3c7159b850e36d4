// Extension entry point loading (see gl_extensions.h).
#include "gfx2d/gl_extensions.h"

#include <cstring>
#include <string>

#include "platform/platform.h"

namespace qbx {
namespace {
// The table GLExt hands out; LoadGLExtensions resets it to all-null before filling it, so pointers
// from an earlier load never outlive it.
GLExtensions g_ext;
// Owns the copy of the extension names, so the pointer GLExtensionString returns stays valid until
// the next LoadGLExtensions rewrites this string.
std::string g_extension_string;

// Core profiles list extensions one by one; compatibility contexts still
// answer the old single string, which is what the tests below search.
void ReadExtensionString() {
  // Clearing first means that when glGetString fails and returns null, the string ends up empty
  // rather than keeping the previous context's names.
  g_extension_string.clear();
  const char* s = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (s) g_extension_string = s;
}
}  // namespace

// Reads give whatever the last LoadGLExtensions stored; before any load, every pointer is null.
const GLExtensions& GLExt() { return g_ext; }

const char* GLExtensionString() { return g_extension_string.c_str(); }

// Order matters: the names are read first, then the table is reset, and only then are the groups
// filled by testing those names.
void LoadGLExtensions() {
  ReadExtensionString();
  // Resetting here keeps a group that this context lacks at null, even if an earlier load had
  // filled it.
  g_ext = GLExtensions{};
  const char* ext = g_extension_string.c_str();
  // strstr only checks whether the name occurs anywhere in the space-separated list; a group is
  // loaded only when its name is found.
  if (std::strstr(ext, "GL_ARB_multitexture")) {
    platform::LoadGLProc(g_ext.ActiveTextureARB, "glActiveTextureARB");
    platform::LoadGLProc(g_ext.MultiTexCoord2fARB, "glMultiTexCoord2fARB");
    platform::LoadGLProc(g_ext.ClientActiveTextureARB, "glClientActiveTextureARB");
    platform::LoadGLProc(g_ext.GenBuffersARB, "glGenBuffersARB");
    platform::LoadGLProc(g_ext.BindBufferARB, "glBindBufferARB");
    platform::LoadGLProc(g_ext.BufferDataARB, "glBufferDataARB");
    platform::LoadGLProc(g_ext.DeleteBuffersARB, "glDeleteBuffersARB");
    platform::LoadGLProc(g_ext.MapBufferARB, "glMapBufferARB");
    platform::LoadGLProc(g_ext.UnmapBufferARB, "glUnmapBufferARB");
    platform::LoadGLProc(g_ext.GetBufferParameterivARB, "glGetBufferParameterivARB");
  }
  // Tested on its own, so either group can be present without the other.
  if (std::strstr(ext, "GL_ARB_fragment_program")) {
    platform::LoadGLProc(g_ext.CreateProgramObjectARB, "glCreateProgramObjectARB");
    platform::LoadGLProc(g_ext.DeleteObjectARB, "glDeleteObjectARB");
    platform::LoadGLProc(g_ext.CreateShaderObjectARB, "glCreateShaderObjectARB");
    platform::LoadGLProc(g_ext.ShaderSourceARB, "glShaderSourceARB");
    platform::LoadGLProc(g_ext.CompileShaderARB, "glCompileShaderARB");
    platform::LoadGLProc(g_ext.GetObjectParameterivARB, "glGetObjectParameterivARB");
    platform::LoadGLProc(g_ext.AttachObjectARB, "glAttachObjectARB");
    platform::LoadGLProc(g_ext.GetInfoLogARB, "glGetInfoLogARB");
    platform::LoadGLProc(g_ext.LinkProgramARB, "glLinkProgramARB");
    platform::LoadGLProc(g_ext.UseProgramObjectARB, "glUseProgramObjectARB");
    platform::LoadGLProc(g_ext.GetUniformLocationARB, "glGetUniformLocationARB");
    platform::LoadGLProc(g_ext.Uniform1fARB, "glUniform1fARB");
    platform::LoadGLProc(g_ext.Uniform1iARB, "glUniform1iARB");
    platform::LoadGLProc(g_ext.GetAttribLocationARB, "glGetAttribLocationARB");
    platform::LoadGLProc(g_ext.VertexAttrib1fARB, "glVertexAttrib1fARB");
  }
}

}  // namespace qbx
