// The level of the platformer: a grid of one-character tile codes read from
// a ".mil" file made with the Zandrel editor, and the objects placed in it.
//
// A ".mil" file is plain text, one item a line: three header lines the
// editor keeps for the game (this one ignores them), the width and the
// height in tiles, one line of tile codes per row, a "*" line, the number
// of objects and, per object, its x and y, its name, a number (unused here)
// and a "*" line. The editor stores an object that sits on column c, row r
// as x = c + 10, y = r + 10.
#pragma once

#include <string>
#include <vector>

namespace platformer {

inline constexpr int kTileSize = 25;  // pixels; the editor's tiles at 100 %

struct LevelObject {
  int col = 0, row = 0;
  std::string name;
};

struct Level {
  int width = 0, height = 0;      // in tiles
  std::vector<std::string> rows;  // height rows of exactly width codes
  std::vector<LevelObject> objects;

  // The code at a cell; "e" (empty) outside the level.
  char Tile(int col, int row) const;
  // Whether the player is stopped by the cell. Left and right of the level
  // are walls; above and below it is open air.
  bool Solid(int col, int row) const;
  // The first object of that name, or null.
  const LevelObject* Find(const std::string& name) const;
};

// Tile codes the player stands on and bumps into: the editor's blocks. The
// pipe "c" and the terminal "t" are scenery, "e" and "o" are empty.
bool IsSolidCode(char code);

// Reads a level file, from the disk or else from the program's data pack.
// On failure returns false, leaves level as it was and says why in *error
// ("level.mil: the file ends early"); a broken file never ends the game.
bool LoadLevel(const char* file, Level* level, std::string* error);

}  // namespace platformer
