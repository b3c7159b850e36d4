// GLSL shaders in the scene: what failures report on the debug output, a
// working program drawing with its uniforms and attribute, and the ways
// shaders are switched off.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/debug_out.h"
#include "frame/frame_loop.h"
#include "gfx3d/shader_api.h"
#include "scene_fixture.h"

namespace qbx::test {
namespace {

// Collects each text handed to the debug sink during a Shader test; SetUp empties it, so every
// test checks only its own reports.
std::vector<std::string> g_texts;
void Capture(const char* text) { g_texts.emplace_back(text); }

// Passes the per-vertex attribute lift through to the fragment stage and positions with
// ftransform, so the scene's camera and projection still apply.
constexpr char kVertex[] =
    "attribute float lift;\n"
    "varying float v_lift;\n"
    "void main() { v_lift = lift; gl_Position = ftransform(); }\n";
// Red carries level unless flip is 1, when green carries it instead; blue always carries v_lift.
// With level 0.5, flip 1 and lift 1 the square reads about (0, 128, 255).
constexpr char kFragment[] =
    "uniform float level;\n"
    "uniform int flip;\n"
    "varying float v_lift;\n"
    "void main() {\n"
    "  gl_FragColor = flip == 1 ? vec4(0.0, level, v_lift, 1.0) : vec4(level, 0.0, v_lift, 1.0);\n"
    "}\n";

// Adds capture of debug output to the Scene fixture; TearDown removes the sink before Scene's own
// teardown runs.
class Shader : public Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    g_texts.clear();
    SetDebugSink(Capture);
  }
  void TearDown() override {
    SetDebugSink(nullptr);
    Scene::TearDown();
  }
  // Writes text to a file in the test temp directory, prefixed "shader_", and returns its path; a
  // second call with the same name overwrites it.
  std::string File(const std::string& name, const std::string& text) {
    const std::string path = testing::TempDir() + "shader_" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // A green square over the middle of the screen, its centre pixel.
  Rgb Drawn() {
    // Each call enters 3D mode again, so no lights or camera from earlier calls remain; only the
    // current shader changes the square's green.
    Begin3DMode(60, 1, 100);
    Square(0, 0, -10, 3, 0, 1, 0);
    return Pixel(320, 240);
  }
};

// With GL 2 or higher and QBX_NO_SHADERS unset, the only check is that shader support is complete;
// otherwise loading must fail with exactly one report.
TEST_F(Shader, WithoutGL2ShadersLoadingSaysSo) {
  int major = 0;
  std::sscanf(reinterpret_cast<const char*>(glGetString(GL_VERSION)), "%d", &major);
  if (major >= 2 && !std::getenv("QBX_NO_SHADERS")) {
    EXPECT_TRUE(Shaders().Complete());
    return;
  }
  EXPECT_FALSE(Shaders().Complete());
  EXPECT_FALSE(LoadShader(0, File("v", kVertex).c_str(), File("f", kFragment).c_str()));
  EXPECT_EQ(g_texts, std::vector<std::string>{"TXNo OpenGL 2.0 Shader Support"});
}

TEST_F(Shader, FailuresReportTheLogAndWhatFailed) {
  if (!Shaders().Complete()) GTEST_SKIP() << "no GL 2.0 shaders in this context";
  const std::string good_v = File("good.vert", kVertex), good_f = File("good.frag", kFragment);
  struct Case {
    const char* name;
    std::string vertex, fragment;
    const char* last;
    bool log;
  };
  const Case cases[] = {
      {"vertex", File("bad.vert", "void main() { gl_Position = nothing; }\n"), good_f,
       "TXvertex shader failed", true},
      {"fragment", good_v, File("bad.frag", "void main() { gl_FragColor = 1.0 +; }\n"),
       "TXfragment shader failed", true},
      {"link", File("link.vert", "void helper();\nvoid main() { helper(); gl_Position = ftransform(); }\n"),
       good_f, "TXlink shader failed", true},
      {"missing", testing::TempDir() + "no_such.vert", good_f, "TXvertex shader failed", false},
  };
  // In each case the last report names the stage that failed, and the one before it holds the
  // compiler's or linker's log, or the unreadable path.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_texts.clear();
    EXPECT_FALSE(LoadShader(7, c.vertex.c_str(), c.fragment.c_str()));
    ASSERT_GE(g_texts.size(), 2u);
    EXPECT_EQ(g_texts.back(), c.last);
    const std::string& before = g_texts[g_texts.size() - 2];
    if (c.log) {
      EXPECT_GT(before.size(), 2u);  // the compiler's or linker's words
      EXPECT_EQ(before.find("failed"), std::string::npos);
    } else {
      EXPECT_EQ(before, "TXcannot read shader file: " + c.vertex);
    }
    // A slot without a linked program draws as if no shader were current.
    UseShader(7);
    // Slot 7 never received a linked program, so the square keeps its plain green.
    EXPECT_EQ(Drawn(), (Rgb{0, 255, 0}));
  }
}

TEST_F(Shader, AProgramDrawsWithItsUniformsUntilSwitchedOff) {
  if (!Shaders().Complete()) GTEST_SKIP() << "no GL 2.0 shaders in this context";
  ASSERT_TRUE(LoadShader(3, File("v", kVertex).c_str(), File("f", kFragment).c_str()));
  EXPECT_TRUE(g_texts.empty());
  UseShader(3);
  SetShaderFloat("level", 1);
  EXPECT_EQ(Drawn(), kRed);
  SetShaderInt("flip", 1);
  SetShaderAttribute("lift", 1);
  SetShaderFloat("level", 0.5);
  // Level 0.5 gives green 0.5 * 255, about 128, and lift 1 gives blue 255.
  EXPECT_TRUE(Drawn().Near(Rgb{0, 128, 255}, 1)) << Drawn();
  SetShaderFloat("missing", 1);
  SetShaderInt("other", 1);
  SetShaderAttribute("absent", 1);
  // Each unknown uniform or attribute name is reported in the order of the calls.
  EXPECT_EQ(g_texts, (std::vector<std::string>{"TXundefined uniform:missing",
                                               "TXundefined uniform:other",
                                               "TXundefined attrib:absent"}));
  // Slot numbers 255, -1 and 1000 all turn the shader off: current becomes -1 and the square is
  // green again.
  for (int32_t off : {255, -1, 1000}) {
    SCOPED_TRACE(off);
    UseShader(3);
    UseShader(off);
    EXPECT_EQ(scene().shaders.current(), -1);
    EXPECT_EQ(Drawn(), (Rgb{0, 255, 0}));
    g_texts.clear();
    SetShaderFloat("missing", 1);  // no shader: nothing to report
    EXPECT_TRUE(g_texts.empty());
  }
  // Loading again into the slot in use draws with the new program.
  UseShader(3);
  // Reloading slot 3 while it is in use replaces the program that draws, here with solid yellow.
  ASSERT_TRUE(LoadShader(3, File("v", kVertex).c_str(),
                         File("yellow", "void main() { gl_FragColor = vec4(1.0, 1.0, 0.0, 1.0); }\n").c_str()));
  EXPECT_EQ(Drawn(), (Rgb{255, 255, 0}));
  // The end of a frame switches shaders off too.
  ShowScreen();
  // Ending the frame with ShowScreen also clears the current shader.
  EXPECT_EQ(scene().shaders.current(), -1);
}

}  // namespace
}  // namespace qbx::test
