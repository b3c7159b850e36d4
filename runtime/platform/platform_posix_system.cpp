// POSIX backend of the platform layer, second half: folders and their
// listing, and what the runtime can learn about the machine and the user
// (time, machine identifier, battery charge, language, standard folders).
// The battery comes from the kernel's power-supply class in sysfs, the
// machine identifier from the machine-id files, the folders from the XDG
// base and user folder settings.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace qbx::platform {
namespace {

std::string FirstLineOf(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
  return line;
}

bool ReadNumber(const std::string& path, long long* value) {
  const std::string line = FirstLineOf(path);
  if (line.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long n = std::strtoll(line.c_str(), &end, 10);
  if (errno != 0 || *end != 0 || n < 0) return false;
  *value = n;
  return true;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* entry = getpwuid(getuid())) {
    if (entry->pw_dir && *entry->pw_dir) return entry->pw_dir;
  }
  return {};
}

// An XDG variable counts only when it holds an absolute path.
std::string AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? value : "";
}

// One entry of user-dirs.dirs: NAME="$HOME/Folder" or NAME="/folder", in
// shell quoting. Empty when the entry is missing, malformed or set to the
// home folder itself (which means the folder is switched off).
std::string UserFolderSetting(const std::string& key, const std::string& home) {
  std::string config = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
  if (config.empty()) {
    if (home.empty()) return {};
    config = home + "/.config";
  }
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  std::string found;
  while (std::getline(in, line)) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line.compare(i, key.size() + 1, key + "=") != 0) continue;
    i += key.size() + 1;
    if (i >= line.size() || line[i] != '"') continue;
    std::string value;
    bool closed = false;
    for (++i; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        value += line[i];
      }
    }
    if (!closed) continue;
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      if (home.empty()) continue;
      value = home + value.substr(5);
    } else if (value.empty() || value[0] != '/') {
      continue;
    }
    found = value;  // the last entry wins, as when the shell reads the file
  }
  while (found.size() > 1 && found.back() == '/') found.pop_back();
  return found == home ? "" : found;
}

}  // namespace

// ---- Folders ----------------------------------------------------------------

PathKind KindOfPath(const std::string& path) {
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0) return PathKind::kMissing;
  return S_ISDIR(st.st_mode) ? PathKind::kFolder : PathKind::kOther;
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>* entries) {
  entries->clear();
  DIR* dir = opendir(path.c_str());
  if (!dir) return false;
  const int fd = dirfd(dir);
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (!entry) break;
    FolderEntry item{entry->d_name, entry->d_type == DT_DIR};
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat st {};
      item.is_folder = fstatat(fd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    entries->push_back(std::move(item));
  }
  const bool complete = errno == 0;
  closedir(dir);
  if (!complete) entries->clear();
  return complete;
}

bool MakeFolder(const std::string& path) { return !path.empty() && mkdir(path.c_str(), 0777) == 0; }

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0777);
  }
  mkdir(path.c_str(), 0777);
  return KindOfPath(path) == PathKind::kFolder;
}

// ---- Facts about the machine and the user -----------------------------------

CalendarTime TimeNow(bool universal) {
  const std::time_t now = std::time(nullptr);
  std::tm parts {};
  if (universal) {
    gmtime_r(&now, &parts);
  } else {
    tzset();  // a time zone changed while the program runs counts at once
    localtime_r(&now, &parts);
  }
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

bool MachineSerialFrom(const std::vector<std::string>& files, uint32_t* serial) {
  for (const std::string& file : files) {
    const std::string id = FirstLineOf(file);
    if (id.size() != 32 || id.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) continue;
    uint32_t folded = 0;
    for (size_t word = 0; word < 4; ++word) {
      folded ^= static_cast<uint32_t>(std::stoul(id.substr(word * 8, 8), nullptr, 16));
    }
    *serial = folded;
    return true;
  }
  return false;
}

bool MachineSerial(uint32_t* serial) {
  return MachineSerialFrom({"/etc/machine-id", "/var/lib/dbus/machine-id"}, serial);
}

int BatteryPercentUnder(const std::string& folder) {
  std::vector<FolderEntry> supplies;
  if (!ListFolder(folder, &supplies)) return -1;
  // Percentages, and the batteries' contents in energy or in charge where
  // the kernel reports them; a weighting needs one unit for all.
  long long percent_sum = 0, energy_now = 0, energy_full = 0, charge_now = 0, charge_full = 0;
  int batteries = 0, with_energy = 0, with_charge = 0;
  for (const FolderEntry& supply : supplies) {
    if (supply.name[0] == '.') continue;
    const std::string base = folder + "/" + supply.name + "/";
    if (FirstLineOf(base + "type") != "Battery" || FirstLineOf(base + "scope") == "Device") continue;
    long long present = 1, now = 0, full = 0, percent = -1;
    if (ReadNumber(base + "present", &present) && present == 0) continue;
    ReadNumber(base + "capacity", &percent);
    if (ReadNumber(base + "energy_now", &now) && ReadNumber(base + "energy_full", &full) && full > 0) {
      energy_now += now;
      energy_full += full;
      ++with_energy;
    } else if (ReadNumber(base + "charge_now", &now) && ReadNumber(base + "charge_full", &full) && full > 0) {
      charge_now += now;
      charge_full += full;
      ++with_charge;
    } else if (percent < 0) {
      continue;  // a battery whose charge the kernel does not know
    }
    if (percent < 0) percent = (now * 100 + full / 2) / full;
    percent_sum += percent;
    ++batteries;
  }
  if (batteries == 0) return -1;
  long long percent = (percent_sum + batteries / 2) / batteries;
  if (with_energy == batteries) percent = (energy_now * 100 + energy_full / 2) / energy_full;
  if (with_charge == batteries) percent = (charge_now * 100 + charge_full / 2) / charge_full;
  return static_cast<int>(percent > 100 ? 100 : percent);
}

int BatteryPercent() { return BatteryPercentUnder("/sys/class/power_supply"); }

std::string UserLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return {};
}

std::string DocumentsFolder() {
  const std::string home = HomeFolder();
  std::string folder = UserFolderSetting("XDG_DOCUMENTS_DIR", home);
  if (folder.empty() && !home.empty() && KindOfPath(home + "/Documents") == PathKind::kFolder) {
    folder = home + "/Documents";
  }
  return folder;
}

std::string DataFolder() {
  std::string folder = AbsoluteFromEnvironment("XDG_DATA_HOME");
  if (folder.empty()) {
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    folder = home + "/.local/share";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace qbx::platform
