// Extension entry points that the 2D and 3D renderers use, loaded through
// the platform's GL loader when the extension string offers them. Every
// pointer is null when its extension is absent.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

namespace qbx {

struct GLExtensions {
  // GL_ARB_multitexture group (with the buffer-object entry points).
  PFNGLACTIVETEXTUREARBPROC ActiveTextureARB = nullptr;
  PFNGLMULTITEXCOORD2FARBPROC MultiTexCoord2fARB = nullptr;
  PFNGLCLIENTACTIVETEXTUREARBPROC ClientActiveTextureARB = nullptr;
  PFNGLGENBUFFERSARBPROC GenBuffersARB = nullptr;
  PFNGLBINDBUFFERARBPROC BindBufferARB = nullptr;
  PFNGLBUFFERDATAARBPROC BufferDataARB = nullptr;
  PFNGLDELETEBUFFERSARBPROC DeleteBuffersARB = nullptr;
  PFNGLMAPBUFFERARBPROC MapBufferARB = nullptr;
  PFNGLUNMAPBUFFERARBPROC UnmapBufferARB = nullptr;
  PFNGLGETBUFFERPARAMETERIVARBPROC GetBufferParameterivARB = nullptr;
  // GL_ARB_fragment_program group (shader objects).
  PFNGLCREATEPROGRAMOBJECTARBPROC CreateProgramObjectARB = nullptr;
  PFNGLDELETEOBJECTARBPROC DeleteObjectARB = nullptr;
  PFNGLCREATESHADEROBJECTARBPROC CreateShaderObjectARB = nullptr;
  PFNGLSHADERSOURCEARBPROC ShaderSourceARB = nullptr;
  PFNGLCOMPILESHADERARBPROC CompileShaderARB = nullptr;
  PFNGLGETOBJECTPARAMETERIVARBPROC GetObjectParameterivARB = nullptr;
  PFNGLATTACHOBJECTARBPROC AttachObjectARB = nullptr;
  PFNGLGETINFOLOGARBPROC GetInfoLogARB = nullptr;
  PFNGLLINKPROGRAMARBPROC LinkProgramARB = nullptr;
  PFNGLUSEPROGRAMOBJECTARBPROC UseProgramObjectARB = nullptr;
  PFNGLGETUNIFORMLOCATIONARBPROC GetUniformLocationARB = nullptr;
  PFNGLUNIFORM1FARBPROC Uniform1fARB = nullptr;
  PFNGLUNIFORM1IARBPROC Uniform1iARB = nullptr;
  PFNGLGETATTRIBLOCATIONARBPROC GetAttribLocationARB = nullptr;
  PFNGLVERTEXATTRIB1FARBPROC VertexAttrib1fARB = nullptr;
};

const GLExtensions& GLExt();
// Loads both groups for the current context.
void LoadGLExtensions();
// The context's extension names, space-separated (empty before a context).
const char* GLExtensionString();

}  // namespace qbx
