// Test references for the path planner: a plain copy of the planner's search
// (sorted vector as open list, found by a walk from the back, binary-search
// insertion) that the runtime's routes must match cell for cell, a Dijkstra
// for the cheapest route cost, and random cost maps.
#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace qbx::test {

using Cell = std::pair<int32_t, int32_t>;
using Route = std::vector<Cell>;

struct CostMap {
  int32_t width = 0, height = 0;
  std::vector<double> values;  // x varying fastest
  double& at(int32_t x, int32_t y) { return values[static_cast<size_t>(y) * width + x]; }
};

// The planner's cost grid: walls -1, else value / largest + 1.
std::vector<float> ReferenceGrid(const CostMap& map);

// The route the planner's search finds from start to goal, empty when none.
Route ReferenceRoute(const CostMap& map, float weight, Cell start, Cell goal,
                     bool diagonals = false, bool diagonal_cost = true);

// Cost of the cheapest four-neighbour route on the grid (each step costs the
// cell entered), or -1 when the goal cannot be reached.
double CheapestCost(const std::vector<float>& grid, int32_t width, int32_t height, Cell start,
                    Cell goal);

// Sum of the grid costs of every cell after the first.
double RouteCost(const std::vector<float>& grid, int32_t width, const Route& route);

// A width × height map where a cell is a wall (0) with wall_share, else a
// value drawn by draw.
template <typename Draw>
CostMap RandomMap(std::mt19937& random, int32_t width, int32_t height, double wall_share,
                  Draw draw) {
  CostMap map{width, height, std::vector<double>(static_cast<size_t>(width) * height)};
  std::bernoulli_distribution wall(wall_share);
  for (double& v : map.values) v = wall(random) ? 0.0 : draw(random);
  return map;
}

}  // namespace qbx::test
