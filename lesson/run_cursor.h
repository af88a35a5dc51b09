#pragma once

// Where a training run stands in its order, walked one item at a time: the
// same templates in the same order in every pass, or examples in an order
// of each pass's own. No files, no network: the lesson reads and trains
// what the cursor points at.

#include <cstddef>
#include <functional>
#include <vector>

namespace ocr {

class RunCursor {
 public:
  // `passOrder`: the items of one pass, in order; `passes` of them.
  RunCursor(std::vector<int> passOrder, int passes)
      : passOrder_(std::move(passOrder)), passes_(passes < 0 ? 0 : passes) {}
  // `orderOf(pass)`: the items of pass 1.. in its order, as many in each.
  RunCursor(std::function<std::vector<int>(int pass)> orderOf, int passes)
      : passOrder_(orderOf(1)), passes_(passes < 0 ? 0 : passes), orderOf_(std::move(orderOf)) {}

  bool AtEnd() const { return position_ >= Length(); }
  // The item at the cursor; the run's last one once at the end.
  int Item() const { return passOrder_[AtEnd() ? passOrder_.size() - 1 : InPass()]; }
  // 1..Passes(), and the place 1..ItemsInPass() within the pass.
  int Pass() const { return static_cast<int>(position_ / PerPass()) + 1; }
  int Passes() const { return passes_; }
  int PositionInPass() const { return static_cast<int>(InPass()) + 1; }
  int ItemsInPass() const { return static_cast<int>(passOrder_.size()); }
  std::size_t Position() const { return position_; }
  // Moves on to the next item; true when that ended a pass.
  bool Next() {
    ++position_;
    if (position_ % PerPass() != 0) return false;
    if (orderOf_ && !AtEnd()) passOrder_ = orderOf_(Pass());
    return true;
  }
  // Ends the run after the pass just completed.
  void EndHere() { passes_ = Pass() - 1; }

 private:
  std::size_t PerPass() const { return passOrder_.empty() ? 1 : passOrder_.size(); }
  std::size_t InPass() const { return position_ % PerPass(); }
  std::size_t Length() const { return passOrder_.size() * static_cast<std::size_t>(passes_); }

  std::vector<int> passOrder_;
  int passes_;
  std::function<std::vector<int>(int)> orderOf_;
  std::size_t position_ = 0;
};

}  // namespace ocr
