// Path planning: FindPath, the program's one command for a cheapest route
// between two cells of a grid of movement costs. It builds an AStarPlanner
// (planner.h) for the call and copies the route into a number array.
#pragma once

#include <cstdint>

#include "core/value_array.h"

namespace qbx {

// Finds a route over costs, a two-dimensional number array whose element
// (x, y) is the cost of entering cell (x, y): 0 or less (and anything that
// is not a finite number) is a wall, other values are scaled by the largest
// one. Steps go to the four side neighbours. weight (clamped to 0 ... 1)
// trades cost against distance: 0 orders by cost alone, 0.5 finds a
// cheapest route, 1 heads straight for the goal.
//
// Returns the number of cells n on the route and dimensions result to
// (n, 2), row i holding x and y of the i-th cell from the start (row 0) to
// the goal (row n - 1). Returns 0 and leaves result as it was when start or
// goal lies outside the map, they are the same cell, the map has no
// passable cell, weight is not a number or the goal cannot be reached.
// Nothing is reported to the runtime status.
int32_t FindPath(const ValueArray<double>& costs, ValueArray<double>& result, double weight,
                 int32_t start_x, int32_t start_y, int32_t goal_x, int32_t goal_y);

}  // namespace qbx
