// Planner set-up (cost grid and the one allocation of every structure) and
// the A* search (see planner.h).
#include "path/planner.h"

#include <algorithm>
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
// and plays no part in scaling the others. (Written with two compares, which
// a NaN fails, so that the set-up loops need no branches.)
bool Passable(double cost) { return cost > 0 && cost <= std::numeric_limits<double>::max(); }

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
  if (s.width < 1 || s.height < 1 || cells > std::numeric_limits<int32_t>::max() || !s.costs) return false;
  if (!Inside(s.start_x, s.start_y, s.width, s.height) || !Inside(s.goal_x, s.goal_y, s.width, s.height)) {
    return false;
  }
  if (s.start_x == s.goal_x && s.start_y == s.goal_y) return false;
  if (std::isnan(s.weight) || s.pool_size < 0 || s.open_capacity < 0) return false;

  double largest = 0;
  for (int64_t i = 0; i < cells; ++i) {
    const double c = s.costs[i];
    largest = std::max(largest, Passable(c) ? c : 0.0);
  }
  if (largest <= 0) return false;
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
      const double c = costs[x];
      row[x] = Passable(c) ? static_cast<float>(c / largest + 1.0) : kWall;
    }
    row[s.width] = row[s.width + 1] = kWall;  // right border, then the next row's left one
  }

  settings_ = s;
  settings_.weight = std::clamp(s.weight, 0.0f, 1.0f);
  if (settings_.pool_size == 0) settings_.pool_size = static_cast<int32_t>(cells);
  if (settings_.open_capacity == 0) settings_.open_capacity = static_cast<int32_t>(cells);
  if (!pool_.Allocate(settings_.pool_size) || !nodes_.Allocate(settings_.hash_bits)) return false;
  heap_open_ = HeapOpenList();
  sorted_open_ = SortedOpenList();
  const bool open_ready = settings_.open_list == OpenListKind::kHeap
                              ? heap_open_.Allocate(settings_.open_capacity, &nodes_)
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
  heap_open_.Clear();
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
  return settings_.open_list == OpenListKind::kHeap ? heap_open_.Insert(node) : sorted_open_.Insert(node);
}

void AStarPlanner::Start() {
  Planner::Start();
  if (!ready_) return;
  Node* start = pool_.Take();
  if (!start) return;
  start->x = settings_.start_x;
  start->y = settings_.start_y;
  start->g = 0;
  const int64_t h = std::abs(int64_t{settings_.goal_x} - start->x) + std::abs(int64_t{settings_.goal_y} - start->y);
  start->f = Priority(0, h, settings_.weight);
  nodes_.Insert(start);
  OpenInsert(start);
}

bool AStarPlanner::Search() {
  solution_ = nullptr;
  if (!ready_) return false;
  if (settings_.open_list == OpenListKind::kHeap) {
    return settings_.diagonals ? Run<HeapOpenList, true>(heap_open_) : Run<HeapOpenList, false>(heap_open_);
  }
  return settings_.diagonals ? Run<SortedOpenList, true>(sorted_open_) : Run<SortedOpenList, false>(sorted_open_);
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
  Node* current;
  const float* cell;  // the current cell in the bordered grid
  int64_t stride;

  // Steps 4 to 7 of an expansion for the neighbour (dx, dy). False when the
  // pool or the open list has no room left.
  [[gnu::always_inline]] bool Visit(int32_t dx, int32_t dy, bool diagonal) {
    float cost = cell[dy * stride + dx];
    if (cost < 0) return true;  // a wall, or the border around the grid
    if (diagonal && diagonal_cost) cost *= kDiagonalFactor;
    const int32_t x = current->x + dx;
    const int32_t y = current->y + dy;
    const float g = current->g + cost;
    const int64_t h = std::abs(int64_t{goal_x} - x) + std::abs(int64_t{goal_y} - y);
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
  Expansion<OpenList> step{open,     pool_,   nodes_, settings_.goal_x, settings_.goal_y, settings_.weight,
                           settings_.diagonal_cost != 0, nullptr, nullptr, stride};

  while (Node* current = open.PopBest()) {
    // The search is bound by memory, so it is fetched ahead: the grid and
    // the hash buckets around the node likely to come after the next, and
    // the nodes those buckets hold around the next one (its buckets came in
    // during the previous step).
    int32_t ahead_x, ahead_y;
    if (open.Upcoming(1, ahead_x, ahead_y)) {
      const float* ahead = grid + (int64_t{ahead_y} + 1) * stride + ahead_x + 1;
      __builtin_prefetch(ahead - stride);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + stride);
      for (int32_t dy = -1; dy <= 1; ++dy) nodes_.Prefetch(ahead_x, ahead_y + dy);
    }
    if (open.Upcoming(0, ahead_x, ahead_y)) {
      nodes_.PrefetchNode(ahead_x, ahead_y - 1);
      nodes_.PrefetchNode(ahead_x + 1, ahead_y);
      nodes_.PrefetchNode(ahead_x - 1, ahead_y);
      nodes_.PrefetchNode(ahead_x, ahead_y + 1);
    }
    if (current->x == settings_.goal_x && current->y == settings_.goal_y) {
      current->expanded = true;
      solution_ = current;
      return true;
    }
    step.current = current;
    step.cell = grid + (int64_t{current->y} + 1) * stride + current->x + 1;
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
