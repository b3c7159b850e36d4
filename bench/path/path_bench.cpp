// FindPath against Boost.Graph's astar_search on the same 1024 × 1024 random
// cost maps, corner to corner. Both run in turn in the same process (the
// order swapped every round) and both are timed from the cost data to the
// finished route: FindPath builds its planner from the array, Boost gets its
// graph once (the map's representation) and allocates its property maps per
// search. Weight 0.5 orders FindPath's open list as g + h, the order Boost's
// search uses with the same Manhattan heuristic; both are then optimal, and
// the program checks that the two routes cost the same.
//
// Two kinds of map, one in five cells a wall and the corners open:
// - whole costs 1 ... 16, as tile maps have them. The planner scales them to
//   steps of 1/16, so every route cost is exact in float and double alike
//   and "the same" means bit for bit: the goal of at most half of Boost's
//   time is judged on these.
// - real costs up to 16, where no two f values are alike. The planner sums
//   in float and Boost in double, so the costs may part in the last digits;
//   they must agree to 1e-5.
// Exit status 1 on a mismatch. QBX_BENCH_PATH_MAPS and QBX_BENCH_PATH_ROUNDS
// change the counts; QBX_BENCH_PATH_ONLY=findpath or =boost runs one side
// alone (for a profiler), =none only builds the maps.

#include <algorithm>
#include <boost/graph/astar_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "path/path.h"

namespace {

constexpr int32_t kSide = 1024;
constexpr int32_t kCells = kSide * kSide;
constexpr double kLargest = 16;

struct Step {
  double cost;
};
using Graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, Step,
                                                 boost::no_property, uint32_t, uint32_t>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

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
  bool whole = true;
  qbx::ValueArray<double> values;
  Graph graph;

  // The cost of entering cell (x, y) as the planner scales it; -1 for a
  // wall. The largest value of every map is kLargest.
  double Cost(int32_t x, int32_t y) {
    const double value = values(x, y);
    return value > 0 ? static_cast<double>(static_cast<float>(value / kLargest + 1.0)) : -1;
  }
};

void MakeMap(Map& map, bool whole, uint32_t seed) {
  std::mt19937 random(seed);
  std::bernoulli_distribution wall(0.2);
  std::uniform_real_distribution<double> real(0.01, kLargest);
  map.whole = whole;
  qbx::DimArray(map.values, kSide, kSide);
  for (int32_t y = 0; y < kSide; ++y) {
    for (int32_t x = 0; x < kSide; ++x) {
      map.values(x, y) = wall(random) ? 0
                         : whole      ? static_cast<double>(1 + random() % 16)
                                      : real(random);
    }
  }
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 3; ++x) map.values(x, y) = map.values(kSide - 1 - x, kSide - 1 - y) = 1;
  }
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
        const double cost = map.Cost(nx, ny);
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

// Processor time of this process, so that other programs on a shared
// machine weigh less in the figures; the page faults of a run count.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

template <typename Body>
double TimeMs(Body body) {
  const double t0 = CpuMs();
  body();
  return CpuMs() - t0;
}

Run RunFindPath(Map& map) {
  qbx::ValueArray<double> result;
  Run run;
  run.ms = TimeMs(
      [&] { run.cells = qbx::FindPath(map.values, result, 0.5, 0, 0, kSide - 1, kSide - 1); });
  if (run.cells > 0) {
    run.cost = 0;
    for (int32_t i = 1; i < run.cells; ++i) {
      run.cost += map.Cost(static_cast<int32_t>(result(i, 0)), static_cast<int32_t>(result(i, 1)));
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
      boost::astar_search(
          map.graph, start, Manhattan(goal),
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
  const int rounds = EnvCount("QBX_BENCH_PATH_ROUNDS", 7);
  const char* only_text = std::getenv("QBX_BENCH_PATH_ONLY");
  const std::string only = only_text ? only_text : "";
  const bool run_ours = only.empty() || only == "findpath";
  const bool run_boost = only.empty() || only == "boost";
  std::printf(
      "FindPath (weight 0.5) against Boost.Graph astar_search, %d x %d maps, corner to corner,\n"
      "%d rounds per map alternating, median processor times\n",
      kSide, kSide, rounds);
  bool agree = true;
  Map map;
  for (const bool whole : {true, false}) {
    std::printf("%s costs:\n", whole ? "whole" : "real");
    double total_ours = 0, total_boost = 0;
    for (int m = 0; m < maps; ++m) {
      MakeMap(map, whole, 1000 + static_cast<uint32_t>(m));
      std::vector<double> ours_ms, boost_ms;
      Run ours, theirs;
      for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0 && run_ours) ours = RunFindPath(map);
        if (run_boost) theirs = RunBoost(map);
        if (r % 2 == 1 && run_ours) ours = RunFindPath(map);
        ours_ms.push_back(ours.ms);
        boost_ms.push_back(theirs.ms);
      }
      const double a = Median(ours_ms), b = Median(boost_ms);
      total_ours += a;
      total_boost += b;
      const double gap = std::abs(ours.cost - theirs.cost) / std::max(1.0, theirs.cost);
      const bool same =
          !(run_ours && run_boost) || (whole ? ours.cost == theirs.cost : gap <= 1e-5);
      agree = agree && same;
      std::printf(
          "  map %d: FindPath %7.2f ms, Boost %7.2f ms, ratio %.3f; route cost %.4f / %.4f (%s), "
          "cells %d / %d\n",
          m, a, b, a / b, ours.cost, theirs.cost,
          same ? (gap == 0 ? "equal" : "within 1e-5") : "DIFFERENT", ours.cells, theirs.cells);
    }
    std::printf("  all maps: FindPath %.2f ms, Boost %.2f ms, time ratio %.3f%s\n", total_ours,
                total_boost, total_ours / total_boost, whole ? " (goal: at most 0.5)" : "");
  }
  std::printf("route costs %s\n", agree ? "agree" : "DISAGREE");
  return agree ? 0 : 1;
}
