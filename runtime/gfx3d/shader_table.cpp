// GLSL shader slots (see shader_table.h).
#include "gfx3d/shader_table.h"

#include <string>
#include <vector>

#include "core/status.h"
#include "files/pack.h"
#include "files/whole_file.h"
#include "gfx3d/shader_api.h"

namespace qbx {
namespace {

// False for a null or empty name, a name the main pack cannot resolve, or a file that cannot be
// read. The reason text is not passed on.
bool ReadSource(const char* name, std::string* source) {
  std::string resolved, reason;
  return name && *name && ResolvePath(MainPack(), name, &resolved, true) &&
         ReadWholeFile(resolved, source, &reason);
}

void ReportLog(GLuint object, bool program, ShaderReporter report) {
  const ShaderApi& gl = Shaders();
  GLint length = 0;
  (program ? gl.GetProgramiv : gl.GetShaderiv)(object, GL_INFO_LOG_LENGTH, &length);
  // A length of 0 or 1 means the log holds at most its terminating NUL, so nothing is reported.
  if (length <= 1) return;
  // One byte more than GL asked for, all zeros, so the text stays terminated whatever GL writes.
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  (program ? gl.GetProgramInfoLog : gl.GetShaderInfoLog)(object, length, nullptr, text.data());
  report(text.data());
}

// A shader of the type compiled from the file; 0 in *shader only when GL
// could not make one. False after reporting when it does not compile.
bool Compile(GLenum type, const char* file, GLuint* shader, ShaderReporter report) {
  const ShaderApi& gl = Shaders();
  const char* failed = type == GL_VERTEX_SHADER ? "vertex shader failed" : "fragment shader failed";
  std::string source;
  // An unreadable file sets the no-such-file status and reports two texts. *shader is left as it
  // was, which is 0 after Clear.
  if (!ReadSource(file, &source)) {
    SetStatus(kStatusNoSuchFile);
    report((std::string("cannot read shader file: ") + (file ? file : "")).c_str());
    report(failed);
    return false;
  }
  *shader = gl.CreateShader(type);
  const GLchar* text = source.c_str();
  const GLint length = static_cast<GLint>(source.size());
  // Passing the length means GL does not scan the source for its terminator.
  gl.ShaderSource(*shader, 1, &text, &length);
  gl.CompileShader(*shader);
  GLint ok = 0;
  gl.GetShaderiv(*shader, GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  ReportLog(*shader, false, report);
  report(failed);
  return false;
}

}  // namespace

// Returns 0 for a slot outside 0..254 and for a slot whose program did not link, even when a
// program object exists in it.
GLuint ShaderTable::program(int32_t slot) const {
  return slot >= 0 && slot < kSlots && slots_[slot].linked ? slots_[slot].program : 0;
}

void ShaderTable::Clear(Slot& s) {
  const ShaderApi& gl = Shaders();
  // Without the entry points no objects can have been created, so the slot is left untouched.
  if (!gl.Complete()) return;
  if (s.program) gl.DeleteProgram(s.program);
  if (s.vertex) gl.DeleteShader(s.vertex);
  if (s.fragment) gl.DeleteShader(s.fragment);
  s = Slot{};
}

void ShaderTable::Release() {
  // UseProgram(0) is called only when a slot was current.
  if (current_ >= 0 && Shaders().Complete()) Shaders().UseProgram(0);
  current_ = -1;
  for (Slot& s : slots_) Clear(s);
}

bool ShaderTable::Load(int32_t slot, const char* vertex_file, const char* fragment_file,
                       ShaderReporter report) {
  if (!Shaders().Complete()) {
    report("No OpenGL 2.0 Shader Support");
    return false;
  }
  // A slot outside 0..254 sets the out-of-memory status and reports nothing.
  if (slot < 0 || slot >= kSlots) {
    SetStatus(kStatusOutOfMemory);
    return false;
  }
  // The old program goes before building. A failed load therefore leaves the slot unusable rather
  // than holding its previous program.
  Clear(slots_[slot]);
  const bool linked = Build(slots_[slot], vertex_file, fragment_file, report);
  // A slot in use goes on in use with what it holds now.
  if (slot == current_) Use(slot);
  return linked;
}

bool ShaderTable::Build(Slot& s, const char* vertex_file, const char* fragment_file,
                        ShaderReporter report) {
  const ShaderApi& gl = Shaders();
  // Stops at the first failure. The fragment file is not even read when the vertex shader fails.
  if (!Compile(GL_VERTEX_SHADER, vertex_file, &s.vertex, report)) return false;
  if (!Compile(GL_FRAGMENT_SHADER, fragment_file, &s.fragment, report)) return false;
  s.program = gl.CreateProgram();
  gl.AttachShader(s.program, s.vertex);
  gl.AttachShader(s.program, s.fragment);
  gl.LinkProgram(s.program);
  GLint ok = 0;
  gl.GetProgramiv(s.program, GL_LINK_STATUS, &ok);
  if (!ok) {
    ReportLog(s.program, true, report);
    report("link shader failed");
    return false;
  }
  // program() looks only at this flag, so an unlinked slot never becomes the GL program.
  s.linked = true;
  return true;
}

void ShaderTable::Use(int32_t slot) {
  const ShaderApi& gl = Shaders();
  // current_ keeps a valid slot even when it has no linked program. A later successful Load of
  // that slot then makes it active through the check in Load.
  current_ = slot >= 0 && slot < kSlots ? slot : -1;
  // A slot without a linked program draws as if no shader were current.
  if (gl.Complete()) gl.UseProgram(CurrentProgram());
}

GLint ShaderTable::Find(const char* name, bool attribute, ShaderReporter report) const {
  const GLuint p = CurrentProgram();
  // No program current or a null name returns -1 without a report. Only a failed lookup in a real
  // program is reported.
  if (!p || !name) return -1;
  const ShaderApi& gl = Shaders();
  const GLint at = attribute ? gl.GetAttribLocation(p, name) : gl.GetUniformLocation(p, name);
  if (at < 0 && report) {
    report((std::string(attribute ? "undefined attrib:" : "undefined uniform:") + name).c_str());
  }
  return at;
}

void ShaderTable::SetFloat(const char* name, float value, ShaderReporter report) {
  const GLint at = Find(name, false, report);
  if (at >= 0) Shaders().Uniform1f(at, value);
}

void ShaderTable::SetInt(const char* name, int32_t value, ShaderReporter report) {
  const GLint at = Find(name, false, report);
  if (at >= 0) Shaders().Uniform1i(at, value);
}

// With no reporter, a uniform the program lacks is skipped silently.
void ShaderTable::SetIntQuietly(const char* name, int32_t value) { SetInt(name, value, nullptr); }

void ShaderTable::SetAttribute(const char* name, float value, ShaderReporter report) {
  const GLint at = Find(name, true, report);
  if (at >= 0) Shaders().VertexAttrib1f(static_cast<GLuint>(at), value);
}

}  // namespace qbx
