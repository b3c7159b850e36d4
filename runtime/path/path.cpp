// FindPath: one planner per call, set up from the program's arrays, and the
// route copied out goal first along the parent links (see path.h).
#include "path/path.h"

#include <algorithm>
#include <cmath>

#include "path/node_hash_table.h"
#include "path/planner.h"

namespace qbx {

int32_t FindPath(const ValueArray<double>& costs, ValueArray<double>& result, double weight,
                 int32_t start_x, int32_t start_y, int32_t goal_x, int32_t goal_y) {
  PlannerSettings settings;
  settings.start_x = start_x;
  settings.start_y = start_y;
  settings.goal_x = goal_x;
  settings.goal_y = goal_y;
  settings.diagonal_cost = 1;
  settings.diagonals = 0;
  settings.width = costs.Size(0);
  settings.height = costs.Size(1);
  settings.costs = costs.Elements();
  // A hash with about one bucket per cell keeps node lookups at one step on
  // any map size.
  settings.hash_bits = HashBitsFor(settings.width, settings.height);
  settings.weight = std::isnan(weight) ? NAN : static_cast<float>(std::clamp(weight, 0.0, 1.0));

  AStarPlanner planner;
  if (!planner.Setup(settings)) return 0;
  planner.Start();
  if (!planner.Search()) return 0;

  // Every cell has at most one node, so a route longer than the nodes in use
  // would mean a broken parent chain; it is refused rather than followed.
  const Node* goal = planner.Solution();
  int32_t n = 0;
  for (const Node* node = goal; node; node = node->parent) {
    if (++n > planner.NodesUsed()) return 0;
  }
  DimArray(result, n, 2);
  int32_t row = n - 1;
  for (const Node* node = goal; node; node = node->parent, --row) {
    result(row, 0) = node->x;
    result(row, 1) = node->y;
  }
  planner.Release();
  return n;
}

}  // namespace qbx
