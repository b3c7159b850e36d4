// Level model and ".mil" files (see level.h).
#include "level.h"

#include <cfloat>
#include <cmath>

#include "core/status.h"
#include "files/file_channels.h"
#include "files/safe_save.h"

namespace zandrel {

// Scroll position in tiles. saved resets both to 0 only after a successful write.
double CameraX = 0;
double CameraY = 0;

namespace {
// ReadLevelFile opens this runtime channel and LineSource reads from it. It is closed before
// ReadLevelFile returns.
constexpr uint32_t kChannel = 1;
// Holds the outcome of the last loaded or saved call; an empty string means success.
std::string g_message;

std::string NumberText(double value) { return qbx::StrValue(value).Text(); }

// Whether value lies within [low, high]; otherwise *error says what is
// wrong with it, e.g. "the width -3 is below 0".
bool InRange(const std::string& what, double value, double low, double high, std::string* error) {
  // NaN is tested first because every comparison with it is false, so it would otherwise slip past
  // both bounds.
  if (std::isnan(value)) {
    *error = what + " " + NumberText(value) + " is not a number";
  } else if (value < low) {
    *error = what + " " + NumberText(value) + " is below " + NumberText(low);
  } else if (value > high) {
    *error = what + " " + NumberText(value) + " is above " + NumberText(high);
  } else {
    return true;
  }
  return false;
}

// Whether text is one decimal number and nothing else, blanks around it
// aside: a sign, digits with an optional fraction, an optional exponent.
bool IsNumberText(const char* p) {
  // Moves the shared p past a run of digits and tells whether there was at least one. Each call
  // continues where the last one stopped.
  const auto digits = [&p] {
    const char* start = p;
    while (*p >= '0' && *p <= '9') ++p;
    return p > start;
  };
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '+' || *p == '-') ++p;
  bool any = digits();
  if (*p == '.') {
    ++p;
    // digits() comes before the ||, so the fraction is always consumed. Swapped, a number with
    // integer digits would leave its fraction unread and fail at the end. For example, "5." and
    // ".5" pass, but "." does not.
    any = digits() || any;
  }
  if (!any) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!digits()) return false;
  }
  while (*p == ' ' || *p == '\t') ++p;
  // Anything left after the trailing blanks, as in "12ab", means the line is not a number.
  return *p == 0;
}

// Reads lines of a level file one by one, stopping at the first problem
// instead of running past the data; the problem keeps its status code.
class LineSource {
 public:
  std::string error;
  uint32_t code = qbx::kStatusSuccess;

  // Keeps only the first reason and code, so a later failure cannot hide the cause. It always
  // returns false so it can end a && chain.
  bool Fail(uint32_t status, const std::string& why) {
    if (error.empty()) {
      code = status;
      error = why;
    }
    return false;
  }
  bool Text(qbx::StrValue& out) {
    // After a failure, every further read returns false at once. This stops the chains and loops
    // in ReadLevelFile.
    if (!error.empty()) return false;
    if (qbx::EndOfFile(kChannel)) return Fail(qbx::kStatusNoSuchFile, "the file ends early");
    qbx::ReadLine(kChannel, out);
    if (out.Length() > static_cast<uint32_t>(kMaxRowLength))
      return Fail(qbx::kStatusOutOfBounds, "a line is longer than " + std::to_string(kMaxRowLength) + " characters");
    return true;
  }
  bool Number(double& out) {
    qbx::StrValue line;
    if (!Text(line)) return false;
    out = line.ToDouble();
    return true;
  }
  // A number that must lie within [low, high].
  bool Bounded(const std::string& what, double& out, double low, double high) {
    std::string why;
    if (!Number(out)) return false;
    return InRange(what, out, low, high, &why) || Fail(qbx::kStatusOutOfBounds, why);
  }
  // The same for a size line, which must hold a number: a level whose size
  // cannot be read is no level (binary data would otherwise pass as an
  // empty one).
  bool Size(const std::string& what, double& out, double low, double high) {
    qbx::StrValue line;
    if (!Text(line)) return false;
    // Unlike Bounded, a size line that is not a number fails here, with the no-such-file code.
    if (!IsNumberText(line.Text())) return Fail(qbx::kStatusNoSuchFile, what + " is not a number");
    std::string why;
    out = line.ToDouble();
    return InRange(what, out, low, high, &why) || Fail(qbx::kStatusOutOfBounds, why);
  }
};

void Line(std::string& out, const qbx::StrValue& text) {
  out.append(text.Text(), text.Length());
  out += "\r\n";
}
}  // namespace

Level::Level() {
  // Sizes each array once to its fixed maximum. Later code indexes the arrays without growing
  // them.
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
    *error = std::string("cannot open ") + path + ": " + qbx::OpenFileFailure();
    qbx::SetStatus(qbx::kStatusNoSuchFile);
    return false;
  }
  // Rows and objects beyond those in the file keep what the level had, as
  // the reader only overwrites what it reads.
  Level fresh;
  fresh.CopyFrom(level);
  LineSource in;
  qbx::StrValue separator;
  // Reads three header lines, then width and height, each only if the previous read succeeded.
  // Negative sizes are allowed; the loops below read no rows for them.
  in.Text(fresh.header_a) && in.Text(fresh.header_b) && in.Text(fresh.header_c) &&
      in.Size("the width", fresh.width, -kMaxRowLength, kMaxRowLength) &&
      in.Size("the height", fresh.height, -kMaxRows, kMaxRows);
  // Fills rows[0..height-1]. A height of 2.5 reads rows 0 and 1, and the bound on height keeps the
  // index inside the row array.
  for (int k = 1; in.error.empty() && k <= fresh.height; ++k) in.Text(fresh.rows[k - 1]);
  in.Text(separator) && in.Bounded("the object count", fresh.object_count, -kMaxObjects, kMaxObjects);
  // Counts the same way as rows: an object count of 2.5 reads objects 0 and 1, and a negative
  // count reads none. The bound keeps i below kMaxObjects.
  for (int i = 0; in.error.empty() && i <= fresh.object_count - 1; ++i) {
    const std::string object = "object " + std::to_string(i) + "'s ";
    // Each object takes five lines: x, y, name, value and an unchecked separator.
    in.Bounded(object + "x", fresh.obj_x[i], -kMaxObjectPosition, kMaxObjectPosition) &&
        in.Bounded(object + "y", fresh.obj_y[i], -kMaxObjectPosition, kMaxObjectPosition) &&
        in.Text(fresh.obj_name[i]) &&
        in.Bounded(object + "value", fresh.obj_value[i], -DBL_MAX, DBL_MAX) && in.Text(separator);
  }
  // Closed before the error check, so the channel is free on both outcomes.
  qbx::CloseFile(kChannel);
  if (!in.error.empty()) {
    *error = std::string(path) + ": " + in.error;
    qbx::SetStatus(in.code);
    return false;
  }
  level.CopyFrom(fresh);
  qbx::ClearStatus();
  return true;
}

std::string LevelFileText(const Level& level) {
  std::string text;
  Line(text, level.header_a);
  Line(text, level.header_b);
  Line(text, level.header_c);
  Line(text, qbx::StrValue(level.width));
  Line(text, qbx::StrValue(level.height));
  // Uses the reader's row count for a height in bounds. k <= kMaxRows keeps the index inside the
  // array whatever height holds.
  for (int k = 1; k <= level.height && k <= kMaxRows; ++k) Line(text, level.rows[k - 1]);
  Line(text, "*");
  Line(text, qbx::StrValue(level.object_count));
  for (int i = 0; i <= level.object_count - 1 && i < kMaxObjects; ++i) {
    Line(text, qbx::StrValue(level.obj_x[i]));
    Line(text, qbx::StrValue(level.obj_y[i]));
    Line(text, level.obj_name[i]);
    Line(text, qbx::StrValue(level.obj_value[i]));
    Line(text, "*");
  }
  return text;
}

bool WriteLevelFile(const char* path, const Level& level, std::string* error) {
  // Checked before any text is built, so a row the reader would refuse never reaches the disk and
  // the old file stays as it was.
  for (int k = 1; k <= level.height && k <= kMaxRows; ++k) {
    if (level.rows[k - 1].Length() > static_cast<uint32_t>(kMaxRowLength)) {
      *error = std::string("cannot save ") + path + ": row " + std::to_string(k - 1) + " is longer than " +
               std::to_string(kMaxRowLength) + " characters";
      qbx::SetStatus(qbx::kStatusOutOfBounds);
      return false;
    }
  }
  const std::string text = LevelFileText(level);
  std::string reason;
  if (!qbx::SaveFileSafely(path, text.data(), text.size(), &reason)) {
    *error = std::string("cannot save ") + path + ": " + reason;
    qbx::SetStatus(qbx::kStatusNoSuchFile);
    return false;
  }
  qbx::ClearStatus();
  return true;
}

bool FillNewLevel(Level& level, double width, double height, std::string* error) {
  if (!InRange("the width", width, 0, kMaxRowLength, error) ||
      !InRange("the height", height, 0, kMaxNewHeight, error)) {
    qbx::SetStatus(qbx::kStatusOutOfBounds);
    return false;
  }
  level.width = width;
  level.height = height;
  // r runs to height inclusive, so a height of 3 fills rows 0..3. kMaxNewHeight keeps r inside the
  // array.
  for (int r = 0; r <= height; ++r) {
    qbx::StrValue& row = level.rows[r];
    // Cells 0..width-1 are spliced in as "1" one at a time; a width of 2.5 gives cells 0 and 1.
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
  // Only reached after a successful write; a failed save leaves the camera where it was.
  CameraX = 0;
  CameraY = 0;
}

const std::string& LevelMessage() { return g_message; }
void SetLevelMessage(const std::string& message) { g_message = message; }

}  // namespace zandrel
