// Scale choice (see scale_choice.h).
#include "frame/scale_choice.h"

#include <cstring>

#include "gfx2d/frame_scale.h"

namespace qbx {
namespace {
int g_wanted_scale = 1;
constexpr const char kFlag[] = "--scale";
}  // namespace

// Removes each --scale flag, in either the "--scale value" or the "--scale=value" form, and
// records its value; when the flag repeats, the last one wins. argv[0], "--" itself and every
// argument after "--" are kept unchanged.
std::vector<const char*> TakeScaleFlag(int argc, const char* const* argv, ScaleFlag* flag) {
  std::vector<const char*> kept;
  bool program_only = false;
  for (int i = 0; i < argc; ++i) {
    const char* a = argv[i] ? argv[i] : "";
    if (i == 0 || program_only) {
      kept.push_back(a);
      continue;
    }
    if (std::strcmp(a, "--") == 0) {
      program_only = true;
      kept.push_back(a);
    } else if (std::strcmp(a, kFlag) == 0) {
      flag->given = true;
      // A trailing "--scale" with no argument after it records an empty value.
      flag->value = i + 1 < argc && argv[i + 1] ? argv[++i] : "";
    } else if (std::strncmp(a, kFlag, sizeof kFlag - 1) == 0 && a[sizeof kFlag - 1] == '=') {
      flag->given = true;
      // sizeof kFlag counts the terminating zero, so a + sizeof kFlag points just past the "=".
      flag->value = a + sizeof kFlag;
    } else {
      kept.push_back(a);
    }
  }
  return kept;
}

// The order is: a valid flag, then a valid non-empty QBX_SCALE, then the settings value if it is
// kScaleFit or from 1 to kMaxScale, and otherwise 1. Each rejected source adds one line to
// complaints.
int ChooseScale(const ScaleFlag& flag, const char* env, int settings_scale,
                std::string* complaints) {
  int scale = 1;
  if (flag.given) {
    if (ParseScale(flag.value, &scale)) return scale;
    *complaints += "bad --scale value '" + flag.value + "' (1 to 16 or fit), ignored\n";
  }
  if (env && *env) {
    if (ParseScale(env, &scale)) return scale;
    *complaints += std::string("bad QBX_SCALE value '") + env + "' (1 to 16 or fit), ignored\n";
  }
  if (settings_scale == kScaleFit || (settings_scale >= 1 && settings_scale <= kMaxScale)) {
    return settings_scale;
  }
  *complaints += "bad scale in the settings (" + std::to_string(settings_scale) + "), using 1\n";
  return 1;
}

int WantedScale() { return g_wanted_scale; }
void SetWantedScale(int scale) { g_wanted_scale = scale; }

}  // namespace qbx
