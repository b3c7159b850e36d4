// Planner set-up (cost grid and the one allocation of every structure) and
// the A* search (see planner.h).
#include "path/planner.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

namespace qbx {
namespace {

constexpr float kDiagonalFactor = 1.4142137f;
constexpr float kWall = -1.0f;

bool Inside(int32_t x, int32_t y, int32_t width, int32_t height) {
  return x >= 0 && x < width && y >= 0 && y < height;
}

// Only finite positive values are passable: a NaN or an infinity is a wall
// and plays no part in scaling the others. Those are exactly the doubles
// whose bits lie between those of 0 and of infinity, and there the bits
// order like the numbers: one integer compare and an integer maximum, which
// need no branch (cells are walls or not at random).
constexpr uint64_t kInfinityBits = 0x7FF0000000000000;
uint64_t PassableBits(double cost) {
  const uint64_t bits = std::bit_cast<uint64_t>(cost);
  return bits & -static_cast<uint64_t>(bits - 1 < kInfinityBits - 1);
}

float Priority(float g, int64_t h, float weight) {
  return g + weight * (static_cast<float>(h) - g);
}

}  // namespace

bool Planner::Setup(const PlannerSettings& settings) {
  ready_ = false;
  solution_ = nullptr;
  grid_.reset();
  const PlannerSettings& s = settings;
  const int64_t cells = int64_t{s.width} * s.height;
  if (s.width < 1 || s.height < 1 || cells > std::numeric_limits<int32_t>::max() || !s.costs)
    return false;
  if (!Inside(s.start_x, s.start_y, s.width, s.height) ||
      !Inside(s.goal_x, s.goal_y, s.width, s.height)) {
    return false;
  }
  if (s.start_x == s.goal_x && s.start_y == s.goal_y) return false;
  if (std::isnan(s.weight) || s.pool_size < 0 || s.open_capacity < 0) return false;

  uint64_t largest_bits = 0;
  for (int64_t i = 0; i < cells; ++i)
    largest_bits = std::max(largest_bits, PassableBits(s.costs[i]));
  if (largest_bits == 0) return false;
  const double largest = std::bit_cast<double>(largest_bits);
  // A border of walls around the grid stands in for the bounds checks of
  // the neighbours.
  const int64_t stride = int64_t{s.width} + 2;
  const int64_t bordered = stride * (int64_t{s.height} + 2);
  grid_.reset(new (std::nothrow) float[static_cast<size_t>(bordered)]);
  if (!grid_) return false;
  std::fill_n(grid_.get(), stride + 1, kWall);
  std::fill_n(grid_.get() + bordered - stride - 1, stride + 1, kWall);
  // Passable cells cost more than 1 and at most 2, so the Manhattan distance
  // never overestimates what is left.
  for (int32_t y = 0; y < s.height; ++y) {
    const double* costs = s.costs + int64_t{y} * s.width;
    float* row = grid_.get() + (int64_t{y} + 1) * stride + 1;
    for (int32_t x = 0; x < s.width; ++x) {
      const uint32_t cost = std::bit_cast<uint32_t>(static_cast<float>(costs[x] / largest + 1.0));
      const uint32_t keep =
          -static_cast<uint32_t>(PassableBits(costs[x]) != 0);  // all ones or zero
      row[x] = std::bit_cast<float>((cost & keep) | (std::bit_cast<uint32_t>(kWall) & ~keep));
    }
    row[s.width] = row[s.width + 1] = kWall;  // right border, then the next row's left one
  }

  settings_ = s;
  settings_.weight = std::clamp(s.weight, 0.0f, 1.0f);
  if (settings_.pool_size == 0) settings_.pool_size = static_cast<int32_t>(cells);
  if (settings_.open_capacity == 0) settings_.open_capacity = static_cast<int32_t>(cells);
  if (!pool_.Allocate(settings_.pool_size) || !nodes_.Allocate(settings_.hash_bits)) return false;
  run_open_ = RunOpenList();
  sorted_open_ = SortedOpenList();
  const bool open_ready = settings_.open_list == OpenListKind::kRuns
                              ? run_open_.Allocate(settings_.open_capacity)
                              : sorted_open_.Allocate(settings_.open_capacity);
  ready_ = open_ready;
  return ready_;
}

void Planner::Start() {
  Release();
  solution_ = nullptr;
}

void Planner::Release() {
  const int32_t used = pool_.Used();
  if (!ready_ || used == 0) return;  // every list holds pool nodes only
  run_open_.Clear();
  sorted_open_.Clear();
  // A short search on a large map touched few buckets: those are emptied
  // one by one rather than the whole table.
  if (used < nodes_.BucketCount() / 16) {
    for (int32_t i = 0; i < used; ++i) nodes_.ForgetBucketOf(pool_.Handed(i));
  } else {
    nodes_.Clear();
  }
  pool_.ReleaseAll();
}

bool Planner::OpenInsert(Node* node) {
  return settings_.open_list == OpenListKind::kRuns ? run_open_.Insert(node)
                                                    : sorted_open_.Insert(node);
}

void AStarPlanner::Start() {
  Planner::Start();
  if (!ready_) return;
  Node* start = pool_.Take();
  if (!start) return;
  start->x = settings_.start_x;
  start->y = settings_.start_y;
  start->g = 0;
  const int64_t h = std::abs(int64_t{settings_.goal_x} - start->x) +
                    std::abs(int64_t{settings_.goal_y} - start->y);
  start->f = Priority(0, h, settings_.weight);
  nodes_.Insert(start);
  OpenInsert(start);
}

bool AStarPlanner::Search() {
  solution_ = nullptr;
  if (!ready_) return false;
  if (settings_.open_list == OpenListKind::kRuns) {
    return settings_.diagonals ? Run<RunOpenList, true>(run_open_)
                               : Run<RunOpenList, false>(run_open_);
  }
  return settings_.diagonals ? Run<SortedOpenList, true>(sorted_open_)
                             : Run<SortedOpenList, false>(sorted_open_);
}

// One expansion's view of its neighbours: what every step needs, kept in
// locals so that writes to nodes cannot make the compiler reload it.
template <typename OpenList>
struct AStarPlanner::Expansion {
  OpenList& open;
  NodeFactory& pool;
  NodeHashTable& nodes;
  int32_t goal_x, goal_y;
  float weight;
  bool diagonal_cost;
  int64_t stride = 0;  // of the bordered grid
  // The node being expanded: its cell, its g, its distances to the goal
  // along each axis and its place in the bordered grid.
  Node* current = nullptr;
  int32_t x = 0, y = 0;
  float g = 0;
  int64_t h_x = 0, h_y = 0;
  const float* cell = nullptr;

  // Looks at the neighbour (dx, dy): a new node for a cell without one, a
  // cheaper way to a cell with one. False when the pool or the open list has
  // no room left.
  [[gnu::always_inline]] bool Visit(int32_t dx, int32_t dy, bool diagonal) {
    float cost = cell[dy * stride + dx];
    if (cost < 0) return true;  // a wall, or the border around the grid
    if (diagonal && diagonal_cost) cost *= kDiagonalFactor;
    const int32_t x = this->x + dx;
    const int32_t y = this->y + dy;
    const float g = this->g + cost;
    const int64_t h = (dx == 0 ? h_x : std::abs(int64_t{goal_x} - x)) +
                      (dy == 0 ? h_y : std::abs(int64_t{goal_y} - y));
    const float f = Priority(g, h, weight);

    Node* node = nodes.Find(x, y);
    if (!node) {
      node = pool.Take();
      if (!node) return false;
      node->parent = current;
      node->x = x;
      node->y = y;
      node->g = g;
      node->f = f;
      nodes.Insert(node);
      return open.Insert(node);
    }
    if (node->g > g) {
      // A cheaper way to a known cell: an expanded node goes back into the
      // open list, a queued one moves to its new place.
      node->parent = current;
      node->g = g;
      node->f = f;
      if (!node->expanded) {
        open.Requeue(node);
        return true;
      }
      node->expanded = false;
      return open.Insert(node);
    }
    return true;
  }
};

template <typename OpenList, bool kDiagonals>
bool AStarPlanner::Run(OpenList& open) {
  const int64_t stride = int64_t{settings_.width} + 2;
  const float* grid = grid_.get();
  Expansion<OpenList> step{open,
                           pool_,
                           nodes_,
                           settings_.goal_x,
                           settings_.goal_y,
                           settings_.weight,
                           settings_.diagonal_cost != 0,
                           stride};

  while (Node* current = open.PopBest()) {
    if (current->x == step.goal_x && current->y == step.goal_y) {
      current->expanded = true;
      solution_ = current;
      return true;
    }
    step.current = current;
    step.x = current->x;
    step.y = current->y;
    step.g = current->g;
    step.h_x = std::abs(int64_t{step.goal_x} - step.x);
    step.h_y = std::abs(int64_t{step.goal_y} - step.y);
    step.cell = grid + (int64_t{step.y} + 1) * stride + step.x + 1;
    // The fixed order of the neighbours decides the route among equal ones.
    if (kDiagonals && !step.Visit(-1, -1, true)) return false;
    if (!step.Visit(0, -1, false)) return false;
    if (kDiagonals && !step.Visit(1, -1, true)) return false;
    if (!step.Visit(1, 0, false)) return false;
    if (!step.Visit(-1, 0, false)) return false;
    if (kDiagonals && !step.Visit(-1, 1, true)) return false;
    if (!step.Visit(0, 1, false)) return false;
    if (kDiagonals && !step.Visit(1, 1, true)) return false;
    current->expanded = true;
  }
  return false;
}

}  // namespace qbx
