// The planner against the test references on random maps: FindPath and the
// planner with either open list give the reference search's route cell for
// cell, at weight 0.5 that route is a cheapest one, and a pool or open list
// set too small ends the search cleanly.
#include "path/planner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "path/path.h"
#include "reference_planner.h"

namespace qbx {
namespace {

using test::Cell;
using test::CostMap;
using test::Route;

// Reads the first n rows of FindPath's two-column result as cells, column 0 giving x and column 1
// giving y, so the route runs in the order FindPath wrote it.
Route RouteOf(ValueArray<double>& result, int32_t n) {
  Route route;
  for (int32_t i = 0; i < n; ++i)
    route.push_back({static_cast<int32_t>(result(i, 0)), static_cast<int32_t>(result(i, 1))});
  return route;
}

// Follows parent links from the solution node back to the start, inserting each cell at the front
// so the route reads start to goal; a null Solution() gives an empty route.
Route RouteOf(const Planner& planner) {
  Route route;
  for (const Node* node = planner.Solution(); node; node = node->parent)
    route.insert(route.begin(), {node->x, node->y});
  return route;
}

// Copies the row-major CostMap into a width × height ValueArray indexed (x, y) and returns
// FindPath's route, or an empty route when FindPath returns 0, which is how it reports that no
// route exists.
Route FindPathRoute(const CostMap& map, double weight, Cell start, Cell goal) {
  ValueArray<double> costs, result;
  DimArray(costs, map.width, map.height);
  for (int32_t y = 0; y < map.height; ++y) {
    for (int32_t x = 0; x < map.width; ++x)
      costs(x, y) = map.values[static_cast<size_t>(y) * map.width + x];
  }
  const int32_t n =
      FindPath(costs, result, weight, start.first, start.second, goal.first, goal.second);
  return n > 0 ? RouteOf(result, n) : Route{};
}

// The settings borrow map.values through s.costs rather than copying them, so the map must stay
// alive while the planner searches.
PlannerSettings SettingsFor(const CostMap& map, float weight, Cell start, Cell goal) {
  PlannerSettings s;
  s.start_x = start.first;
  s.start_y = start.second;
  s.goal_x = goal.first;
  s.goal_y = goal.second;
  s.width = map.width;
  s.height = map.height;
  s.costs = map.values.data();
  s.weight = weight;
  return s;
}

// A random case: map shape, wall share, value kind (few values make many
// ties in f), start and goal.
struct RandomCase {
  CostMap map;
  Cell start, goal;
  // One of 0, 0.25, 0.5, 0.75, 1 or a random value in [0, 1), chosen by MakeCase.
  float weight;
};

// Each shape includes at least 9 cells, so two distinct cells can always be drawn; single-row and
// single-column shapes test the map edges.
RandomCase MakeCase(std::mt19937& random) {
  const int32_t shapes[][2] = {{1, 17}, {23, 1}, {2, 9}, {8, 8}, {13, 21}, {31, 17}, {40, 40}};
  const auto& shape = shapes[random() % std::size(shapes)];
  const double walls = std::uniform_real_distribution<double>(0, 0.4)(random);
  // Half the maps use the integer values 1 to 3, which produce many ties in f; the rest use real
  // values between 0.01 and 100.
  CostMap map = random() % 2
                    ? test::RandomMap(random, shape[0], shape[1], walls,
                                      [](std::mt19937& r) { return 1.0 + r() % 3; })
                    : test::RandomMap(random, shape[0], shape[1], walls, [](std::mt19937& r) {
                        return std::uniform_real_distribution<double>(0.01, 100)(r);
                      });
  auto cell = [&] {
    return Cell{static_cast<int32_t>(random() % map.width),
                static_cast<int32_t>(random() % map.height)};
  };
  Cell start = cell(), goal = cell();
  while (goal == start) goal = cell();
  // The goal is never a wall, because the reference grid treats only values of 0 or less as walls.
  map.at(goal.first, goal.second) = 2;  // reachable often enough to matter
  const float weights[] = {0,     0.25f, 0.5f,
                           0.75f, 1,     std::uniform_real_distribution<float>(0, 1)(random)};
  return {std::move(map), start, goal, weights[random() % std::size(weights)]};
}

TEST(Planner, FindPathGivesTheReferenceRouteOnRandomMaps) {
  // A fixed seed gives the same 600 cases on every run, so the round named in a failure can be
  // reproduced.
  std::mt19937 random(20240611);
  int found = 0;
  for (int round = 0; round < 600; ++round) {
    const RandomCase c = MakeCase(random);
    SCOPED_TRACE(testing::Message() << "round " << round << " " << c.map.width << "x"
                                    << c.map.height << " w " << c.weight);
    const Route expected = test::ReferenceRoute(c.map, c.weight, c.start, c.goal);
    // ASSERT rather than EXPECT stops the test at the first mismatch, so only one round's trace is
    // reported.
    ASSERT_EQ(FindPathRoute(c.map, c.weight, c.start, c.goal), expected);
    found += !expected.empty();
  }
  // Requiring more than half the rounds to find a route keeps the comparison from resting mostly
  // on empty routes.
  EXPECT_GT(found, 300);
}

TEST(Planner, BothOpenListsGiveTheReferenceRouteWithAndWithoutDiagonals) {
  std::mt19937 random(77);
  int found = 0;
  for (int round = 0; round < 400; ++round) {
    const RandomCase c = MakeCase(random);
    // Diagonals are used in even rounds, and diagonal_cost is off only when round % 4 == 2; that
    // is always an even round, so uncosted diagonals are also tested.
    const bool diagonals = round % 2 == 0;
    const bool diagonal_cost = round % 4 != 2;
    SCOPED_TRACE(testing::Message()
                 << "round " << round << " diagonals " << diagonals << " w " << c.weight);
    const Route expected =
        test::ReferenceRoute(c.map, c.weight, c.start, c.goal, diagonals, diagonal_cost);
    found += !expected.empty();
    for (OpenListKind kind : {OpenListKind::kRuns, OpenListKind::kSortedRing}) {
      PlannerSettings s = SettingsFor(c.map, c.weight, c.start, c.goal);
      s.diagonals = diagonals;
      s.diagonal_cost = diagonal_cost;
      s.open_list = kind;
      // Bit counts 0 to 11; with 0 bits every node shares one chain.
      s.hash_bits = static_cast<int32_t>(random() % 12);  // chains of every length
      AStarPlanner planner;
      ASSERT_TRUE(planner.Setup(s));
      planner.Start();
      // Search returns true exactly when the reference found a route.
      EXPECT_EQ(planner.Search(), !expected.empty());
      EXPECT_EQ(RouteOf(planner), expected) << "open list " << static_cast<int>(kind);
      // A second run on the same planner starts from a clean state.
      planner.Start();
      EXPECT_EQ(planner.Search(), !expected.empty());
      EXPECT_EQ(RouteOf(planner), expected);
      planner.Release();
    }
  }
  EXPECT_GT(found, 200);
}

// Costs 1 ... 8 with 8 present scale to steps of 1/8, which floats add
// exactly, so the cheapest cost is exact too.
TEST(Planner, HalfWeightFindsACheapestRoute) {
  std::mt19937 random(5);
  int found = 0;
  for (int round = 0; round < 200; ++round) {
    const int32_t width = 5 + static_cast<int32_t>(random() % 60),
                  height = 5 + static_cast<int32_t>(random() % 60);
    CostMap map =
        test::RandomMap(random, width, height, 0.2, [](std::mt19937& r) { return 1.0 + r() % 8; });
    map.values[0] = 8;
    const Cell start{0, 0};
    const Cell goal{static_cast<int32_t>(random() % width), height - 1};
    map.at(goal.first, goal.second) = 1;
    const std::vector<float> grid = test::ReferenceGrid(map);
    const double cheapest = test::CheapestCost(grid, width, height, start, goal);
    const Route route = FindPathRoute(map, 0.5, start, goal);
    SCOPED_TRACE(round);
    if (cheapest < 0) {
      EXPECT_TRUE(route.empty());
      continue;
    }
    ++found;
    ASSERT_FALSE(route.empty());
    EXPECT_EQ(route.front(), start);
    EXPECT_EQ(route.back(), goal);
    for (size_t i = 1; i < route.size(); ++i) {
      EXPECT_EQ(std::abs(route[i].first - route[i - 1].first) +
                    std::abs(route[i].second - route[i - 1].second),
                1);
      EXPECT_GT(grid[static_cast<size_t>(route[i].second) * width + route[i].first], 1.0f);
    }
    EXPECT_EQ(test::RouteCost(grid, width, route), cheapest);
  }
  EXPECT_GT(found, 100);
}

// The wall share is 0 and every value is at least 1, so a route always exists; only the limits
// below can make the search fail.
TEST(Planner, TooSmallAPoolOrOpenListEndsTheSearchCleanly) {
  std::mt19937 random(9);
  const CostMap map =
      test::RandomMap(random, 30, 30, 0, [](std::mt19937& r) { return 1.0 + r() % 5; });
  for (OpenListKind kind : {OpenListKind::kRuns, OpenListKind::kSortedRing}) {
    // A pool of 5 nodes holds fewer cells than any route from corner to corner of a 30 × 30 map.
    for (auto [pool, open] : {std::pair{5, 0}, std::pair{0, 1}, std::pair{0, 3}}) {
      PlannerSettings s = SettingsFor(map, 0.5f, {0, 0}, {29, 29});
      s.open_list = kind;
      s.pool_size = pool;
      s.open_capacity = open;
      AStarPlanner planner;
      ASSERT_TRUE(planner.Setup(s));
      planner.Start();
      EXPECT_FALSE(planner.Search());
      EXPECT_EQ(planner.Solution(), nullptr);
    }
    // Enough room, however tight, still finds the route.
    PlannerSettings s = SettingsFor(map, 0.5f, {0, 0}, {29, 29});
    s.open_list = kind;
    // 900 nodes is one node per cell of the 30 × 30 map.
    s.pool_size = 900;
    AStarPlanner planner;
    ASSERT_TRUE(planner.Setup(s));
    planner.Start();
    EXPECT_TRUE(planner.Search());
  }
}

TEST(Planner, SetupRefusesSettingsItCannotRun) {
  const CostMap map{3, 2, {1, 1, 1, 1, 1, 1}};
  struct Case {
    const char* what;
    void (*change)(PlannerSettings&);
  };
  const Case cases[] = {
      {"negative pool", [](PlannerSettings& s) { s.pool_size = -1; }},
      {"negative open list", [](PlannerSettings& s) { s.open_capacity = -4; }},
      {"no cost data", [](PlannerSettings& s) { s.costs = nullptr; }},
      {"zero width", [](PlannerSettings& s) { s.width = 0; }},
      {"negative height", [](PlannerSettings& s) { s.height = -2; }},
      {"more cells than a pool can count", [](PlannerSettings& s) { s.width = s.height = 65536; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlannerSettings s = SettingsFor(map, 0.5f, {0, 0}, {2, 1});
    c.change(s);
    AStarPlanner planner;
    // After Setup refuses, Start, Search and Release must still be callable; Search then returns
    // false.
    EXPECT_FALSE(planner.Setup(s));
    planner.Start();
    EXPECT_FALSE(planner.Search());
    planner.Release();
  }
}

}  // namespace
}  // namespace qbx
