// Reading ".mil" levels (see level.h) through the runtime's file channels:
// OpenFile finds the file on disk or in the data pack, ReadLine reads one
// line. Reading past the end of a file ends a program, so every read first
// asks EndOfFile; a short or garbled file becomes a message instead.
#include "level.h"

#include <quorbix/core/str_value.h>
#include <quorbix/files/file_channels.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platformer {
namespace {

constexpr int kMaxWidth = 1022;  // the longest row a line can carry
constexpr int kMaxHeight = 100;  // the editor's limit
constexpr int kMaxObjects = 10;
constexpr int kObjectOffset = 10;  // an object at x sits on column x - 10

// Reads the lines of one open file and remembers the first problem.
class LineReader {
 public:
  explicit LineReader(int channel) : channel_(channel) {}

  bool Text(std::string* out) {
    if (!error.empty()) return false;
    if (qbx::EndOfFile(channel_)) return Fail("the file ends early");
    qbx::StrValue line;
    qbx::ReadLine(channel_, line);
    // Longer lines arrive in pieces, which would shift every line after.
    if (line.Length() > kMaxWidth) return Fail("a line is longer than " + std::to_string(kMaxWidth) + " characters");
    out->assign(line.Text(), line.Length());
    return true;
  }

  // A line that must hold a number from low to high, and nothing else.
  bool Number(const char* what, double low, double high, double* out) {
    std::string line;
    if (!Text(&line)) return false;
    char* end = nullptr;
    const double value = std::strtod(line.c_str(), &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (line.empty() || end == line.c_str() || *end != 0 || !(value >= low && value <= high)) {
      return Fail(std::string(what) + " should be a number from " + Show(low) + " to " + Show(high) + ", not \"" +
                  line.substr(0, 20) + "\"");
    }
    *out = value;
    return true;
  }

  // The same for a count or a size.
  bool Whole(const char* what, int low, int high, int* out) {
    double value = 0;
    if (!Number(what, low, high, &value)) return false;
    if (value != std::floor(value)) return Fail(std::string(what) + " should be a whole number");
    *out = static_cast<int>(value);
    return true;
  }

  bool Fail(const std::string& why) {
    if (error.empty()) error = why;
    return false;
  }

  std::string error;

 private:
  static std::string Show(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", number);
    return text;
  }
  int channel_;
};

}  // namespace

char Level::Tile(int col, int row) const {
  if (col < 0 || row < 0 || col >= width || row >= height) return 'e';
  return rows[row][col];
}

bool Level::Solid(int col, int row) const {
  if (col < 0 || col >= width) return true;
  return IsSolidCode(Tile(col, row));
}

const LevelObject* Level::Find(const std::string& name) const {
  for (const LevelObject& object : objects) {
    if (object.name == name) return &object;
  }
  return nullptr;
}

bool IsSolidCode(char code) { return code != 0 && std::strchr("1234567bCPTX", code) != nullptr; }

bool LoadLevel(const char* file, Level* level, std::string* error) {
  const int channel = qbx::FreeChannel();
  if (channel < 0 || !qbx::OpenFile(channel, file, 1)) {
    *error = std::string(file) + ": " + (channel < 0 ? "no free file channel" : qbx::OpenFileFailure());
    return false;
  }
  LineReader in(channel);
  Level read;
  std::string line;
  in.Text(&line) && in.Text(&line) && in.Text(&line);  // the three header lines
  in.Whole("the width", 1, kMaxWidth, &read.width) && in.Whole("the height", 1, kMaxHeight, &read.height);
  for (int row = 0; row < read.height && in.Text(&line); ++row) {
    // The editor keeps rows exactly as wide as the level; a row edited by
    // hand is cut or filled with empty cells.
    line.resize(read.width, 'e');
    read.rows.push_back(line);
  }
  int count = 0;
  in.Text(&line) && in.Whole("the object count", 0, kMaxObjects, &count);
  for (int i = 0; i < count && in.error.empty(); ++i) {
    double x = 0, y = 0, number = 0;
    LevelObject object;
    in.Number("an object's x", -1e6, 1e6, &x) && in.Number("an object's y", -1e6, 1e6, &y) &&
        in.Text(&object.name) && in.Number("an object's number", -1e300, 1e300, &number) && in.Text(&line);
    object.col = static_cast<int>(std::floor(x)) - kObjectOffset;
    object.row = static_cast<int>(std::floor(y)) - kObjectOffset;
    read.objects.push_back(object);
  }
  qbx::CloseFile(channel);
  if (!in.error.empty()) {
    *error = std::string(file) + ": " + in.error;
    return false;
  }
  *level = read;
  return true;
}

}  // namespace platformer
