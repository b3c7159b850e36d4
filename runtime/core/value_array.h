// ValueArray: the runtime's bounds-checked arrays of doubles, ints or texts
// with one to four dimensions, the first index varying fastest.
//
// Every element access is checked inline (one wrap test, one range test and
// the offset sum); a failed check writes the two-line bounds report to the
// debug output and stderr and ends the program through the fatal hand-over
// (status 9). Storage grows in chunks (8 elements for numbers, 64 for texts)
// so that re-sizing and pushing stay cheap.
//
// The failure path is a cold, out-of-line call that throws nothing, so the
// hot path is a compare and a load. That it cannot throw matters: around a
// call that may, the compiler placed a loop's running sum of doubles in an
// integer register and moved it across on every pass, which made a summing
// loop three times slower than the same loop over std::vector::at.
// Depends on str_value, status and debug_out.
#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>

#include "core/str_value.h"

namespace qbx {

template <typename T>
concept ArrayElement = std::same_as<T, double> || std::same_as<T, int32_t> || std::same_as<T, StrValue>;

template <ArrayElement T>
class ValueArray;

namespace detail {
// Sizing, copying and release of array storage (value_array.cpp). The
// sizing steps return false after a fatal hand-over that came back.
template <ArrayElement T>
struct ArrayStore {
  static bool Dim(ValueArray<T>& array, int32_t s1, int32_t s2, int32_t s3, int32_t s4);
  static bool Redim(ValueArray<T>& array, int32_t s1, int32_t s2, int32_t s3, int32_t s4);
  // DimPush's common case, inline: one more element within the storage.
  // False, with nothing changed, when the storage must grow first or the
  // array has more than one dimension.
  static bool PushInPlace(ValueArray<T>& array, const T& value);
  static void Push(ValueArray<T>& array, const T& value);
  static void Copy(ValueArray<T>& target, const ValueArray<T>& source);
  static void Free(ValueArray<T>& array) noexcept;

 private:
  static void SetShape(ValueArray<T>& array, const int32_t (&sizes)[4]);
  static bool RedimLinear(ValueArray<T>& array, const int32_t (&sizes)[4]);
  static void Swap(ValueArray<T>& a, ValueArray<T>& b) noexcept;
};

// Writes the two-line bounds report ("bounds: [  10]", "access: [  12]") to
// the debug output and stderr, then the fatal hand-over with status 9. It
// takes no memory from the heap, so it works when the heap has run out.
void ReportOutOfBounds(const int32_t (&sizes)[4], const int32_t* indices, int32_t given) noexcept;
}  // namespace detail

template <ArrayElement T>
class ValueArray {
 public:
  ValueArray() = default;
  ~ValueArray() { detail::ArrayStore<T>::Free(*this); }
  // Arrays are copied explicitly, with CopyArray.
  ValueArray(const ValueArray&) = delete;
  ValueArray& operator=(const ValueArray&) = delete;

  // One index; a negative index counts once from the end (-1 is the last).
  // The common case is one unsigned compare and a load; counting from the
  // end and the report are out of line, so a loop keeps its values in
  // registers.
  T& operator[](int32_t i) {
    if (static_cast<uint32_t>(i) < static_cast<uint32_t>(sizes_[0])) [[likely]] {
      return elements_[i];
    }
    return *FromEndOrOutOfBounds(i);
  }
  const T& operator[](int32_t i) const { return const_cast<ValueArray&>(*this)[i]; }

  // Two to four indices; only the first wraps. An index into a dimension the
  // array does not use must be 0.
  T& operator()(int32_t i, int32_t j) { return At(2, i, j, 0, 0); }
  T& operator()(int32_t i, int32_t j, int32_t k) { return At(3, i, j, k, 0); }
  T& operator()(int32_t i, int32_t j, int32_t k, int32_t l) { return At(4, i, j, k, l); }

  // Size of dimension d (0 to 3); 0 for any other d.
  int32_t Size(int32_t d) const { return d >= 0 && d < 4 ? sizes_[d] : 0; }
  // Elements between consecutive indices of dimension d + 1 (d from 0 to 2).
  int32_t Stride(int32_t d) const { return d >= 0 && d < 3 ? strides_[d] : 0; }
  int32_t Dimensions() const { return dimensions_; }
  int32_t Capacity() const { return capacity_; }
  const T* Elements() const { return elements_; }

 private:
  friend struct detail::ArrayStore<T>;

  static bool InDimension(int32_t index, int32_t size) {
    return index >= 0 && (size == 0 ? index == 0 : index < size);
  }

  T& At(int32_t given, int32_t i, int32_t j, int32_t k, int32_t l) {
    if (i < 0) i += sizes_[0];
    if (i >= 0 && i < sizes_[0] && InDimension(j, sizes_[1]) && InDimension(k, sizes_[2]) &&
        InDimension(l, sizes_[3])) [[likely]] {
      return elements_[i + j * strides_[0] + k * strides_[1] + l * strides_[2]];
    }
    return *OutOfBounds(given, i, j, k, l);
  }

  [[gnu::noinline]] T* FromEndOrOutOfBounds(int32_t i) noexcept;
  // The bounds report and the fatal hand-over. Should the hand-over return
  // (the program is already ending), the access goes on with a spare
  // element that belongs to no array.
  [[gnu::cold, gnu::noinline]] T* OutOfBounds(int32_t given, int32_t i, int32_t j, int32_t k,
                                              int32_t l) const noexcept;

  // A first size above 0 always comes with storage, so the range test of an
  // access also stands for "has storage".
  T* elements_ = nullptr;
  int32_t strides_[3] = {};
  int32_t sizes_[4] = {};
  int32_t dimensions_ = 0;
  int32_t capacity_ = 0;
  // Elements the storage block has room for, capacity_ or more: growing a
  // one-dimensional array reserves half as much again, so that pushing a
  // million elements moves the block a few dozen times, not once every
  // chunk. Room beyond capacity_ holds no elements.
  int32_t reserved_ = 0;
};

template <ArrayElement T>
inline bool detail::ArrayStore<T>::PushInPlace(ValueArray<T>& array, const T& value) {
  // A one-dimensional shape keeps its later sizes and strides at 0, and a
  // first size is always below the capacity, so n cannot overflow.
  const int32_t n = array.sizes_[0] + 1;
  if (array.dimensions_ > 1 || n >= array.capacity_) return false;
  array.sizes_[0] = n;
  array.strides_[0] = n;
  array.dimensions_ = 1;
  array.elements_[n - 1] = value;
  return true;
}

extern template class ValueArray<double>;
extern template class ValueArray<int32_t>;
extern template class ValueArray<StrValue>;

// Sizes the array and clears every element. Unused trailing dimensions are
// 0; a first size of 0 or less empties it and takes fresh minimal storage.
template <ArrayElement T>
void DimArray(ValueArray<T>& array, int32_t s1, int32_t s2 = 0, int32_t s3 = 0, int32_t s4 = 0) {
  detail::ArrayStore<T>::Dim(array, s1, s2, s3, s4);
}

// Re-sizes the array, keeping every element that lies inside both the old
// and the new shape; a first size below 1 empties it but keeps the storage.
template <ArrayElement T>
void RedimArray(ValueArray<T>& array, int32_t s1, int32_t s2 = 0, int32_t s3 = 0, int32_t s4 = 0) {
  detail::ArrayStore<T>::Redim(array, s1, s2, s3, s4);
}

template <ArrayElement T>
int32_t ArrayBounds(const ValueArray<T>& array, int32_t d) {
  return array.Size(d);
}

// Appends one element to a one-dimensional array. On an array of more
// dimensions it sets status 8 and hands over to the program's end.
template <ArrayElement T>
void DimPush(ValueArray<T>& array, const std::type_identity_t<T>& value) {
  if (!detail::ArrayStore<T>::PushInPlace(array, value)) detail::ArrayStore<T>::Push(array, value);
}

// Sizes a one-dimensional array to n and stores the given values in order;
// elements without a value stay cleared.
template <ArrayElement T, typename... Values>
void DimData(ValueArray<T>& array, int32_t n, const Values&... values) {
  DimArray(array, n);
  int32_t i = 0;
  ((i < n ? void(array[i++] = T(values)) : void()), ...);
}

// Target becomes a copy of source, shape and elements.
template <ArrayElement T>
void CopyArray(ValueArray<T>& target, const ValueArray<T>& source) {
  detail::ArrayStore<T>::Copy(target, source);
}

// Sorts a one-dimensional text array in ascending order: by strcmp, or by
// compare (negative, zero or positive, like strcmp) when one is given.
using TextCompare = int (*)(const StrValue& a, const StrValue& b);
void SortArray(ValueArray<StrValue>& array, TextCompare compare = nullptr);

}  // namespace qbx
