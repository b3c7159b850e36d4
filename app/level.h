// The level being edited and its ".mil" files.
//
// A level is a grid of one-character tile codes, held as one text row per
// grid row, up to ten placed objects and three header lines the editor
// carries without reading them. `loaded`, `saved` and `newb` are the
// application routines the editor calls by name. A file that cannot be read
// or written never costs the level being edited: loading reads into a fresh
// model and takes it over only when the whole file was read, and saving
// builds the whole file in memory and hands it to a safe save, which
// replaces the old file only once the new one is complete and on the disk.
// Nothing here ends the program. Depends on the runtime's values (StrValue,
// ValueArray), file channels (reading) and safe saves (writing).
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

// What the editor can draw, and so what a level file may hold: a width of
// at most kMaxRowLength and a height of at most kMaxRows either way (a
// negative size reads and writes no rows), an object count of at most
// kMaxObjects either way, object positions within kMaxObjectPosition tiles
// either way (25 pixels a tile, plus the scroll range, stay far inside an
// int), and finite object values. Not-a-number and infinite values never
// pass.
inline constexpr double kMaxObjectPosition = 1e6;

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

// Reads path into level and clears the status. On failure level is
// unchanged, *error says why and the status is 3 for a file that cannot be
// opened or read, that ends early or whose width or height line is not a
// number (other number lines read as 0), 9 for a file that holds more than the
// level can (too many rows or objects, a line too long, a size or position
// outside the bounds above).
bool ReadLevelFile(const char* path, Level& level, std::string* error);
// The bytes of the level's file: each line ended by "\r\n".
std::string LevelFileText(const Level& level);
// Saves level to path safely (see qbx::SaveFileSafely) and clears the
// status. On failure the old file is unchanged, *error reads "cannot save
// <path>: <reason>" and the status is 3 (9 for a row too long to read back).
bool WriteLevelFile(const char* path, const Level& level, std::string* error);
// Fills the grid with "1" for a new level of the given size. A size outside
// 0..kMaxRowLength wide or 0..kMaxNewHeight high is refused with code 9 and
// *error naming the number, e.g. "the width -3 is below 0".
bool FillNewLevel(Level& level, double width, double height, std::string* error);

// The application routines (called by name). Each leaves the outcome in
// LevelMessage(): empty after success, else one line for the user; the
// status is set as above.
void loaded();
void saved();
const std::string& LevelMessage();
void SetLevelMessage(const std::string& message);

}  // namespace zandrel
