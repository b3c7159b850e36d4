// GLSL shader slots of the 3D scene: 255 slots, each a program with its
// vertex and fragment shader, and the one in use. Failures are described to
// a reporter the caller passes (the commands pass the debug output), one
// text per call: a compile or link log first, then what failed.
#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>

namespace qbx {

using ShaderReporter = void (*)(const char* text);

class ShaderTable {
 public:
  static constexpr int kSlots = 255;

  // Deletes every program and shader (the context must still exist).
  void Release();

  // Builds slot from two source files (disk paths or memory files). False
  // on any failure, after reporting it; the slot keeps what was created,
  // but only a linked program can be made current.
  bool Load(int32_t slot, const char* vertex_file, const char* fragment_file,
            ShaderReporter report);
  // A slot below 255 becomes current; anything else switches shaders off.
  void Use(int32_t slot);
  // Setters on the current program; a name it does not have is reported.
  void SetFloat(const char* name, float value, ShaderReporter report);
  void SetInt(const char* name, int32_t value, ShaderReporter report);
  void SetAttribute(const char* name, float value, ShaderReporter report);
  // Sets an integer uniform only when the current program has it.
  void SetIntQuietly(const char* name, int32_t value);

  int32_t current() const { return current_; }
  GLuint program(int32_t slot) const;
  // The GL program in use by the scene, 0 for none.
  GLuint CurrentProgram() const { return current_ < 0 ? 0 : program(current_); }

 private:
  struct Slot {
    GLuint program = 0, vertex = 0, fragment = 0;
    bool linked = false;
  };
  void Clear(Slot& s);
  bool Build(Slot& s, const char* vertex_file, const char* fragment_file, ShaderReporter report);
  // Where the current program has the uniform or attribute, or -1 (then
  // reported, when there is a reporter).
  GLint Find(const char* name, bool attribute, ShaderReporter report) const;

  std::array<Slot, kSlots> slots_{};
  int32_t current_ = -1;
};

}  // namespace qbx
