// FindPath as the program calls it: the routes of small maps worked out by
// hand, every failure returning 0 with the result array untouched, the
// clamped weight, and values that are not finite numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "core/status.h"
#include "path/path.h"

namespace qbx {
namespace {

using Rows = std::vector<std::vector<int>>;

// A width × height cost array from rows of values (row y lists x = 0, 1, ...).
void MakeMap(ValueArray<double>& map, std::initializer_list<std::initializer_list<double>> rows) {
  const int32_t height = static_cast<int32_t>(rows.size());
  const int32_t width = static_cast<int32_t>(rows.begin()->size());
  DimArray(map, width, height);
  int32_t y = 0;
  for (const auto& row : rows) {
    int32_t x = 0;
    for (double v : row) map(x++, y) = v;
    ++y;
  }
}

Rows RowsOf(ValueArray<double>& result) {
  Rows rows;
  for (int32_t i = 0; i < result.Size(0); ++i) {
    rows.push_back({static_cast<int>(result(i, 0)), static_cast<int>(result(i, 1))});
  }
  return rows;
}

TEST(FindPath, SmallMapsGiveTheirRouteFromStartToGoal) {
  ValueArray<double> map, result;
  MakeMap(map, {{1, 1, 1}});
  EXPECT_EQ(FindPath(map, result, 0.5, 0, 0, 2, 0), 3);
  EXPECT_EQ(result.Size(0), 3);
  EXPECT_EQ(result.Size(1), 2);
  EXPECT_EQ(RowsOf(result), (Rows{{0, 0}, {1, 0}, {2, 0}}));

  // Never diagonal; (x+1, y) is queued before (x, y+1) with the same f and
  // so comes out first.
  MakeMap(map, {{1, 1}, {1, 1}});
  EXPECT_EQ(FindPath(map, result, 0.5, 0, 0, 1, 1), 3);
  EXPECT_EQ(RowsOf(result), (Rows{{0, 0}, {1, 0}, {1, 1}}));
  EXPECT_EQ(FindPath(map, result, 0.5, 1, 1, 0, 0), 3);
  EXPECT_EQ(RowsOf(result), (Rows{{1, 1}, {1, 0}, {0, 0}}));

  // A start on a wall may still be left.
  MakeMap(map, {{0, 1, 1}});
  EXPECT_EQ(FindPath(map, result, 0.5, 0, 0, 2, 0), 3);
}

TEST(FindPath, FailuresReturnZeroAndKeepTheResult) {
  struct Case {
    const char* what;
    std::initializer_list<std::initializer_list<double>> rows;
    double weight;
    int32_t sx, sy, gx, gy;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"all walls", {{0, -1, 0}, {-3, 0, 0}}, 0.5, 0, 0, 2, 1},
      {"start is goal", {{1, 1, 1}}, 0.5, 1, 0, 1, 0},
      {"splitting wall", {{1, 1, 0, 1}, {1, 1, 0, 1}, {1, 1, 0, 1}}, 0.5, 0, 0, 3, 2},
      {"goal on a wall", {{1, 1, 0}}, 0.5, 0, 0, 2, 0},
      {"start left of the map", {{1, 1, 1}}, 0.5, -1, 0, 2, 0},
      {"start below the map", {{1, 1, 1}}, 0.5, 0, 1, 2, 0},
      {"goal right of the map", {{1, 1, 1}}, 0.5, 0, 0, 3, 0},
      {"goal above the map", {{1, 1, 1}}, 0.5, 0, 0, 2, -1},
      {"weight not a number", {{1, 1, 1}}, nan, 0, 0, 2, 0},
      {"NaN cell blocks", {{1, nan, 1}}, 0.5, 0, 0, 2, 0},
      {"infinite cell blocks", {{1, inf, 1}}, 0.5, 0, 0, 2, 0},
      {"only infinite cells", {{inf, inf, -inf}}, 0.5, 0, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ValueArray<double> map, result;
    MakeMap(map, c.rows);
    DimArray(result, 3);
    result[0] = 7;
    result[2] = 9;
    ClearStatus();
    EXPECT_EQ(FindPath(map, result, c.weight, c.sx, c.sy, c.gx, c.gy), 0);
    EXPECT_EQ(Status().code, 0u);
    EXPECT_EQ(result.Size(0), 3);
    EXPECT_EQ(result.Dimensions(), 1);
    EXPECT_EQ(result[0], 7);
    EXPECT_EQ(result[1], 0);
    EXPECT_EQ(result[2], 9);
  }

  ValueArray<double> never_sized, one_dimension, result;
  EXPECT_EQ(FindPath(never_sized, result, 0.5, 0, 0, 1, 0), 0);
  DimArray(one_dimension, 5);
  one_dimension[0] = one_dimension[1] = 1;
  EXPECT_EQ(FindPath(one_dimension, result, 0.5, 0, 0, 1, 0), 0);
  EXPECT_EQ(result.Dimensions(), 0);
}

// On this map the cheap way round the middle row (7 cells) and the straight
// way through its dear cells (5 cells) part: cost alone takes the first,
// distance alone the second.
void DetourMap(ValueArray<double>& map, double corner = 1) {
  MakeMap(map, {{1, 1, 1, 1, 1}, {1, 9, 9, 9, 1}, {1, 1, corner, 1, 1}});
}

TEST(FindPath, WeightIsClampedToZeroToOne) {
  ValueArray<double> map, by_cost, by_distance, result;
  DetourMap(map);
  ASSERT_EQ(FindPath(map, by_cost, 0, 0, 1, 4, 1), 7);
  ASSERT_EQ(FindPath(map, by_distance, 1, 0, 1, 4, 1), 5);
  EXPECT_EQ(RowsOf(by_distance), (Rows{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));
  EXPECT_EQ(FindPath(map, result, 0.5, 0, 1, 4, 1), 7);  // the cheapest

  EXPECT_EQ(FindPath(map, result, -1, 0, 1, 4, 1), 7);
  EXPECT_EQ(RowsOf(result), RowsOf(by_cost));
  EXPECT_EQ(FindPath(map, result, 7, 0, 1, 4, 1), 5);
  EXPECT_EQ(RowsOf(result), RowsOf(by_distance));
}

TEST(FindPath, ValuesThatAreNotFiniteAreWallsAndDoNotScaleTheOthers) {
  ValueArray<double> map, expected, result;
  DetourMap(map, 0);
  ASSERT_EQ(FindPath(map, expected, 0, 0, 1, 4, 1), 7);
  for (double odd :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(odd);
    DetourMap(map, odd);
    EXPECT_EQ(FindPath(map, result, 0, 0, 1, 4, 1), 7);
    EXPECT_EQ(RowsOf(result), RowsOf(expected));
  }
}

TEST(FindPath, TheCostArrayMayAlsoTakeTheResult) {
  ValueArray<double> map;
  MakeMap(map, {{1, 1, 1}});
  EXPECT_EQ(FindPath(map, map, 0.5, 2, 0, 0, 0), 3);
  EXPECT_EQ(RowsOf(map), (Rows{{2, 0}, {1, 0}, {0, 0}}));
}

}  // namespace
}  // namespace qbx
