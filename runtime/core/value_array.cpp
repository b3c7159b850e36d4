// Array storage, the bounds report and text sorting (see value_array.h).
#include "core/value_array.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <utility>

#include "core/debug_out.h"
#include "core/status.h"

namespace qbx {
namespace {

constexpr int64_t kMaxElements = std::numeric_limits<int32_t>::max();

template <typename T>
constexpr bool kIsText = std::is_same_v<T, StrValue>;

// Elements for the four sizes (unused ones count as 1), or -1 when that is
// more than an array can hold.
int64_t ElementCount(const int32_t (&sizes)[4]) {
  int64_t count = std::max(sizes[0], 0);
  for (int d = 1; d < 4; ++d) {
    count *= std::max(sizes[d], 1);
    if (count > kMaxElements) return -1;
  }
  return count;
}

// Storage grows in chunks: 8 numbers or 64 texts. No texts, no storage.
template <typename T>
int64_t RoundedCapacity(int64_t count) {
  constexpr int64_t kChunk = kIsText<T> ? 64 : 8;
  if (kIsText<T> && count == 0) return 0;
  return (count & ~(kChunk - 1)) + kChunk;
}

// Elements [from, to) of raw storage made into cleared elements.
template <typename T>
void ConstructCleared(T* elements, int64_t from, int64_t to) {
  if constexpr (kIsText<T>) {
    for (int64_t i = from; i < to; ++i) new (&elements[i]) StrValue();
  } else {
    std::memset(static_cast<void*>(elements + from), 0, static_cast<size_t>(to - from) * sizeof(T));
  }
}

// Clears elements [from, to); texts keep their buffers when keep_buffers is
// set (sizing that reuses storage) and give them back otherwise.
template <typename T>
void Clear(T* elements, int64_t from, int64_t to, bool keep_buffers) {
  if constexpr (kIsText<T>) {
    static const StrValue kEmpty;
    for (int64_t i = from; i < to; ++i) {
      if (keep_buffers) {
        elements[i] = kEmpty;
      } else {
        elements[i].Release();
      }
    }
  } else {
    ConstructCleared(elements, from, to);
  }
}

// Fresh storage of capacity cleared elements; null when capacity is 0 or
// the heap has no room.
template <typename T>
T* AllocateCleared(int64_t capacity) {
  if (capacity == 0) return nullptr;
  T* elements = static_cast<T*>(std::malloc(static_cast<size_t>(capacity) * sizeof(T)));
  if (elements) ConstructCleared(elements, 0, capacity);
  return elements;
}

// The element extent of one inner dimension for keeping elements across a
// re-size: an unused dimension still holds index 0.
int32_t Extent(int32_t size) { return std::max(size, 1); }

// Both sizes describe elements that sit at offset i alone.
bool IsLinear(const int32_t (&sizes)[4]) { return sizes[1] <= 1 && sizes[2] <= 1 && sizes[3] <= 1; }

}  // namespace

namespace detail {

namespace {

// "bounds: " or "access: " and one bracketed number per value, right-aligned
// in four characters as FormatNumber(4, 0, n) writes whole numbers, then a
// line feed. Room for four of the widest numbers is always there.
void ReportLine(char (&line)[64], const char* label, const int32_t* values, int32_t count) {
  int written = std::snprintf(line, sizeof line, "%s", label);
  for (int32_t d = 0; d < count; ++d) {
    written += std::snprintf(line + written, sizeof line - static_cast<size_t>(written), "[%4d]", values[d]);
  }
  std::snprintf(line + written, sizeof line - static_cast<size_t>(written), "\n");
}

}  // namespace

void ReportOutOfBounds(const int32_t (&sizes)[4], const int32_t* indices, int32_t given) noexcept {
  int32_t used[4];
  int32_t count = 0;
  for (int32_t size : sizes) {
    if (size != 0) used[count++] = size;
  }
  char bounds[64];
  char access[64];
  ReportLine(bounds, "bounds: ", used, count);
  ReportLine(access, "access: ", indices, given);
  // The debugger's copy is a courtesy; whatever befalls it, the report
  // still reaches stderr and the program still ends.
  try {
    DebugOut(bounds);
    DebugOut(access);
  } catch (...) {
  }
  std::fprintf(stderr, "%s", bounds);
  std::fprintf(stderr, "%s", access);
  FatalEnd(kStatusOutOfBounds);
}

template <ArrayElement T>
bool ArrayStore<T>::Dim(ValueArray<T>& array, int32_t s1, int32_t s2, int32_t s3, int32_t s4) {
  const bool fresh = s1 <= 0;
  if (fresh) s1 = 0;
  const int32_t sizes[4] = {s1, s2, s3, s4};
  const int64_t count = ElementCount(sizes);
  const int64_t capacity = count < 0 ? -1 : RoundedCapacity<T>(count);
  if (capacity < 0 || capacity > kMaxElements) {
    FatalEnd(kStatusOutOfMemory);
    return false;
  }
  if (array.capacity_ < count || fresh) {
    T* elements = AllocateCleared<T>(capacity);
    if (capacity != 0 && !elements) {
      FatalEnd(kStatusOutOfMemory);
      return false;
    }
    Free(array);
    array.elements_ = elements;
    array.capacity_ = array.reserved_ = static_cast<int32_t>(capacity);
  } else {
    Clear(array.elements_, 0, count, true);
  }
  SetShape(array, sizes);
  return true;
}

template <ArrayElement T>
void ArrayStore<T>::SetShape(ValueArray<T>& array, const int32_t (&sizes)[4]) {
  std::copy(sizes, sizes + 4, array.sizes_);
  // Plain products of the sizes as given; wrapping arithmetic, since only
  // shapes whose strides fit are ever indexed through them.
  uint32_t stride = 1;
  for (int d = 0; d < 3; ++d) {
    stride *= static_cast<uint32_t>(sizes[d]);
    array.strides_[d] = static_cast<int32_t>(stride);
  }
  array.dimensions_ = sizes[3] != 0 ? 4 : sizes[2] != 0 ? 3 : sizes[1] != 0 ? 2 : sizes[0] > 0 ? 1 : 0;
}

template <ArrayElement T>
bool ArrayStore<T>::Redim(ValueArray<T>& array, int32_t s1, int32_t s2, int32_t s3, int32_t s4) {
  if (s1 < 1) {
    const int32_t none[4] = {};
    SetShape(array, none);
    return true;
  }
  const int32_t sizes[4] = {s1, s2, s3, s4};
  if (IsLinear(array.sizes_) && IsLinear(sizes)) return RedimLinear(array, sizes);

  ValueArray<T> resized;
  if (!Dim(resized, s1, s2, s3, s4)) return false;
  const int32_t keep[4] = {std::min(array.sizes_[0], s1), std::min(Extent(array.sizes_[1]), Extent(s2)),
                           std::min(Extent(array.sizes_[2]), Extent(s3)),
                           std::min(Extent(array.sizes_[3]), Extent(s4))};
  const auto offset = [](const ValueArray<T>& a, int64_t i, int64_t j, int64_t k, int64_t l) {
    return i + j * a.strides_[0] + k * a.strides_[1] + l * a.strides_[2];
  };
  for (int64_t l = 0; l < keep[3]; ++l) {
    for (int64_t k = 0; k < keep[2]; ++k) {
      for (int64_t j = 0; j < keep[1]; ++j) {
        for (int64_t i = 0; i < keep[0]; ++i) {
          const int64_t from = offset(array, i, j, k, l);
          const int64_t to = offset(resized, i, j, k, l);
          // Odd shapes (a zero or negative size between used ones) can put
          // an index pair outside the storage; such elements are not kept.
          if (from < 0 || from >= array.capacity_ || to < 0 || to >= resized.capacity_) continue;
          resized.elements_[to] = array.elements_[from];
        }
      }
    }
  }
  Swap(array, resized);
  return true;
}

template <ArrayElement T>
bool ArrayStore<T>::RedimLinear(ValueArray<T>& array, const int32_t (&sizes)[4]) {
  // Every kept element stays at its offset, so the storage itself is
  // resized: pushing a million texts moves no text.
  const int64_t count = ElementCount(sizes);
  const int64_t capacity = count < 0 ? -1 : RoundedCapacity<T>(count);
  if (capacity < 0 || capacity > kMaxElements) {
    FatalEnd(kStatusOutOfMemory);
    return false;
  }
  const int64_t old_capacity = array.elements_ ? array.capacity_ : 0;
  const int64_t keep = std::min(array.sizes_[0], sizes[0]);
  if (capacity > old_capacity) {
    const int64_t room = array.elements_ ? array.reserved_ : 0;
    if (capacity > room) {
      const int64_t reserve = std::min(std::max(capacity, room + room / 2), kMaxElements);
      // Texts hold no pointers into themselves, so their records move as bytes.
      void* grown = std::realloc(static_cast<void*>(array.elements_), static_cast<size_t>(reserve) * sizeof(T));
      if (!grown) {
        FatalEnd(kStatusOutOfMemory);
        return false;
      }
      array.elements_ = static_cast<T*>(grown);
      array.reserved_ = static_cast<int32_t>(reserve);
    }
    ConstructCleared(array.elements_, old_capacity, capacity);
    Clear(array.elements_, keep, old_capacity, false);
  } else {
    Clear(array.elements_, keep, old_capacity, false);
    if (capacity < old_capacity) {
      // Shrinking in place cannot fail for want of memory; if the heap still
      // hands back nothing, the larger block simply stays.
      if (void* shrunk = std::realloc(static_cast<void*>(array.elements_), static_cast<size_t>(capacity) * sizeof(T))) {
        array.elements_ = static_cast<T*>(shrunk);
        array.reserved_ = static_cast<int32_t>(capacity);
      }
    }
  }
  array.capacity_ = static_cast<int32_t>(capacity);
  SetShape(array, sizes);
  return true;
}

template <ArrayElement T>
void ArrayStore<T>::Push(ValueArray<T>& array, const T& value) {
  if (array.dimensions_ > 1) {
    FatalEnd(kStatusPushMultiDim);
    return;
  }
  const int64_t n = int64_t{array.sizes_[0]} + 1;
  const auto last = static_cast<int32_t>(n - 1);
  if (n < array.capacity_) {
    const int32_t sizes[4] = {static_cast<int32_t>(n), 0, 0, 0};
    SetShape(array, sizes);
    array[last] = value;
    return;
  }
  if (n > kMaxElements) {
    FatalEnd(kStatusOutOfMemory);
    return;
  }
  const T* first = array.elements_;
  if (first && !std::less<const T*>()(&value, first) && std::less<const T*>()(&value, first + array.capacity_)) {
    const T saved(value);  // the value lives in the storage about to move
    if (Redim(array, static_cast<int32_t>(n), 0, 0, 0)) array[last] = saved;
    return;
  }
  if (Redim(array, static_cast<int32_t>(n), 0, 0, 0)) array[last] = value;
}

template <ArrayElement T>
void ArrayStore<T>::Copy(ValueArray<T>& target, const ValueArray<T>& source) {
  if (&target == &source) return;
  if (!Dim(target, source.sizes_[0], source.sizes_[1], source.sizes_[2], source.sizes_[3])) return;
  const int64_t count = std::min<int64_t>(ElementCount(source.sizes_), source.elements_ ? source.capacity_ : 0);
  for (int64_t i = 0; i < count; ++i) target.elements_[i] = source.elements_[i];
}

template <ArrayElement T>
void ArrayStore<T>::Swap(ValueArray<T>& a, ValueArray<T>& b) noexcept {
  std::swap(a.elements_, b.elements_);
  std::swap(a.strides_, b.strides_);
  std::swap(a.sizes_, b.sizes_);
  std::swap(a.dimensions_, b.dimensions_);
  std::swap(a.capacity_, b.capacity_);
  std::swap(a.reserved_, b.reserved_);
}

template <ArrayElement T>
void ArrayStore<T>::Free(ValueArray<T>& array) noexcept {
  if (!array.elements_) return;
  if constexpr (kIsText<T>) {
    for (int32_t i = 0; i < array.capacity_; ++i) array.elements_[i].~StrValue();
  }
  std::free(static_cast<void*>(array.elements_));
  array.elements_ = nullptr;
  array.capacity_ = array.reserved_ = 0;
}

template struct ArrayStore<double>;
template struct ArrayStore<int32_t>;
template struct ArrayStore<StrValue>;

}  // namespace detail

template <ArrayElement T>
T* ValueArray<T>::FromEndOrOutOfBounds(int32_t i) noexcept {
  if (i < 0) i += sizes_[0];
  if (i >= 0 && i < sizes_[0]) return &elements_[i];
  return OutOfBounds(1, i, 0, 0, 0);
}

template <ArrayElement T>
T* ValueArray<T>::OutOfBounds(int32_t given, int32_t i, int32_t j, int32_t k, int32_t l) const noexcept {
  const int32_t indices[4] = {i, j, k, l};
  detail::ReportOutOfBounds(sizes_, indices, given);
  static T spare;
  spare = T();  // emptying a text keeps its buffer: nothing to allocate
  return &spare;
}

template class ValueArray<double>;
template class ValueArray<int32_t>;
template class ValueArray<StrValue>;

namespace {

// Quicksort with two-ended partitioning around a median-of-three pivot held
// at lo; short ranges finish by insertion. The scans stop at the range ends
// on their own, so a compare function that is not a consistent order can
// leave the texts unsorted but never reach outside them.
template <typename Compare>
void SortTexts(StrValue* texts, int64_t lo, int64_t hi, Compare compare) {
  constexpr int64_t kShort = 12;
  while (hi - lo > kShort) {
    const int64_t mid = lo + (hi - lo) / 2;
    if (compare(texts[mid], texts[lo]) < 0) swap(texts[mid], texts[lo]);
    if (compare(texts[hi], texts[lo]) < 0) swap(texts[hi], texts[lo]);
    if (compare(texts[hi], texts[mid]) < 0) swap(texts[hi], texts[mid]);
    swap(texts[lo], texts[mid]);
    const StrValue& pivot = texts[lo];
    int64_t i = lo;
    int64_t j = hi + 1;
    for (;;) {
      while (compare(texts[++i], pivot) < 0 && i < hi) {
      }
      while (compare(pivot, texts[--j]) < 0 && j > lo) {
      }
      if (i >= j) break;
      swap(texts[i], texts[j]);
    }
    swap(texts[lo], texts[j]);
    // The smaller side recursively, the larger one in this loop: the stack
    // stays logarithmic whatever the input.
    if (j - lo < hi - j) {
      SortTexts(texts, lo, j - 1, compare);
      lo = j + 1;
    } else {
      SortTexts(texts, j + 1, hi, compare);
      hi = j - 1;
    }
  }
  for (int64_t i = lo + 1; i <= hi; ++i) {
    for (int64_t j = i; j > lo && compare(texts[j], texts[j - 1]) < 0; --j) swap(texts[j], texts[j - 1]);
  }
}

}  // namespace

void SortArray(ValueArray<StrValue>& array, TextCompare compare) {
  if (array.Size(0) < 2 || !array.Elements()) return;
  StrValue* texts = &array[0];
  const int64_t last = array.Size(0) - 1;
  if (compare) {
    SortTexts(texts, 0, last, compare);
  } else {
    SortTexts(texts, 0, last, [](const StrValue& a, const StrValue& b) { return std::strcmp(a.Text(), b.Text()); });
  }
}

}  // namespace qbx
