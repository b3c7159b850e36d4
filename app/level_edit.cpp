// Level edits (see level_edit.h).
#include "level_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace zandrel {
namespace {
constexpr int kObjectOffset = 10;  // an object at x sits on column x - 10

// Converts by length, so zero bytes inside a row are kept.
std::string RowText(const Level& level, int row) {
  const qbx::StrValue& text = level.rows[row];
  return std::string(text.Text(), text.Length());
}

void SetRow(Level& level, int row, const std::string& text) {
  qbx::StrValue value;
  value.AppendBytes(text.data(), text.size());
  level.rows[row] = value;
}

// Clamped into the array and row limits, then truncated. For example, a width of -3 counts as 0
// and a height of 2.9 counts as 2.
int Width(const Level& level) { return static_cast<int>(std::clamp(level.width, 0.0, double{kMaxRowLength})); }
int Height(const Level& level) { return static_cast<int>(std::clamp(level.height, 0.0, double{kMaxRows})); }
}  // namespace

char CellCode(const Level& level, int col, int row) {
  if (row < 0 || row >= kMaxRows || col < 0) return 0;
  const qbx::StrValue& text = level.rows[row];
  return static_cast<uint32_t>(col) < text.Length() ? text.Text()[col] : 0;
}

bool InsideLevel(const Level& level, int col, int row) {
  return col >= 0 && row >= 0 && col < Width(level) && row < Height(level);
}

bool PaintCell(Level& level, double tx, double ty, char code) {
  const int r = static_cast<int>(ty);
  if (r < 0 || r >= kMaxRows || std::isnan(ty)) return false;
  qbx::StrValue& row = level.rows[r];
  const int32_t col = static_cast<int32_t>(tx);
  const char piece[2] = {code, 0};
  qbx::StrValue painted =
      row.Substring(0, col) + piece + row.Substring(col + 1, static_cast<int32_t>(level.width - tx));
  // Repainting a cell with the code it already holds returns false and leaves the row as it was.
  if (painted == row) return false;
  row = painted;
  return true;
}

std::vector<Cell> CellsBetween(Cell a, Cell b) {
  std::vector<Cell> cells;
  // Integer line stepping: dy is kept negative and err balances the two axes. A single step may
  // move both col and row, which gives a diagonal.
  const int dx = std::abs(b.col - a.col), dy = -std::abs(b.row - a.row);
  const int sx = a.col < b.col ? 1 : -1, sy = a.row < b.row ? 1 : -1;
  int err = dx + dy;
  // For example, (0,0) to (3,1) starts with dx 3, dy -1 and err 2, and yields (0,0), (1,0), (2,1),
  // (3,1).
  for (;;) {
    cells.push_back(a);
    if (a == b) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      a.col += sx;
    }
    if (e2 <= dx) {
      err += dx;
      a.row += sy;
    }
  }
  return cells;
}

int FillRect(Level& level, Cell a, Cell b, char code) {
  // The corners are ordered and clipped to the level. A rectangle wholly outside on the left or
  // right gives c0 > c1, so no row is touched.
  const int c0 = std::max(0, std::min(a.col, b.col)), c1 = std::min(Width(level) - 1, std::max(a.col, b.col));
  const int r0 = std::max(0, std::min(a.row, b.row)), r1 = std::min(Height(level) - 1, std::max(a.row, b.row));
  int changed = 0;
  for (int r = r0; r <= r1 && c0 <= c1; ++r) {
    std::string row = RowText(level, r);
    if (row.size() < static_cast<size_t>(c1) + 1) {
      // Cells a short row lacks are empty; the rectangle's own become code.
      const size_t old = row.size();
      row.resize(static_cast<size_t>(c1) + 1, 'e');
      // Lengthened cells left of the rectangle stay 'e'. Those inside are set to 0 first, so the
      // loop below counts them as changed. For example, "ab" filled at columns 4..5 becomes "abee"
      // plus two codes, with 2 counted.
      for (size_t c = std::max<size_t>(old, static_cast<size_t>(c0)); c <= static_cast<size_t>(c1); ++c) row[c] = 0;
    }
    for (int c = c0; c <= c1; ++c) {
      if (row[c] != code) {
        row[c] = code;
        ++changed;
      }
    }
    SetRow(level, r, row);
  }
  return changed;
}

int FloodFill(Level& level, Cell seed, char code) {
  if (!InsideLevel(level, seed.col, seed.row)) return 0;
  const int w = Width(level), h = Height(level);
  // Work on whole rows of the level's width: a short row's missing cells
  // form one run of their own code (0) up to the right edge.
  std::vector<std::string> grid(h);
  for (int r = 0; r < h; ++r) {
    grid[r] = RowText(level, r);
    if (grid[r].size() < static_cast<size_t>(w)) grid[r].resize(w, 0);
  }
  // from is 0 when the seed lies in a short row's missing part. The fill can then spread through
  // that missing run.
  const char from = grid[seed.row][seed.col];
  if (from == code) return 0;
  std::vector<bool> row_changed(h, false);
  std::vector<Cell> pending{seed};
  // A cell is set to code when pushed rather than when popped, so no cell is pushed twice and each
  // pop counts one change.
  grid[seed.row][seed.col] = code;
  int changed = 0;
  while (!pending.empty()) {
    const Cell c = pending.back();
    pending.pop_back();
    ++changed;
    row_changed[c.row] = true;
    const Cell next[4] = {{c.col - 1, c.row}, {c.col + 1, c.row}, {c.col, c.row - 1}, {c.col, c.row + 1}};
    for (const Cell& n : next) {
      if (n.col < 0 || n.row < 0 || n.col >= w || n.row >= h || grid[n.row][n.col] != from) continue;
      grid[n.row][n.col] = code;
      pending.push_back(n);
    }
  }
  for (int r = 0; r < h; ++r) {
    if (!row_changed[r]) continue;
    // Cells past the row's end that the fill did not reach stay missing.
    std::string& row = grid[r];
    // For an all-zero row, find_last_not_of returns npos, and npos + 1 wraps to 0. The max keeps
    // at least the old length, so only zero padding beyond it is cut.
    const size_t kept = std::max(row.find_last_not_of('\0') + 1, level.rows[r].Length() + size_t{0});
    row.resize(std::min(row.size(), kept));
    SetRow(level, r, row);
  }
  return changed;
}

bool ResizeLevel(Level& level, double width, double height, std::string* error) {
  const auto in_range = [error](const char* what, double value, int high) {
    if (std::isnan(value) || value < 0 || value > high) {
      *error = std::string(what) + " " + qbx::StrValue(value).Text() + " is outside 0.." + std::to_string(high);
      return false;
    }
    return true;
  };
  if (!in_range("the width", width, kMaxRowLength) || !in_range("the height", height, kMaxRows)) return false;
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  // Visits the whole row array, so rows past the new height are emptied even where the old height
  // never reached.
  for (int r = 0; r < kMaxRows; ++r) {
    std::string row = r < h ? RowText(level, r) : std::string();
    // For example, "ab" at width 4 becomes "ab11", and a longer row is cut to the width.
    if (r < h) row.resize(w, '1');
    if (row != RowText(level, r)) SetRow(level, r, row);
  }
  level.width = w;
  level.height = h;
  return true;
}

int ObjectCount(const Level& level) {
  const double n = level.object_count;
  // NaN counts as no objects. Other values round down, then clamp: 3.9 gives 3, -2 gives 0 and 25
  // gives 10.
  return std::isnan(n) ? 0 : static_cast<int>(std::clamp(std::floor(n), 0.0, double{kMaxObjects}));
}

Cell ObjectCell(const Level& level, int index) {
  // The position is rounded down before the offset, so x 12.5 gives column 2.
  return Cell{static_cast<int>(std::floor(level.obj_x[index])) - kObjectOffset,
              static_cast<int>(std::floor(level.obj_y[index])) - kObjectOffset};
}

int ObjectAt(const Level& level, double tx, double ty) {
  for (int i = ObjectCount(level) - 1; i >= 0; --i) {
    const double x = level.obj_x[i] - kObjectOffset, y = level.obj_y[i] - kObjectOffset;
    // Uses the unrounded position, so an object at x 12.5 covers tx from 2.5 up to 3.5.
    if (tx >= x && tx < x + 1 && ty >= y && ty < y + 1) return i;
  }
  return -1;
}

int AddObject(Level& level, Cell cell, const char* name) {
  const int i = ObjectCount(level);
  if (i >= kMaxObjects) return -1;
  // i is the old count, so the new object takes the first free slot.
  level.object_count = i + 1;
  MoveObject(level, i, cell);
  level.obj_name[i] = name;
  level.obj_value[i] = 0;
  return i;
}

void MoveObject(Level& level, int index, Cell cell) {
  level.obj_x[index] = cell.col + kObjectOffset;
  level.obj_y[index] = cell.row + kObjectOffset;
}

void RenameObject(Level& level, int index, const char* name) { level.obj_name[index] = name; }

void DeleteObject(Level& level, int index) {
  const int n = ObjectCount(level);
  if (index < 0 || index >= n) return;
  for (int i = index; i + 1 < n; ++i) {
    level.obj_x[i] = level.obj_x[i + 1];
    level.obj_y[i] = level.obj_y[i + 1];
    level.obj_name[i] = level.obj_name[i + 1];
    level.obj_value[i] = level.obj_value[i + 1];
  }
  // The freed last slot is zeroed. For example, deleting index 0 of 3 moves objects 1 and 2 down,
  // clears slot 2 and leaves a count of 2.
  level.obj_x[n - 1] = 0;
  level.obj_y[n - 1] = 0;
  level.obj_name[n - 1] = "";
  level.obj_value[n - 1] = 0;
  level.object_count = n - 1;
}

}  // namespace zandrel
