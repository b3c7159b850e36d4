// The warning the editor shows at start when only a software renderer
// draws: its text, built in or from "opengldriver.txt", comes wrapped into
// lines that keep the box inside a 1024-pixel-wide screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "frame/window.h"

namespace qbx::test {
namespace {

std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> out;
  std::string piece;
  std::istringstream in(text);
  while (std::getline(in, piece, by)) out.push_back(piece);
  return out;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Runs fn with the working folder set to a fresh one holding file_text as
// "opengldriver.txt" (none when empty).
template <typename Fn>
void InFolder(const std::string& file_text, Fn fn) {
  TempDir dir;
  if (!file_text.empty()) WriteFile(dir.File("opengldriver.txt"), file_text);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  fn();
  ASSERT_EQ(chdir(here), 0);
}

TEST(WarningBox, LinesAreWrappedAtBlanksAndNothingIsLost) {
  std::string long_line;
  for (int i = 0; i < 60; ++i) long_line += "word" + std::to_string(i) + " ";
  const std::string long_word(130, 'x');
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"built-in", ""},
      {"one long line", long_line},
      {"paragraphs and Windows line ends", "Short first line.\r\n\r\n" + long_line + "\r\nlast"},
      {"a word longer than a line", "before " + long_word + " after"},
  };
  for (const Case& c : cases) {
    InFolder(c.file, [&] {
      const std::string text = SoftwareRendererWarningText();
      for (const std::string& line : Split(text, '\n')) {
        EXPECT_LE(line.size(), 60u) << c.name << ": " << line;
        EXPECT_EQ(line.find('\r'), std::string::npos) << c.name;
      }
      if (c.file.empty()) {
        EXPECT_EQ(text.rfind("Please update your GFX adapter's driver", 0), 0u) << text;
        EXPECT_NE(text.find("\n\nBitte"), std::string::npos) << text;  // the paragraphs stay
      } else if (c.file.find(long_word) == std::string::npos) {
        EXPECT_EQ(Words(text), Words(c.file)) << c.name;
      } else {
        EXPECT_EQ(text, "before\n" + std::string(60, 'x') + "\n" + std::string(60, 'x') + "\n" +
                            std::string(10, 'x') + " after");
      }
    });
  }
  InFolder("Short first line.\r\n\r\nlast", [] {
    EXPECT_EQ(SoftwareRendererWarningText(), "Short first line.\n\nlast");
  });
}

}  // namespace
}  // namespace qbx::test
