// Platform information: the key is upper-cased in place, the fixed answers,
// the time pattern in two time zones, the language table and the way a
// POSIX locale reaches it, the battery from a power-supply folder, the
// machine identifier, the standard folders from the XDG settings, and the
// version texts start-up links in. "GLEXT:" needs a GL context and is
// tested with a real program (system_program_test.cpp).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>

#include "child_process.h"
#include "files/locale_code.h"
#include "files/platform_info.h"
#include "frame/settings.h"
#include "platform/platform.h"

namespace qbx::test {
namespace {

// The key goes through a StrValue because PlatformInfo upper-cases its key in place (see
// TheKeyIsUpperCasedInPlace).
std::string Ask(const char* key) {
  StrValue k(key);
  return PlatformInfo(k).Text();
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
 public:
  // Puts back the value each variable had before its first Set, removing any that were unset then.
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  void Set(const std::string& name, const char* value) {
    // Only the first Set of a name records the old value, so several Sets in one test still
    // restore the value from before the test.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name.c_str(), value, 1);
    } else {
      unsetenv(name.c_str());
    }
  }

 private:
  // nullopt marks a variable that was unset before the test.
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(PlatformInfo, TheKeyIsUpperCasedInPlace) {
  StrValue key("time");
  const std::string answer = PlatformInfo(key).Text();
  EXPECT_STREQ(key.Text(), "TIME");
  EXPECT_TRUE(std::regex_match(answer, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << answer;
  StrValue glext("glext:glBegin");
  // The whole key is upper-cased, the entry point name after "GLEXT:" included.
  PlatformInfo(glext);
  EXPECT_STREQ(glext.Text(), "GLEXT:GLBEGIN");
}

TEST(PlatformInfo, FixedAnswers) {
  const struct {
    const char* key;
    const char* answer;
  } cases[] = {
      {"", "LINUX"},
      {"device", "DESKTOP"},
      {"DEVICES", "NO_DATA"},
      {"no such key", "NO_DATA"},
      // Without a GL context (nothing linked in) no entry point is offered.
      {"GLEXT:glBegin", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Ask(c.key), c.answer) << c.key;
}

TEST(PlatformInfo, VersionTextsComeFromTheProgram) {
  EXPECT_EQ(Ask("VERSION"), "NO_DATA");  // nothing linked in yet
  PlatformInfoSources sources;
  sources.compile_stamp = CompileStamp;
  sources.build_id = BuildId;
  sources.version = VersionText;
  SetPlatformInfoSources(sources);
  EXPECT_EQ(Ask("compiled"), "Oct 16 2013-20:19:29");
  EXPECT_EQ(Ask("HostId"), "7e619821");
  EXPECT_EQ(Ask("VERSION"), "000.001");
  // Empty sources are put back so that later tests again get NO_DATA for VERSION.
  SetPlatformInfoSources({});
}

TEST(PlatformInfo, TimeFollowsThePatternAndTheTimeZone) {
  EXPECT_STREQ(TimeStampText(2014, 3, 5, 7, 4, 9).Text(), "2014-03-05 07:04:09");
  // Each field is zero-padded, so year 987 becomes "0987".
  EXPECT_STREQ(TimeStampText(987, 12, 31, 23, 59, 59).Text(), "0987-12-31 23:59:59");

  // Five hours east of universal time: local time is five hours ahead.
  ScopedEnvironment env;
  env.Set("TZ", "XST-5");
  std::tm local{}, universal{};
  // The two readings are retried, up to five times, while their seconds differ, so a tick between
  // the two calls cannot spoil the five-hour difference.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::string l = Ask("TIME"), u = Ask("UTCTIME");
    ASSERT_TRUE(strptime(l.c_str(), "%Y-%m-%d %H:%M:%S", &local)) << l;
    ASSERT_TRUE(strptime(u.c_str(), "%Y-%m-%d %H:%M:%S", &universal)) << u;
    if (local.tm_sec == universal.tm_sec) break;  // not across a second boundary
  }
  // timegm reads both as universal time, so their difference is exactly the zone offset: 5 × 3600
  // = 18000 seconds.
  EXPECT_EQ(timegm(&local) - timegm(&universal), 5 * 3600);
  const std::time_t now = std::time(nullptr);
  EXPECT_LE(std::abs(timegm(&universal) - now), 5);
}

TEST(Locale, LanguageIdentifiersGiveTheirCodes) {
  const struct {
    uint16_t id;
    const char* code;
  } cases[] = {
      {1031, "de"}, {1032, "gr"}, {1041, "jp"}, {1045, "pl"}, {1050, "hr"}, {3079, "de"},
      {1033, "uk"}, {1058, "uk"}, {2057, "us"}, {5129, "us"}, {2052, "ch"}, {3076, "zh"},
      {1043, "nl"}, {1057, "in"}, {1125, "di"}, {1025, "ar"}, {16385, "ar"}, {20490, "es"},
      {1047, "us"}, {0, "us"},    {65535, "us"},
  };
  for (const auto& c : cases) EXPECT_EQ(LocaleCodeForLangId(c.id), c.code) << c.id;
}

TEST(Locale, PosixLocaleNamesGiveLanguageIdentifiers) {
  const struct {
    const char* name;
    uint16_t id;
  } cases[] = {
      {"de_DE.UTF-8", 1031}, {"de_AT", 1031},      {"el_GR.ISO-8859-7", 1032}, {"ja_JP.eucJP", 1041},
      {"en_US.UTF-8", 1033}, {"en", 1033},         {"en_GB.UTF-8", 2057},      {"en_IN", 16393},
      {"sr_RS", 3098},       {"sr_RS@latin", 2074}, {"zh_TW.Big5", 1028},      {"zh_CN.GB18030", 2052},
      {"pt_PT", 2070},       {"pt_BR", 1046},      {"nb_NO", 1044},            {"EL_gr", 1032},
      {"C", 0},              {"C.UTF-8", 0},       {"POSIX", 0},               {"", 0},
      {"xx_YY", 0},          {"_DE", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(LangIdForLocale(c.name), c.id) << c.name;
}

TEST(Locale, TheUserSettingPicksTheCode) {
  ScopedEnvironment env;
  // An empty LC_ALL is passed over as if unset, so LC_MESSAGES decides: el_GR gives "gr".
  env.Set("LC_ALL", "");
  env.Set("LC_MESSAGES", "el_GR.UTF-8");
  env.Set("LANG", "de_DE.UTF-8");
  EXPECT_EQ(Ask("LOCALE"), "gr");
  env.Set("LC_ALL", "ja_JP.UTF-8");
  EXPECT_EQ(Ask("LOCALE"), "jp");
  env.Set("LC_ALL", nullptr);
  env.Set("LC_MESSAGES", nullptr);
  EXPECT_EQ(Ask("locale"), "de");
  env.Set("LANG", "C");
  // "C" gives identifier 0, which the code table turns into "us", the same as having no setting at
  // all.
  EXPECT_EQ(Ask("LOCALE"), "us");
  env.Set("LANG", nullptr);
  EXPECT_EQ(Ask("LOCALE"), "us");
}

class Battery : public testing::Test {
 protected:
  // Each value is written with a trailing newline, as the kernel's power-supply files have. Called
  // again on an existing folder, mkdir fails without harm and the files are added or overwritten,
  // so BAT0 keeps its earlier "type".
  void Supply(const std::string& name, const std::map<std::string, std::string>& files) {
    const std::string folder = dir_.File(name);
    mkdir(folder.c_str(), 0755);
    for (const auto& [file, content] : files) WriteFile(folder + "/" + file, content + "\n");
  }
  // -1 means no battery was counted.
  int Percent() { return platform::BatteryPercentUnder(dir_.path()); }
  TempDir dir_;
};

TEST_F(Battery, WithoutABatteryTheAnswerIs100) {
  EXPECT_EQ(Percent(), -1);
  Supply("AC", {{"type", "Mains"}, {"online", "1"}});
  Supply("hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "20"}});
  Supply("BAT1", {{"type", "Battery"}, {"present", "0"}, {"capacity", "0"}});
  // Mains supplies, batteries with scope Device and batteries marked not present are not counted.
  EXPECT_EQ(Percent(), -1);
  // The -1 for no battery is shown as "100".
  EXPECT_STREQ(BatteryText(Percent()).Text(), "100");
  EXPECT_EQ(platform::BatteryPercentUnder(dir_.File("missing")), -1);
  // This machine's own answer is a percentage whatever it has.
  const int own = std::atoi(Ask("BATTERY").c_str());
  EXPECT_TRUE(own >= 0 && own <= 100) << own;
}

TEST_F(Battery, ChargeOfOneOrSeveralBatteries) {
  Supply("BAT0", {{"type", "Battery"}, {"capacity", "57"}});
  EXPECT_EQ(Percent(), 57);
  EXPECT_STREQ(BatteryText(Percent()).Text(), "57");
  // With every battery's content known in one unit, the charge is weighted
  // by the contents: 30 + 45 of 100 + 50.
  Supply("BAT0", {{"energy_now", "30000000"}, {"energy_full", "100000000"}, {"capacity", "30"}});
  Supply("BAT1", {{"type", "Battery"}, {"energy_now", "45000000"}, {"energy_full", "50000000"}});
  // (30000000 + 45000000) / (100000000 + 50000000) = 50%.
  EXPECT_EQ(Percent(), 50);
  // Otherwise the plain mean of the percentages (30, 90, 0).
  Supply("BAT2", {{"type", "Battery"}, {"charge_now", "0"}, {"charge_full", "3000000"}});
  // BAT2 is measured in charge units, so the contents cannot be added up: BAT0 30, BAT1 90 and
  // BAT2 0 give 120 / 3 = 40.
  EXPECT_EQ(Percent(), 40);
  Supply("BAT3", {{"type", "Battery"}, {"capacity", "120"}});
  Supply("BAT0", {{"capacity", "100"}});
  Supply("BAT1", {{"capacity", "100"}});
  // A battery's capacity file wins over its contents (BAT0 counts 100, not 30), and one above 100
  // is not cut in the mean: (100 + 100 + 0 + 120) / 4 = 80.
  EXPECT_EQ(Percent(), 80);
  // The text, unlike the mean, never goes above 100.
  EXPECT_STREQ(BatteryText(255).Text(), "100");
}

TEST(MachineId, FoldedAndWrittenLeastSignificantByteFirst) {
  EXPECT_STREQ(MachineIdText(16390125).Text(), "7A0DC45C");  // the fallback
  EXPECT_STREQ(MachineIdText(0x5C3E1A97).Text(), "00000000");
  // The text is the serial XOR 0x5C3E1A97, written as hex bytes from the lowest up. 0x5C3E1A96
  // gives 1, so it reads "01000000".
  EXPECT_STREQ(MachineIdText(0x5C3E1A96).Text(), "01000000");
  TempDir dir;
  WriteFile(dir.File("short"), "0123\n");
  WriteFile(dir.File("id"), "00000001000000020000000400000008\n");
  uint32_t serial = 0;
  // Files are tried in order; one that is missing or too short is skipped, and false comes back
  // when none serves.
  EXPECT_FALSE(platform::MachineSerialFrom({dir.File("missing"), dir.File("short")}, &serial));
  ASSERT_TRUE(platform::MachineSerialFrom({dir.File("short"), dir.File("id")}, &serial));
  // The four eight-digit groups 1, 2, 4 and 8 combine to 15. XOR with 0x5C3E1A97 gives 0x5C3E1A98,
  // shown as "981A3E5C".
  EXPECT_EQ(serial, 15u);
  EXPECT_STREQ(MachineIdText(serial).Text(), "981A3E5C");
  // own starts at the fallback value; "id" must match whatever MachineSerial leaves in it.
  uint32_t own = 16390125;
  platform::MachineSerial(&own);
  EXPECT_EQ(Ask("id"), MachineIdText(own).Text());
}

class Folders : public testing::Test {
 protected:
  // HOME points into the temporary folder and both XDG folder variables are cleared, so only files
  // made by the test count.
  void SetUp() override {
    env_.Set("HOME", home_.c_str());
    env_.Set("XDG_CONFIG_HOME", nullptr);
    env_.Set("XDG_DATA_HOME", nullptr);
    mkdir(home_.c_str(), 0755);
  }
  void UserDirs(const std::string& lines) {
    std::filesystem::create_directories(home_ + "/.config");
    WriteFile(home_ + "/.config/user-dirs.dirs", "# written by a test\n" + lines);
  }
  TempDir dir_;
  // Declared after dir_ because it is built from it; env_, declared last, is destroyed first and
  // restores the environment.
  std::string home_ = dir_.File("home");
  ScopedEnvironment env_;
};

TEST_F(Folders, DocumentsFromTheUserFolderSettings) {
  // Without settings or an existing ~/Documents there is no answer.
  EXPECT_EQ(Ask("DOCUMENTS"), "NO_DATA");
  mkdir((home_ + "/Documents").c_str(), 0755);
  EXPECT_EQ(Ask("documents"), home_ + "/Documents");
  // The settings value has escaped quotes and $HOME in it; both are resolved.
  UserDirs("XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n");
  EXPECT_EQ(Ask("DOCUMENTS"), home_ + "/My \"Docs\"");
  UserDirs("XDG_DOCUMENTS_DIR=\"/srv/papers/\"\n");
  // A trailing slash is dropped.
  EXPECT_EQ(Ask("DOCUMENTS"), "/srv/papers");
  // Set to the home folder itself, the folder is switched off.
  UserDirs("XDG_DOCUMENTS_DIR=\"$HOME/\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n");
  EXPECT_EQ(Ask("DOCUMENTS"), home_ + "/Documents");
  env_.Set("XDG_CONFIG_HOME", dir_.File("config").c_str());
  std::filesystem::create_directories(dir_.File("config"));
  WriteFile(dir_.File("config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere\"\n");
  // XDG_CONFIG_HOME moves where user-dirs.dirs is read from.
  EXPECT_EQ(Ask("DOCUMENTS"), home_ + "/Elsewhere");
}

TEST_F(Folders, AppDataIsCreatedUnderTheDataFolder) {
  EXPECT_EQ(Ask("APPDATA"), home_ + "/.local/share/Quorbix");
  // The folder is created when it is asked for, not only named.
  EXPECT_TRUE(std::filesystem::is_directory(home_ + "/.local/share/Quorbix"));
  env_.Set("XDG_DATA_HOME", dir_.File("data/").c_str());
  // The trailing slash in XDG_DATA_HOME does not lead to a double slash.
  EXPECT_EQ(Ask("AppData"), dir_.File("data/Quorbix"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("data/Quorbix")));
  env_.Set("XDG_DATA_HOME", "relative/ignored");
  // A relative XDG_DATA_HOME is ignored and the default under HOME is used.
  EXPECT_EQ(Ask("APPDATA"), home_ + "/.local/share/Quorbix");
  WriteFile(dir_.File("a-file"), "x");
  env_.Set("XDG_DATA_HOME", dir_.File("a-file").c_str());
  // If the data folder is a file, nothing can be created under it and the answer is NO_DATA.
  EXPECT_EQ(Ask("APPDATA"), "NO_DATA");
}

TEST(PlatformInfo, TempFromTheEnvironment) {
  ScopedEnvironment env;
  env.Set("TMPDIR", "/var/tmp/mine/");
  EXPECT_EQ(Ask("temp"), "/var/tmp/mine");
  env.Set("TMPDIR", nullptr);
  // Without TMPDIR the answer is /tmp; a set value loses its trailing slash.
  EXPECT_EQ(Ask("TEMP"), "/tmp");
}

}  // namespace
}  // namespace qbx::test
