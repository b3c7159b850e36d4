// FindPath against Boost.Graph's astar_search on the same 1024 × 1024 random
// cost maps, corner to corner. Both run in turn in the same process (the
// order swapped every round) and both are timed from the cost data to the
// finished route: FindPath builds its planner from the array, Boost gets its
// graph once (the map's representation) and allocates its property maps per
// search. Weight 0.5 orders FindPath's open list as g + h, the order Boost's
// search uses with the same Manhattan heuristic; both are then optimal, and
// the program checks that the two routes cost exactly the same.
//
// Costs are whole numbers 1 ... 16 (one in five cells a wall), which the
// planner scales to steps of 1/16, so every route cost is exact in float and
// double alike and "the same" means bit for bit. Exit status 1 on a
// mismatch. QBX_BENCH_PATH_MAPS and QBX_BENCH_PATH_ROUNDS change the counts;
// QBX_BENCH_PATH_ONLY=findpath or =boost runs one side alone (for a
// profiler), =none only builds the maps.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <boost/graph/astar_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>

#include "path/path.h"

namespace {

constexpr int32_t kSide = 1024;
constexpr int32_t kCells = kSide * kSide;
constexpr double kLargest = 16;

struct Step {
  double cost;
};
using Graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, Step, boost::no_property,
                                                 uint32_t, uint32_t>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

// The cost of entering a cell, as the planner scales it; -1 for a wall.
double CellCost(double value) { return value > 0 ? static_cast<double>(static_cast<float>(value / kLargest + 1.0)) : -1; }

class Manhattan : public boost::astar_heuristic<Graph, double> {
 public:
  explicit Manhattan(Vertex goal) : goal_(goal) {}
  double operator()(Vertex v) const {
    return std::abs(static_cast<int32_t>(v % kSide) - static_cast<int32_t>(goal_ % kSide)) +
           std::abs(static_cast<int32_t>(v / kSide) - static_cast<int32_t>(goal_ / kSide));
  }

 private:
  Vertex goal_;
};

struct GoalReached {};

class StopAtGoal : public boost::default_astar_visitor {
 public:
  explicit StopAtGoal(Vertex goal) : goal_(goal) {}
  void examine_vertex(Vertex u, const Graph&) const {
    if (u == goal_) throw GoalReached{};
  }

 private:
  Vertex goal_;
};

struct Map {
  qbx::ValueArray<double> values;
  Graph graph;
};

void MakeMap(Map& map, uint32_t seed) {
  std::mt19937 random(seed);
  std::bernoulli_distribution wall(0.2);
  qbx::DimArray(map.values, kSide, kSide);
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x) map.values(x, y) = wall(random) ? 0 : 1 + random() % 16;
  }
  map.values(0, 0) = map.values(kSide - 1, kSide - 1) = 1;
  map.values(kSide / 2, 0) = kLargest;

  // Edges in the planner's neighbour order, each costing the cell entered.
  std::vector<std::pair<uint32_t, uint32_t>> edges;
  std::vector<Step> steps;
  edges.reserve(static_cast<size_t>(kCells) * 4);
  steps.reserve(static_cast<size_t>(kCells) * 4);
  const int32_t moves[4][2] = {{0, -1}, {1, 0}, {-1, 0}, {0, 1}};
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x) {
      for (const auto& m : moves) {
        const int32_t nx = x + m[0], ny = y + m[1];
        if (nx < 0 || ny < 0 || nx >= kSide || ny >= kSide) continue;
        const double cost = CellCost(map.values(nx, ny));
        if (cost < 0) continue;
        edges.emplace_back(y * kSide + x, ny * kSide + nx);
        steps.push_back({cost});
      }
    }
  }
  map.graph = Graph(boost::edges_are_sorted, edges.begin(), edges.end(), steps.begin(), kCells);
}

struct Run {
  double ms = 0;
  double cost = -1;
  int32_t cells = 0;
};

template <typename Body>
double TimeMs(Body body) {
  const auto t0 = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

Run RunFindPath(Map& map) {
  qbx::ValueArray<double> result;
  Run run;
  run.ms = TimeMs([&] { run.cells = qbx::FindPath(map.values, result, 0.5, 0, 0, kSide - 1, kSide - 1); });
  if (run.cells > 0) {
    run.cost = 0;
    for (int32_t i = 1; i < run.cells; ++i) {
      run.cost += CellCost(map.values(static_cast<int32_t>(result(i, 0)), static_cast<int32_t>(result(i, 1))));
    }
  }
  return run;
}

Run RunBoost(const Map& map) {
  const Vertex start = 0, goal = kCells - 1;
  Run run;
  run.ms = TimeMs([&] {
    std::vector<Vertex> parent(kCells);
    std::vector<double> distance(kCells);
    const auto index = boost::get(boost::vertex_index, map.graph);
    try {
      boost::astar_search(map.graph, start, Manhattan(goal),
                          boost::predecessor_map(boost::make_iterator_property_map(parent.begin(), index))
                              .distance_map(boost::make_iterator_property_map(distance.begin(), index))
                              .weight_map(boost::get(&Step::cost, map.graph))
                              .visitor(StopAtGoal(goal)));
    } catch (const GoalReached&) {
      run.cost = distance[goal];
      run.cells = 1;
      for (Vertex v = goal; v != start; v = parent[v]) ++run.cells;
    }
  });
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int EnvCount(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

}  // namespace

int main() {
  const int maps = EnvCount("QBX_BENCH_PATH_MAPS", 4);
  const int rounds = EnvCount("QBX_BENCH_PATH_ROUNDS", 5);
  std::printf("FindPath (weight 0.5) against Boost.Graph astar_search, %d x %d maps, corner to corner,\n"
              "%d rounds per map alternating, median times\n",
              kSide, kSide, rounds);
  const char* only_text = std::getenv("QBX_BENCH_PATH_ONLY");
  const std::string only = only_text ? only_text : "";
  const bool run_ours = only.empty() || only == "findpath";
  const bool run_boost = only.empty() || only == "boost";
  bool same = true;
  double total_ours = 0, total_boost = 0;
  Map map;
  for (int m = 0; m < maps; ++m) {
    MakeMap(map, 1000 + static_cast<uint32_t>(m));
    std::vector<double> ours_ms, boost_ms;
    Run ours, theirs;
    for (int r = 0; r < rounds; ++r) {
      if (r % 2 == 0) {
        if (run_ours) ours = RunFindPath(map);
        if (run_boost) theirs = RunBoost(map);
      } else {
        if (run_boost) theirs = RunBoost(map);
        if (run_ours) ours = RunFindPath(map);
      }
      ours_ms.push_back(ours.ms);
      boost_ms.push_back(theirs.ms);
    }
    const double a = Median(ours_ms), b = Median(boost_ms);
    total_ours += a;
    total_boost += b;
    const bool equal = ours.cost == theirs.cost || !(run_ours && run_boost);
    same = same && equal;
    std::printf("map %d: FindPath %7.2f ms, Boost %7.2f ms, ratio %.3f; route cost %.4f / %.4f (%s), "
                "cells %d / %d\n",
                m, a, b, a / b, ours.cost, theirs.cost, equal ? "equal" : "DIFFERENT", ours.cells, theirs.cells);
  }
  std::printf("all maps: FindPath %.2f ms, Boost %.2f ms, time ratio %.3f (goal: at most 0.5); costs %s\n",
              total_ours, total_boost, total_ours / total_boost, same ? "all equal" : "DIFFER");
  return same ? 0 : 1;
}
