// Frame scaling without a display: the texts that name a scale, where the
// scale comes from, taking the flag out of the program's command line, the
// frame's place in a window and the pointer's way back into the frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/scale_choice.h"
#include "frame/settings.h"
#include "gfx2d/frame_scale.h"

namespace qbx {
namespace {

TEST(ScaleText, WholeFactorsAndFitOnly) {
  const struct {
    const char* text;
    bool ok;
    int scale;
  } cases[] = {{"1", true, 1},   {"2", true, 2},   {"16", true, 16}, {"fit", true, kScaleFit},
               {"FIT", true, kScaleFit}, {"0", false, 0}, {"17", false, 0}, {"", false, 0},
               {"-1", false, 0}, {"1.5", false, 0}, {" 2", false, 0}, {"2x", false, 0},
               {"0002", false, 0}};
  for (const auto& c : cases) {
    int scale = -7;
    EXPECT_EQ(ParseScale(c.text, &scale), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(scale, c.scale) << c.text;
    }
  }
}

TEST(ScaleFlag, TakenOutBeforeTheProgramSeesItsCommandLine) {
  const struct {
    std::vector<const char*> argv;
    bool given;
    const char* value;
    const char* args;  // what ArgumentText gives the program
  } cases[] = {
      {{"game", "--scale", "2", "level one.mil"}, true, "2", "\"level one.mil\""},
      {{"game", "-x", "--scale=fit"}, true, "fit", "-x"},
      {{"game", "--scale", "2", "--scale", "3"}, true, "3", ""},
      // Without a value the flag is still the runtime's; the value is bad.
      {{"game", "a", "--scale"}, true, "", "a"},
      // After a lone "--" everything is the program's, "--" included.
      {{"game", "--", "--scale", "3"}, false, "", "-- --scale 3"},
      {{"game", "--scaled", "2", "--scale:2"}, false, "", "--scaled 2 --scale:2"},
  };
  for (const auto& c : cases) {
    ScaleFlag flag;
    const std::vector<const char*> kept =
        TakeScaleFlag(static_cast<int>(c.argv.size()), c.argv.data(), &flag);
    StoreCommandLine(static_cast<int>(kept.size()), kept.data());
    EXPECT_EQ(flag.given, c.given) << c.args;
    EXPECT_EQ(flag.value, c.value) << c.args;
    EXPECT_EQ(ArgumentText(), c.args);
    EXPECT_EQ(kept.front(), std::string("game"));
  }
}

TEST(ScaleChoice, FlagThenEnvironmentThenSettingsAndBadValuesArePassedOver) {
  auto flag = [](const char* v) {
    ScaleFlag f;
    if (v) {
      f.given = true;
      f.value = v;
    }
    return f;
  };
  const struct {
    ScaleFlag flag;
    const char* env;
    int settings;
    int scale;
    const char* complaint;  // part of the log text, "" for none
  } cases[] = {
      {flag("3"), "2", kScaleFit, 3, ""},
      {flag(nullptr), "2", kScaleFit, 2, ""},
      {flag(nullptr), nullptr, kScaleFit, kScaleFit, ""},
      {flag(nullptr), "", 4, 4, ""},
      {flag(nullptr), nullptr, 1, 1, ""},
      {flag("fit"), "3", 1, kScaleFit, ""},
      {flag("huge"), "2", 1, 2, "bad --scale value 'huge'"},
      {flag(""), nullptr, 3, 3, "bad --scale value ''"},
      {flag(nullptr), "banana", 3, 3, "bad QBX_SCALE value 'banana'"},
      {flag(nullptr), nullptr, 99, 1, "bad scale in the settings (99)"},
      {flag(nullptr), nullptr, -2, 1, "bad scale in the settings (-2)"},
  };
  for (const auto& c : cases) {
    std::string complaints;
    EXPECT_EQ(ChooseScale(c.flag, c.env, c.settings, &complaints), c.scale) << c.flag.value;
    if (*c.complaint) {
      EXPECT_NE(complaints.find(c.complaint), std::string::npos) << complaints;
    } else {
      EXPECT_EQ(complaints, "");
    }
  }
}

TEST(FrameLayout, LargestWholeFactorCentredWithBars) {
  const struct {
    int window_w, window_h;
    int scale, x, y;
  } cases[] = {
      {640, 480, 1, 0, 0},       {1280, 960, 2, 0, 0},   {1000, 700, 1, 180, 110},
      {1920, 1080, 2, 320, 60},  {1279, 960, 1, 319, 240}, {2560, 1440, 3, 320, 0},
      {600, 400, 1, -20, -40},   {640 * 40, 480 * 40, kMaxScale, 640 * 12, 480 * 12},
  };
  for (const auto& c : cases) {
    const FrameLayout l = LayoutFor(640, 480, c.window_w, c.window_h);
    EXPECT_EQ(l.scale, c.scale) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(l.x, c.x) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(l.y, c.y) << c.window_w << "x" << c.window_h;
  }
  // The work area decides a fitting start: 1920 x 1080 holds 1280 x 960.
  EXPECT_EQ(FittingScale(640, 480, 1920, 1040), 2);
  EXPECT_EQ(FittingScale(640, 480, 1024, 768), 1);
  EXPECT_EQ(FittingScale(640, 480, 100, 100), 1);
}

TEST(FrameLayout, PointerMapsBackIntoTheFrame) {
  const FrameLayout twice = LayoutFor(640, 480, 1280, 960);
  const FrameLayout barred = LayoutFor(640, 480, 1920, 1080);  // x 320, y 60
  const struct {
    const FrameLayout* layout;
    int wx, wy, fx, fy;
  } cases[] = {
      {&twice, 300, 200, 150, 100}, {&twice, 301, 201, 150, 100}, {&twice, 1279, 959, 639, 479},
      {&barred, 320, 60, 0, 0},     {&barred, 319, 59, -1, -1},    {&barred, 0, 0, -160, -30},
      {&barred, 1600, 1020, 640, 480},
  };
  for (const auto& c : cases) {
    int x = c.wx, y = c.wy;
    WindowToFrame(*c.layout, &x, &y);
    EXPECT_EQ(x, c.fx) << c.wx << "," << c.wy;
    EXPECT_EQ(y, c.fy) << c.wx << "," << c.wy;
  }
  // A frame pixel goes to the middle of its block and back to itself.
  for (int f : {0, 1, 239, 479}) {
    int x = f, y = f;
    FrameToWindow(barred, &x, &y);
    EXPECT_EQ(x, 320 + 2 * f + 1);
    WindowToFrame(barred, &x, &y);
    EXPECT_EQ(x, f);
    EXPECT_EQ(y, f);
  }
}

TEST(FrameLayout, DeviceMovementKeepsItsFractionsAtEveryScale) {
  MovementScaler scaler;
  int total_x = 0, total_y = 0;
  // Single-pixel steps at factor 3: one frame pixel every third step, in
  // both directions.
  for (int i = 0; i < 9; ++i) {
    int dx = 1, dy = -1;
    scaler.Scale(3, &dx, &dy);
    total_x += dx;
    total_y += dy;
  }
  EXPECT_EQ(total_x, 3);
  EXPECT_EQ(total_y, -3);
  int dx = 7, dy = -5;
  scaler.Scale(2, &dx, &dy);
  EXPECT_EQ(dx, 3);
  EXPECT_EQ(dy, -2);
  dx = 1;
  dy = -1;
  scaler.Scale(2, &dx, &dy);  // the halves left over complete a pixel
  EXPECT_EQ(dx, 1);
  EXPECT_EQ(dy, -1);
  dx = 5;
  dy = 4;
  scaler.Scale(1, &dx, &dy);  // factor 1 passes movement through
  EXPECT_EQ(dx, 5);
  EXPECT_EQ(dy, 4);
}

}  // namespace
}  // namespace qbx
