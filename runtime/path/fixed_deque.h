// FixedDeque: a ring buffer of fixed capacity, allocated once. It offers
// what a sorted open list needs: push, pop and read at the back, read by
// position from the front, insert and erase at a position. Insertion and
// erasure move the shorter side of the ring. Nothing here ever allocates
// after Allocate, and a full or empty buffer refuses instead of overrunning.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

namespace qbx {

template <typename T>
class FixedDeque {
 public:
  // Room for capacity elements, emptied; false (and no room) when capacity
  // is below 1 or the memory is not there.
  bool Allocate(int32_t capacity) {
    items_.reset();
    capacity_ = 0;
    Clear();
    if (capacity < 1) return false;
    items_.reset(new (std::nothrow) T[static_cast<size_t>(capacity)]);
    if (!items_) return false;
    capacity_ = capacity;
    return true;
  }

  void Clear() {
    head_ = tail_ = 0;
    empty_ = true;
  }

  int32_t Capacity() const { return capacity_; }
  bool Empty() const { return empty_; }
  int32_t Count() const {
    if (empty_) return 0;
    return tail_ > head_ ? tail_ - head_ : tail_ + capacity_ - head_;
  }

  // False when full.
  bool PushBack(const T& value) { return Insert(Count(), value); }

  // False when empty.
  bool PopBack() { return Erase(Count() - 1); }

  // The element at the back, or T{} when empty.
  T Back() const { return empty_ ? T{} : items_[Slot(Count() - 1)]; }

  // The element at position from the front, or T{} outside 0 ... count - 1.
  T At(int32_t position) const {
    return position >= 0 && position < Count() ? items_[Slot(position)] : T{};
  }

  // Puts value at position (0 ... count) from the front; the elements from
  // there on move one place back. False when full or outside.
  bool Insert(int32_t position, const T& value) {
    const int32_t count = Count();
    if (position < 0 || position > count || count == capacity_) return false;
    if (position < count - position) {
      head_ = Slot(-1);
      for (int32_t i = 0; i < position; ++i) items_[Slot(i)] = items_[Slot(i + 1)];
    } else {
      for (int32_t i = count; i > position; --i) items_[Slot(i)] = items_[Slot(i - 1)];
      tail_ = Slot(count + 1);
    }
    items_[Slot(position)] = value;
    empty_ = false;
    return true;
  }

  // Removes the element at position (0 ... count - 1); the ones behind it
  // move one place forward. False when outside.
  bool Erase(int32_t position) {
    const int32_t count = Count();
    if (position < 0 || position >= count) return false;
    if (position < count - 1 - position) {
      for (int32_t i = position; i > 0; --i) items_[Slot(i)] = items_[Slot(i - 1)];
      head_ = Slot(1);
    } else {
      for (int32_t i = position; i < count - 1; ++i) items_[Slot(i)] = items_[Slot(i + 1)];
      tail_ = Slot(count - 1);
    }
    empty_ = count == 1;
    return true;
  }

 private:
  // Index in the ring of position -1 ... capacity counted from the head.
  int32_t Slot(int32_t position) const {
    const int64_t index = int64_t{head_} + position;
    if (index < 0) return static_cast<int32_t>(index + capacity_);
    if (index >= capacity_) return static_cast<int32_t>(index - capacity_);
    return static_cast<int32_t>(index);
  }

  std::unique_ptr<T[]> items_;
  int32_t capacity_ = 0;
  int32_t head_ = 0;  // index of the front element
  int32_t tail_ = 0;  // index one past the back element
  bool empty_ = true;
};

}  // namespace qbx
