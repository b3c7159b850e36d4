// Where the window's scale comes from: the command line's "--scale N" (or
// "--scale fit"), else QBX_SCALE in the environment, else the program's
// settings, else 1. The flag belongs to the runtime, so it is taken out of
// the arguments before the program sees its command line.
#pragma once

#include <string>
#include <vector>

namespace qbx {

struct ScaleFlag {
  bool given = false;
  std::string value;  // as written; may be invalid
};

// The arguments without "--scale VALUE" and "--scale=VALUE"; the last one
// given wins. Arguments from a lone "--" on are the program's and are kept
// as they stand, the "--" included. A "--scale" without a value is taken
// out and counts as an invalid value.
std::vector<const char*> TakeScaleFlag(int argc, const char* const* argv, ScaleFlag* flag);

// The wanted scale (1..16 or kScaleFit) from the flag, the environment's
// text (null when unset) and the settings' value. A source holding an
// invalid value is passed over with a line in *complaints.
int ChooseScale(const ScaleFlag& flag, const char* env, int settings_scale,
                std::string* complaints);

// The scale chosen at start-up, which the window applies.
int WantedScale();
void SetWantedScale(int scale);

}  // namespace qbx
