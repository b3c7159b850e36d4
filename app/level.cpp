// Level model and ".mil" files (see level.h).
#include "level.h"

#include <cstdio>

#include "core/status.h"
#include "files/file_channels.h"

namespace zandrel {

double CameraX = 0;
double CameraY = 0;

namespace {
constexpr uint32_t kChannel = 1;
std::string g_message;

// Reads lines of a level file one by one, stopping at the first problem
// instead of running past the data.
class LineSource {
 public:
  std::string error;
  bool Text(qbx::StrValue& out) {
    if (!error.empty()) return false;
    if (qbx::EndOfFile(kChannel)) {
      error = "the file ends early";
      return false;
    }
    qbx::ReadLine(kChannel, out);
    if (out.Length() > static_cast<uint32_t>(kMaxRowLength)) {
      error = "a line is longer than " + std::to_string(kMaxRowLength) + " characters";
      return false;
    }
    return true;
  }
  bool Number(double& out) {
    qbx::StrValue line;
    if (!Text(line)) return false;
    out = line.ToDouble();
    return true;
  }
};
}  // namespace

Level::Level() {
  qbx::DimArray(rows, kMaxRows);
  qbx::DimArray(obj_x, kMaxObjects);
  qbx::DimArray(obj_y, kMaxObjects);
  qbx::DimArray(obj_value, kMaxObjects);
  qbx::DimArray(obj_name, kMaxObjects);
}

void Level::CopyFrom(const Level& other) {
  qbx::CopyArray(rows, other.rows);
  width = other.width;
  height = other.height;
  header_a = other.header_a;
  header_b = other.header_b;
  header_c = other.header_c;
  object_count = other.object_count;
  qbx::CopyArray(obj_x, other.obj_x);
  qbx::CopyArray(obj_y, other.obj_y);
  qbx::CopyArray(obj_value, other.obj_value);
  qbx::CopyArray(obj_name, other.obj_name);
}

Level& CurrentLevel() {
  static Level level;
  return level;
}

qbx::StrValue& LevelFile() {
  static qbx::StrValue file("entry.mil");
  return file;
}

bool ReadLevelFile(const char* path, Level& level, std::string* error) {
  if (!qbx::OpenFile(kChannel, path, 1)) {
    *error = std::string("cannot open ") + path;
    return false;
  }
  // Rows and objects beyond those in the file keep what the level had, as
  // the reader only overwrites what it reads.
  Level fresh;
  fresh.CopyFrom(level);
  LineSource in;
  qbx::StrValue separator;
  in.Text(fresh.header_a) && in.Text(fresh.header_b) && in.Text(fresh.header_c) &&
      in.Number(fresh.width) && in.Number(fresh.height);
  for (int k = 1; in.error.empty() && k <= fresh.height; ++k) {
    if (k > kMaxRows) {
      in.error = "more than " + std::to_string(kMaxRows) + " rows";
    } else {
      in.Text(fresh.rows[k - 1]);
    }
  }
  in.Text(separator) && in.Number(fresh.object_count);
  for (int i = 0; in.error.empty() && i <= fresh.object_count - 1; ++i) {
    if (i >= kMaxObjects) {
      in.error = "more than " + std::to_string(kMaxObjects) + " objects";
    } else {
      in.Number(fresh.obj_x[i]) && in.Number(fresh.obj_y[i]) && in.Text(fresh.obj_name[i]) &&
          in.Number(fresh.obj_value[i]) && in.Text(separator);
    }
  }
  qbx::CloseFile(kChannel);
  if (!in.error.empty()) {
    *error = std::string(path) + ": " + in.error;
    return false;
  }
  level.CopyFrom(fresh);
  qbx::ClearStatus();
  return true;
}

bool WriteLevelFile(const char* path, const Level& level, std::string* error) {
  for (int k = 1; k <= level.height && k <= kMaxRows; ++k) {
    if (level.rows[k - 1].Length() > static_cast<uint32_t>(kMaxRowLength)) {
      *error = "row " + std::to_string(k - 1) + " is too long to save";
      return false;
    }
  }
  const std::string final_path = path;
  const std::string temp_path = final_path + ".saving";
  if (!qbx::OpenFile(kChannel, temp_path.c_str(), 0)) {
    *error = "cannot write " + final_path;
    return false;
  }
  qbx::WriteLine(kChannel, level.header_a);
  qbx::WriteLine(kChannel, level.header_b);
  qbx::WriteLine(kChannel, level.header_c);
  qbx::WriteLine(kChannel, qbx::StrValue(level.width));
  qbx::WriteLine(kChannel, qbx::StrValue(level.height));
  for (int k = 1; k <= level.height && k <= kMaxRows; ++k) qbx::WriteLine(kChannel, level.rows[k - 1]);
  qbx::WriteLine(kChannel, "*");
  qbx::WriteLine(kChannel, qbx::StrValue(level.object_count));
  for (int i = 0; i <= level.object_count - 1 && i < kMaxObjects; ++i) {
    qbx::WriteLine(kChannel, qbx::StrValue(level.obj_x[i]));
    qbx::WriteLine(kChannel, qbx::StrValue(level.obj_y[i]));
    qbx::WriteLine(kChannel, level.obj_name[i]);
    qbx::WriteLine(kChannel, qbx::StrValue(level.obj_value[i]));
    qbx::WriteLine(kChannel, "*");
  }
  qbx::CloseFile(kChannel);
  if (std::rename(temp_path.c_str(), final_path.c_str()) != 0) {
    std::remove(temp_path.c_str());
    *error = "cannot replace " + final_path;
    return false;
  }
  return true;
}

bool FillNewLevel(Level& level, double width, double height, std::string* error) {
  if (!(width >= 0 && width <= kMaxRowLength && height >= 0 && height <= kMaxNewHeight)) {
    *error = "a new level is at most " + std::to_string(kMaxRowLength) + " wide and " +
             std::to_string(kMaxNewHeight) + " high";
    return false;
  }
  level.width = width;
  level.height = height;
  for (int r = 0; r <= height; ++r) {
    qbx::StrValue& row = level.rows[r];
    for (int col = 0; col <= width - 1; ++col)
      row = row.Substring(0, col) + "1" + row.Substring(col + 1, static_cast<int32_t>(width - col));
  }
  return true;
}

void loaded() {
  std::string error;
  g_message.clear();
  if (!ReadLevelFile(LevelFile().Text(), CurrentLevel(), &error)) g_message = error;
}

void saved() {
  std::string error;
  g_message.clear();
  if (!WriteLevelFile(LevelFile().Text(), CurrentLevel(), &error)) {
    g_message = error;
    return;
  }
  CameraX = 0;
  CameraY = 0;
}

const std::string& LevelMessage() { return g_message; }
void SetLevelMessage(const std::string& message) { g_message = message; }

}  // namespace zandrel
