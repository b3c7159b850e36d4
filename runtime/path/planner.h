// Path planners over a grid of movement costs. Planner holds what every
// search needs (the cost grid, the node pool, the node hash and the open
// list, all allocated at set-up so a search never allocates);
// AStarPlanner is the A* search on it. FindPath (path.h) is the program's
// way in; the classes are for callers that want other settings. Needs only
// the C++ library: the cost data comes as a plain pointer.
#pragma once

#include <cstdint>
#include <memory>

#include "path/node.h"
#include "path/node_factory.h"
#include "path/node_hash_table.h"
#include "path/run_open_list.h"
#include "path/sorted_open_list.h"

namespace qbx {

enum class OpenListKind : uint8_t {
  kRuns,        // runs of equal f under a heap (RunOpenList): the fast one
  kSortedRing,  // sorted ring buffer with binary-search insertion
};

struct PlannerSettings {
  int32_t start_x = 0, start_y = 0;
  int32_t goal_x = 0, goal_y = 0;
  uint8_t diagonal_cost = 1;  // diagonal steps cost the cell cost × 1.4142137
  uint8_t diagonals = 0;      // the four diagonal neighbours are considered
  int32_t pool_size = 0;      // nodes; 0: width × height
  int32_t open_capacity = 0;  // open list places; 0: width × height
  int32_t hash_bits = 8;      // node hash (see NodeHashTable)
  float weight = 0.5f;        // heuristic weight, clamped to 0 ... 1
  int32_t width = 0, height = 0;
  const double* costs = nullptr;  // width × height values, x varying fastest
  OpenListKind open_list = OpenListKind::kRuns;
};

class Planner {
 public:
  virtual ~Planner() = default;

  // Builds the cost grid and allocates the pool, the open list and the
  // hash. False, with nothing usable, when the start or goal lies outside
  // the grid, they are the same cell, the map has no passable cell, the
  // weight is not a number, a size is negative or the memory is not there.
  bool Setup(const PlannerSettings& settings);

  // Clears the search state.
  virtual void Start();
  virtual bool Search() = 0;
  // Returns every node to the pool and empties the lists.
  virtual void Release();

  // The goal node of the last successful search, its parents leading back
  // to the start; null otherwise.
  const Node* Solution() const { return solution_; }
  // Nodes taken from the pool by the last search.
  int32_t NodesUsed() const { return pool_.Used(); }

 protected:
  bool OpenInsert(Node* node);

  PlannerSettings settings_;
  // The cost of each cell (-1 for a wall, else above 1 and at most 2), in a
  // grid of width + 2 by height + 2 whose outer ring is walls.
  std::unique_ptr<float[]> grid_;
  NodeFactory pool_;
  // Every node of the search by cell; Node::expanded tells the expanded set
  // from the open list, so one lookup answers both questions of a step.
  NodeHashTable nodes_;
  RunOpenList run_open_;
  SortedOpenList sorted_open_;
  Node* solution_ = nullptr;
  bool ready_ = false;
};

class AStarPlanner : public Planner {
 public:
  // Takes the start node from the pool (g = 0) and queues it.
  void Start() override;
  // Expands nodes in order of f = g + w * (h - g), h the Manhattan distance
  // to the goal, until the goal comes out of the open list. False when the
  // open list runs empty, or the pool or the open list runs out of room.
  bool Search() override;

 private:
  template <typename OpenList>
  struct Expansion;
  template <typename OpenList, bool kDiagonals>
  bool Run(OpenList& open);
};

}  // namespace qbx
