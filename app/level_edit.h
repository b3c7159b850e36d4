// Edits of the level model: painting one cell, filling a rectangle or a
// four-connected region, resizing, and placing, moving, renaming and
// deleting objects. Pure functions of the Level, so the history, the tools
// and the tests share them; nothing here draws or records history.
//
// Cells: row r is the text rows[r], column col its character col. A row
// may be shorter than the level's width (files written by hand); its
// missing cells hold no code and draw nothing.
#pragma once

#include <string>
#include <vector>

#include "level.h"

namespace zandrel {

struct Cell {
  int col = 0, row = 0;
  bool operator==(const Cell&) const = default;
};

// The code of a cell, 0 for a missing one or one outside the row array.
char CellCode(const Level& level, int col, int row);
// Whether (col, row) lies within the level's width and height.
bool InsideLevel(const Level& level, int col, int row);

// Painting as the mouse buttons do it: the row of cell (tx, ty) (fractions
// truncated toward zero) becomes its first tx characters, code, and the
// rest after the cell, so painting past a row's end appends at its end and
// painting at tx equal to the width grows the row by one. Cells outside the
// row array are left alone. True when the row changed.
bool PaintCell(Level& level, double tx, double ty, char code);

// The cells on the straight line from a to b, both included, each one
// sharing an edge or a corner with the next (a stroke painted between two
// frames leaves no gaps).
std::vector<Cell> CellsBetween(Cell a, Cell b);

// Sets the cells of the rectangle with corners a and b (in any order),
// clipped to the level, to code. A row too short to reach the rectangle is
// first lengthened with "e" (empty). Returns how many cells changed.
int FillRect(Level& level, Cell a, Cell b, char code);

// Replaces the four-connected region of cells that hold the same code as
// the cell at seed (within the level) with code. Returns how many cells
// changed: 0 when the seed lies outside the level or already holds code.
int FloodFill(Level& level, Cell seed, char code);

// New width and height, keeping what fits: each row is cut to the width or
// lengthened with "1", new rows are all "1", rows past the height are
// emptied. Sizes outside 0..kMaxRowLength and 0..kMaxRows are refused with
// *error naming the number (the level is then unchanged).
bool ResizeLevel(Level& level, double width, double height, std::string* error);

// Objects. An object at file position (x, y) sits on the cell (x - 10,
// y - 10), as it is drawn.
int ObjectCount(const Level& level);
Cell ObjectCell(const Level& level, int index);
// The object whose cell holds the point (tx, ty) in cell coordinates, the
// last one drawn when several overlap; -1 when none.
int ObjectAt(const Level& level, double tx, double ty);
// Places a new object on cell with the given name and value 0; its index,
// or -1 when the level already holds kMaxObjects.
int AddObject(Level& level, Cell cell, const char* name);
void MoveObject(Level& level, int index, Cell cell);
void RenameObject(Level& level, int index, const char* name);
// Removes an object; the ones after it move down one place.
void DeleteObject(Level& level, int index);

}  // namespace zandrel
