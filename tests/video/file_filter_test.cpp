// The filter text of the file dialogs: how it splits into description and
// pattern pairs, and the chooser arguments those pairs become.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/file_request.h"
#include "platform/platform.h"

namespace qbx {
namespace {

using Args = std::vector<std::string>;

TEST(FileFilter, PairsBecomeOneChooserFilterEach) {
  const struct {
    const char* filter;
    bool open;
    Args expected;  // after "zenity --file-selection"
  } cases[] = {
      {"", true, {}},
      {"", false, {"--save"}},
      {"Levels|*.mil|All files|*.*", true,
       {"--file-filter=Levels | *.mil", "--file-filter=All files | *.*"}},
      // Several patterns of one filter, blanks round them dropped.
      {"Pictures|*.png;*.jpg; *.bmp", false, {"--save", "--file-filter=Pictures | *.png *.jpg *.bmp"}},
      // A description without its pattern offers nothing.
      {"Levels|*.mil|Orphan", true, {"--file-filter=Levels | *.mil"}},
      // The list ends at the first empty part, as a zero-ended list does.
      {"Levels|*.mil||Text|*.txt", true, {"--file-filter=Levels | *.mil"}},
      {"|*.mil", true, {}},
      // A filter without patterns is left out.
      {"Empty|;;|Text|*.txt", true, {"--file-filter=Text | *.txt"}},
  };
  for (const auto& c : cases) {
    Args expected = {"zenity", "--file-selection"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(platform::FileChooserArguments(c.open, FilterParts(c.filter)), expected) << c.filter;
  }
}

TEST(FileFilter, TextBeyondTheFilterAreaIsCut) {
  // 1022 bytes fit in the 1024-byte area with its two closing zeros.
  const std::string pattern(1200, 'x');
  const std::vector<std::string> parts = FilterParts(("Long|" + pattern).c_str());
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[1].size(), 1022u - 5u);
}

}  // namespace
}  // namespace qbx
