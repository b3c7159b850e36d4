// Undo history (see history.h).
#include "history.h"

#include <cstring>
#include <optional>
#include <utility>

namespace zandrel {

namespace {
// What a step keeps besides rows: the size and the objects.
struct Shape {
  double width = 0, height = 0, object_count = 0;
  // All kMaxObjects slots are kept, not only the first object_count, so slots past the count are
  // also compared and restored.
  double x[kMaxObjects] = {}, y[kMaxObjects] = {}, value[kMaxObjects] = {};
  std::string name[kMaxObjects];

  explicit Shape(const Level& level)
      : width(level.width), height(level.height), object_count(level.object_count) {
    for (int i = 0; i < kMaxObjects; ++i) {
      x[i] = level.obj_x[i];
      y[i] = level.obj_y[i];
      value[i] = level.obj_value[i];
      // Copied with its length, so the name's bytes are kept whole, whatever they contain.
      name[i].assign(level.obj_name[i].Text(), level.obj_name[i].Length());
    }
  }
  // Bitwise, so that a NaN read from a file compares equal to itself.
  bool operator==(const Shape& o) const {
    // Compares bit patterns, so 0.0 and -0.0 differ while a NaN matches itself.
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    if (!same(width, o.width) || !same(height, o.height) || !same(object_count, o.object_count)) return false;
    for (int i = 0; i < kMaxObjects; ++i) {
      if (!same(x[i], o.x[i]) || !same(y[i], o.y[i]) || !same(value[i], o.value[i]) || name[i] != o.name[i])
        return false;
    }
    return true;
  }
  void PutInto(Level& level) const {
    level.width = width;
    level.height = height;
    level.object_count = object_count;
    for (int i = 0; i < kMaxObjects; ++i) {
      level.obj_x[i] = x[i];
      level.obj_y[i] = y[i];
      level.obj_value[i] = value[i];
      qbx::StrValue text;
      text.AppendBytes(name[i].data(), name[i].size());
      level.obj_name[i] = text;
    }
  }
  // Estimated size counted against the history's budget: the fixed arrays and string objects, plus
  // each name's characters.
  size_t Bytes() const {
    size_t n = sizeof *this;
    for (const std::string& s : name) n += s.size();
    return n;
  }
};

// Lengths are compared first, so memcmp never reads past the end of the shorter row.
bool SameRow(const qbx::StrValue& a, const qbx::StrValue& b) {
  return a.Length() == b.Length() && std::memcmp(a.Text(), b.Text(), a.Length()) == 0;
}

std::string RowOf(const Level& level, int r) {
  return std::string(level.rows[r].Text(), level.rows[r].Length());
}

void SetRow(Level& level, int r, const std::string& text) {
  qbx::StrValue value;
  value.AppendBytes(text.data(), text.size());
  level.rows[r] = value;
}
}  // namespace

struct History::Step {
  struct Row {
    int index;
    std::string before, after;
  };
  // Identifies the level state after this step; CurrentId and Modified compare these ids.
  uint64_t id = 0;
  std::vector<Row> rows;
  std::optional<Shape> shape_before, shape_after;
  size_t Bytes() const {
    size_t n = sizeof *this;
    for (const Row& r : rows) n += sizeof r + r.before.size() + r.after.size();
    // End sets shape_before and shape_after together, so shape_after exists whenever shape_before
    // does.
    if (shape_before) n += shape_before->Bytes() + shape_after->Bytes();
    return n;
  }
};

History::History(size_t byte_budget) : budget_(byte_budget) { Clear(true); }
History::~History() = default;

// With no step done (after Clear, a full undo or trimming), the base state's id stands for the
// level.
uint64_t History::CurrentId() const { return done_ > 0 ? steps_[done_ - 1]->id : base_id_; }

void History::Begin(const Level& level) {
  // A Begin left open is closed as its own step before the new snapshot is taken.
  if (before_) End(level);
  before_ = std::make_unique<Level>();
  before_->CopyFrom(level);
}

bool History::End(const Level& level) {
  if (!before_) return false;
  auto step = std::make_unique<Step>();
  for (int r = 0; r < kMaxRows; ++r) {
    if (SameRow(before_->rows[r], level.rows[r])) continue;
    step->rows.push_back(Step::Row{r, RowOf(*before_, r), RowOf(level, r)});
  }
  Shape was(*before_), now(level);
  if (!(was == now)) {
    step->shape_before = std::move(was);
    step->shape_after = std::move(now);
  }
  before_.reset();
  // A Begin/End pair that changed nothing records no step and leaves redo steps intact.
  if (step->rows.empty() && !step->shape_before) return false;
  // A new step discards every undone step, so redo only follows the latest branch.
  while (steps_.size() > done_) {
    bytes_ -= steps_.back()->Bytes();
    steps_.pop_back();
  }
  step->id = next_id_++;
  bytes_ += step->Bytes();
  steps_.push_back(std::move(step));
  ++done_;
  Trim();
  return true;
}

void History::Trim() {
  // Oldest steps go first, keeping at least kMinSteps. base_id_ takes the dropped step's id, since
  // its after-state is now the oldest reachable one: if the file was saved at step id 5 and that
  // step is trimmed, undoing everything returns to id 5 and Modified stays false.
  while (steps_.size() > kMinSteps && bytes_ > budget_ && done_ > 0) {
    base_id_ = steps_.front()->id;
    bytes_ -= steps_.front()->Bytes();
    steps_.pop_front();
    --done_;
  }
}

void History::Apply(const Step& step, bool forward, Level& level) {
  for (const Step::Row& r : step.rows) SetRow(level, r.index, forward ? r.after : r.before);
  // Rows are restored first, then size and objects.
  if (step.shape_before) (forward ? *step.shape_after : *step.shape_before).PutInto(level);
}

bool History::Undo(Level& level) {
  // An open change is recorded first, so Undo reverts it rather than an older step.
  if (before_) End(level);
  if (done_ == 0) return false;
  --done_;
  Apply(*steps_[done_], false, level);
  return true;
}

bool History::Redo(Level& level) {
  if (before_) End(level);
  if (done_ == steps_.size()) return false;
  Apply(*steps_[done_], true, level);
  ++done_;
  return true;
}

void History::Clear(bool saved) {
  steps_.clear();
  done_ = 0;
  bytes_ = 0;
  before_.reset();
  // A fresh base id, so no earlier step's id can match the saved id.
  base_id_ = next_id_++;
  saved_id_ = saved ? base_id_ : 0;
}

// The current state, even one reached by undo, becomes the saved one.
void History::MarkSaved() { saved_id_ = CurrentId(); }

bool History::Modified() const { return CurrentId() != saved_id_; }

}  // namespace zandrel
