// Undo and redo for the level being edited. An edit (a stroke, a fill, a
// resize, an object placed) is one step: Begin keeps the level as it was,
// End compares and records only what changed, the rows before and after
// and, when they changed, the size and the objects. Undo and Redo put a
// step's one side back. The history remembers which step was saved, so it
// can tell whether the level differs from its file.
//
// Every step is kept while there are at most kMinSteps; beyond that the
// oldest go once the steps together take more than the byte budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "level.h"

namespace zandrel {

class History {
 public:
  static constexpr size_t kMinSteps = 1000;
  static constexpr size_t kDefaultBudget = size_t{64} << 20;

  explicit History(size_t byte_budget = kDefaultBudget);
  ~History();
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // Starts a step from the level as it is now. A step already begun is
  // ended first.
  void Begin(const Level& level);
  bool InStep() const { return before_ != nullptr; }
  // Ends the step: true when the level changed, which drops the steps that
  // could be redone.
  bool End(const Level& level);

  bool Undo(Level& level);
  bool Redo(Level& level);
  size_t UndoSteps() const { return done_; }
  size_t RedoSteps() const { return steps_.size() - done_; }

  // Forgets every step (a level loaded or made new); the level is then as
  // saved when saved is true.
  void Clear(bool saved);
  // The level now is the one in its file.
  void MarkSaved();
  // Whether the level differs from what was last saved or loaded.
  bool Modified() const;
  size_t Bytes() const { return bytes_; }

 private:
  struct Step;
  void Apply(const Step& step, bool forward, Level& level);
  void Trim();

  std::deque<std::unique_ptr<Step>> steps_;
  size_t done_ = 0;  // steps_[0..done_) are applied
  size_t bytes_ = 0;
  size_t budget_;
  std::unique_ptr<Level> before_;
  // Every state of the level the history can reach has an id: the id of the
  // last applied step, or base_id_ with none applied. Ids are never reused,
  // so a saved state that can no longer be reached matches nothing.
  uint64_t CurrentId() const;
  uint64_t next_id_ = 1;
  uint64_t base_id_ = 0;
  uint64_t saved_id_ = 0;
};

}  // namespace zandrel
