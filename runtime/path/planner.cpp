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
// and plays no part in scaling the others.
bool Passable(double cost) { return std::isfinite(cost) && cost > 0; }

struct Step {
  int32_t dx, dy;
  bool diagonal;
};

// The fixed order in which a node's neighbours are visited; it decides the
// route among equal ones.
constexpr Step kSteps[8] = {{-1, -1, true}, {0, -1, false}, {1, -1, true}, {1, 0, false},
                            {-1, 0, false}, {-1, 1, true},  {0, 1, false}, {1, 1, true}};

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
    if (Passable(s.costs[i])) largest = std::max(largest, s.costs[i]);
  }
  if (largest <= 0) return false;
  grid_.reset(new (std::nothrow) float[static_cast<size_t>(cells)]);
  if (!grid_) return false;
  // Passable cells cost more than 1 and at most 2, so the Manhattan distance
  // never overestimates what is left.
  for (int64_t i = 0; i < cells; ++i) {
    const double c = s.costs[i];
    grid_[i] = Passable(c) ? static_cast<float>(c / largest + 1.0) : kWall;
  }

  settings_ = s;
  settings_.weight = std::clamp(s.weight, 0.0f, 1.0f);
  if (settings_.pool_size == 0) settings_.pool_size = static_cast<int32_t>(cells);
  if (settings_.open_capacity == 0) settings_.open_capacity = static_cast<int32_t>(cells);
  if (!pool_.Allocate(settings_.pool_size) || !expanded_.Allocate(settings_.hash_bits)) return false;
  heap_open_ = HeapOpenList();
  sorted_open_ = SortedOpenList();
  const bool open_ready = settings_.open_list == OpenListKind::kHeap
                              ? heap_open_.Allocate(settings_.open_capacity, settings_.hash_bits)
                              : sorted_open_.Allocate(settings_.open_capacity);
  ready_ = open_ready;
  return ready_;
}

void Planner::Start() {
  Release();
  solution_ = nullptr;
}

void Planner::Release() {
  if (!ready_) return;
  heap_open_.Clear();
  sorted_open_.Clear();
  expanded_.Clear();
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
  OpenInsert(start);
}

bool AStarPlanner::Search() {
  solution_ = nullptr;
  if (!ready_) return false;
  return settings_.open_list == OpenListKind::kHeap ? Run(heap_open_) : Run(sorted_open_);
}

template <typename OpenList>
bool AStarPlanner::Run(OpenList& open) {
  const int32_t width = settings_.width;
  const int32_t height = settings_.height;
  const int32_t goal_x = settings_.goal_x;
  const int32_t goal_y = settings_.goal_y;
  const float weight = settings_.weight;
  const float* grid = grid_.get();
  Step steps[8];
  int32_t step_count = 0;
  for (const Step& step : kSteps) {
    if (!step.diagonal || settings_.diagonals) steps[step_count++] = step;
  }
  const bool diagonal_cost = settings_.diagonal_cost != 0;

  while (Node* current = open.PopBest()) {
    if (current->x == goal_x && current->y == goal_y) {
      expanded_.Insert(current);
      solution_ = current;
      return true;
    }
    for (int32_t k = 0; k < step_count; ++k) {
      const int32_t x = current->x + steps[k].dx;
      const int32_t y = current->y + steps[k].dy;
      if (!Inside(x, y, width, height)) continue;
      float cost = grid[int64_t{y} * width + x];
      if (cost < 0) continue;
      if (steps[k].diagonal && diagonal_cost) cost *= kDiagonalFactor;
      const float g = current->g + cost;
      const int64_t h = std::abs(int64_t{goal_x} - x) + std::abs(int64_t{goal_y} - y);
      const float f = Priority(g, h, weight);

      if (Node* done = expanded_.Find(x, y)) {
        if (done->g > g) {
          expanded_.Remove(done);
          done->parent = current;
          done->g = g;
          done->f = f;
          if (!open.Insert(done)) return false;
        }
      } else if (Node* queued = open.Find(x, y)) {
        if (queued->g > g) {
          queued->parent = current;
          queued->g = g;
          queued->f = f;
          open.Requeue(queued);
        }
      } else {
        Node* fresh = pool_.Take();
        if (!fresh) return false;
        fresh->parent = current;
        fresh->x = x;
        fresh->y = y;
        fresh->g = g;
        fresh->f = f;
        if (!open.Insert(fresh)) return false;
      }
    }
    expanded_.Insert(current);
  }
  return false;
}

}  // namespace qbx
