// The level being edited and its ".mil" files.
//
// A level is a grid of one-character tile codes, held as one text row per
// grid row, up to ten placed objects and three header lines the editor
// carries without reading them. `loaded`, `saved` and `newb` are the
// application routines the editor calls by name. A file that cannot be read
// or written never costs the level being edited: loading reads into a fresh
// model and takes it over only when the whole file was read, and saving
// writes a new file that replaces the old one only once it is complete.
// Depends on the runtime's values (StrValue, ValueArray) and file channels.
#pragma once

#include <string>

#include "core/str_value.h"
#include "core/value_array.h"

namespace zandrel {

inline constexpr int kMaxRows = 100;
inline constexpr int kMaxObjects = 10;
// A row is written as one line; the line reader hands out at most 1024
// bytes, carriage return and line feed included, so longer rows could not
// be read back in one piece.
inline constexpr int kMaxRowLength = 1022;
// newb fills one row more than the height.
inline constexpr int kMaxNewHeight = kMaxRows - 1;

struct Level {
  qbx::ValueArray<qbx::StrValue> rows;
  double width = 0;
  double height = 0;
  qbx::StrValue header_a, header_b, header_c;
  double object_count = 0;
  qbx::ValueArray<double> obj_x, obj_y, obj_value;
  qbx::ValueArray<qbx::StrValue> obj_name;

  Level();
  // Takes over every field of other (other is left as it was).
  void CopyFrom(const Level& other);
};

// The editor's level, its file and its scroll position (in tiles).
Level& CurrentLevel();
qbx::StrValue& LevelFile();
extern double CameraX;
extern double CameraY;

// Reads path into level. On failure level is unchanged and *error says why.
bool ReadLevelFile(const char* path, Level& level, std::string* error);
// Writes level to path, replacing it only when every line was written.
bool WriteLevelFile(const char* path, const Level& level, std::string* error);
// Fills the grid with "1" for a new level of the given size.
bool FillNewLevel(Level& level, double width, double height, std::string* error);

// The application routines (called by name). Each leaves the outcome in
// LevelMessage(): empty after success, else one line for the user.
void loaded();
void saved();
const std::string& LevelMessage();
void SetLevelMessage(const std::string& message);

}  // namespace zandrel
