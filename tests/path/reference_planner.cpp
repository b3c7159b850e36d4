// The test references (see reference_planner.h). Written for plainness, not
// speed: the search walks its open list and keeps it in a std::vector.
#include "reference_planner.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <queue>

namespace qbx::test {
namespace {

// parent is an index into the nodes vector, and -1 marks the start node.
struct RefNode {
  int parent;
  int32_t x, y;
  float f, g;
};

}  // namespace

// Divides by the largest value. For example, {2, 4, 0} gives {1.5, 2, -1}, so every open cell
// costs more than 1.
std::vector<float> ReferenceGrid(const CostMap& map) {
  double largest = 0;
  for (double v : map.values) {
    if (v > largest) largest = v;
  }
  std::vector<float> grid(map.values.size());
  for (size_t i = 0; i < grid.size(); ++i) {
    grid[i] = map.values[i] <= 0 ? -1.0f : static_cast<float>(map.values[i] / largest + 1.0);
  }
  return grid;
}

Route ReferenceRoute(const CostMap& map, float weight, Cell start, Cell goal, bool diagonals,
                     bool diagonal_cost) {
  const std::vector<float> grid = ReferenceGrid(map);
  std::vector<RefNode> nodes;
  // The binary search puts a new id at the first position whose f is no greater than its own. It
  // therefore sits in front of existing entries with equal f, and those older entries reach the
  // back first.
  std::vector<int> open;                       // descending f; the back comes out first
  std::vector<int> expanded(grid.size(), -1);  // node of each expanded cell
  auto insert = [&](int id) {
    size_t low = 0, high = open.size();
    while (low < high) {
      size_t mid = (low + high) / 2;
      if (nodes[open[mid]].f > nodes[id].f) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    open.insert(open.begin() + static_cast<long>(low), id);
  };
  nodes.push_back({-1, start.first, start.second, 0, 0});
  open.push_back(0);

  // Each row is dx, dy and a diagonal flag; the order of the rows decides which neighbour enters
  // the open list first when f values tie.
  const int offsets[8][3] = {{-1, -1, 1}, {0, -1, 0}, {1, -1, 1}, {1, 0, 0},
                             {-1, 0, 0},  {-1, 1, 1}, {0, 1, 0},  {1, 1, 1}};
  while (!open.empty()) {
    const int current = open.back();
    open.pop_back();
    const RefNode cur = nodes[current];
    // The goal test happens when a node is popped, not when it is generated, so a cheaper route
    // found later can still replace the goal's node.
    if (cur.x == goal.first && cur.y == goal.second) {
      Route route;
      for (int id = current; id >= 0; id = nodes[id].parent)
        route.insert(route.begin(), {nodes[id].x, nodes[id].y});
      return route;
    }
    for (const auto& o : offsets) {
      if (o[2] && !diagonals) continue;
      const int32_t x = cur.x + o[0], y = cur.y + o[1];
      if (x < 0 || y < 0 || x >= map.width || y >= map.height) continue;
      float cost = grid[static_cast<size_t>(y) * map.width + x];
      if (cost < 0) continue;
      if (o[2] && diagonal_cost) cost *= 1.4142137f;
      const float g = cur.g + cost;
      const int h = std::abs(goal.first - x) + std::abs(goal.second - y);
      // f is (1 − weight)·g + weight·h. For example, g = 3, h = 4 and weight 0.5 give 3.5; weight
      // 0 ranks by cost alone and weight 1 by distance alone.
      const float f = g + weight * (static_cast<float>(h) - g);
      int& done = expanded[static_cast<size_t>(y) * map.width + x];
      // An expanded cell reached more cheaply is reopened: it gets a new parent and goes back into
      // the open list, and its mark is cleared.
      if (done >= 0) {
        if (nodes[done].g > g) {
          nodes[done].parent = current;
          nodes[done].g = g;
          nodes[done].f = f;
          insert(done);
          done = -1;
        }
        continue;
      }
      // The open list has no index by cell, so it is walked from the back to find a node already
      // queued for (x, y).
      int position = static_cast<int>(open.size()) - 1;
      while (position >= 0 && (nodes[open[position]].x != x || nodes[open[position]].y != y))
        --position;
      if (position >= 0) {
        const int id = open[position];
        if (nodes[id].g > g) {
          open.erase(open.begin() + position);
          nodes[id].parent = current;
          nodes[id].g = g;
          nodes[id].f = f;
          insert(id);
        }
        continue;
      }
      nodes.push_back({current, x, y, f, g});
      insert(static_cast<int>(nodes.size()) - 1);
    }
    expanded[static_cast<size_t>(cur.y) * map.width + cur.x] = current;
  }
  return {};
}

// This is a Dijkstra search with lazy deletion: stale queue entries are skipped when d exceeds
// best. Each step costs the cell entered, so the start cell itself costs nothing.
double CheapestCost(const std::vector<float>& grid, int32_t width, int32_t height, Cell start,
                    Cell goal) {
  using Entry = std::pair<double, int64_t>;
  std::vector<double> best(grid.size(), INFINITY);
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  best[static_cast<size_t>(start.second) * width + start.first] = 0;
  queue.push({0, int64_t{start.second} * width + start.first});
  while (!queue.empty()) {
    auto [d, cell] = queue.top();
    queue.pop();
    if (d > best[cell]) continue;
    const int32_t x = static_cast<int32_t>(cell % width), y = static_cast<int32_t>(cell / width);
    if (x == goal.first && y == goal.second) return d;
    const int32_t next[4][2] = {{x, y - 1}, {x + 1, y}, {x - 1, y}, {x, y + 1}};
    for (const auto& n : next) {
      if (n[0] < 0 || n[1] < 0 || n[0] >= width || n[1] >= height) continue;
      const int64_t to = int64_t{n[1]} * width + n[0];
      if (grid[to] < 0 || d + grid[to] >= best[to]) continue;
      best[to] = d + grid[to];
      queue.push({best[to], to});
    }
  }
  return -1;
}

double RouteCost(const std::vector<float>& grid, int32_t width, const Route& route) {
  double sum = 0;
  for (size_t i = 1; i < route.size(); ++i)
    sum += grid[static_cast<size_t>(route[i].second) * width + route[i].first];
  return sum;
}

}  // namespace qbx::test
