// StrValue storage and operations (see str_value.h).
#include "core/str_value.h"

#include "core/text_blocks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <limits>
#include <new>
#include <utility>

namespace qbx {
namespace {

// Room a fresh number text reserves: int text fits 15 bytes (capacity 32),
// real text 63 bytes (capacity 80).
constexpr size_t kIntReserve = 15;
constexpr size_t kRealReserve = 63;

// Capacity for n text bytes and the terminator, in 16-byte steps. Text whose
// capacity would not fit the 32-bit field is an exhausted heap.
uint32_t CapacityFor(size_t n) {
  constexpr size_t kLargest = std::numeric_limits<uint32_t>::max() - 31;
  if (n > kLargest) throw std::bad_alloc();
  return static_cast<uint32_t>(((n + 1) & ~size_t{15}) + 16);
}

}  // namespace

namespace detail {

TextPiece::TextPiece(const char* text)
    : data(CText(text)), length(std::strlen(data)), reserve(length) {}

TextPiece::TextPiece(int32_t value)
    : data(digits_), length(WriteIntChars(value, digits_)), reserve(kIntReserve) {}

TextPiece::TextPiece(double value)
    : data(digits_), length(WriteRealChars(value, digits_)), reserve(kRealReserve) {}

}  // namespace detail

StrValue::StrValue(StrValue&& other) noexcept
    : buffer_(std::exchange(other.buffer_, const_cast<char*>(EmptyText))),
      capacity_(std::exchange(other.capacity_, 0)),
      length_(std::exchange(other.length_, 0)) {}

StrValue::StrValue(const wchar_t* text) {
  if (!text) return;
  const size_t n = std::wcslen(text);
  if (n == 0) return;
  Reserve(n, false);
  for (size_t i = 0; i < n; ++i) {
    const auto code = static_cast<uint32_t>(text[i]);
    buffer_[i] = static_cast<char>(code <= 0xFF ? code : '?');
  }
  length_ = static_cast<uint32_t>(n);
  buffer_[length_] = '\0';
}

void StrValue::Release() noexcept {
  if (OwnsBuffer()) detail::GiveTextBlock(buffer_, capacity_);
  buffer_ = const_cast<char*>(EmptyText);
  capacity_ = 0;
  length_ = 0;
}

StrValue& StrValue::operator=(const StrValue& other) {
  if (buffer_ == other.buffer_) return *this;
  if (other.length_ == 0) {
    if (OwnsBuffer()) buffer_[0] = '\0';
    length_ = 0;
    return *this;
  }
  Reserve(other.length_, false);
  length_ = other.length_;
  std::memcpy(buffer_, other.buffer_, size_t{length_} + 1);
  return *this;
}

StrValue& StrValue::operator=(const char* text) {
  // Built aside first: text may point into this value, and a failed
  // allocation must leave the old text in place.
  StrValue fresh(text);
  swap(*this, fresh);
  return *this;
}

void swap(StrValue& a, StrValue& b) noexcept {
  std::swap(a.buffer_, b.buffer_);
  std::swap(a.capacity_, b.capacity_);
  std::swap(a.length_, b.length_);
}

void StrValue::InitFrom(const detail::TextPiece& piece) {
  if (piece.reserve == 0) return;
  Reserve(piece.reserve, false);
  std::memcpy(buffer_, piece.data, piece.length);
  length_ = static_cast<uint32_t>(piece.length);
  buffer_[length_] = '\0';
}

StrValue& StrValue::AppendBytes(const char* data, size_t n) {
  if (n == 0) return *this;
  // The bytes may be this value's own (s.Append(s)); growing frees them, so
  // they are found again by their offset afterwards.
  const bool own = OwnsBuffer() && std::less_equal<const char*>()(buffer_, data) &&
                   std::less<const char*>()(data, buffer_ + capacity_);
  const size_t offset = own ? static_cast<size_t>(data - buffer_) : 0;
  Reserve(size_t{length_} + n, true);
  if (own) data = buffer_ + offset;
  std::memmove(buffer_ + length_, data, n);
  length_ += static_cast<uint32_t>(n);
  buffer_[length_] = '\0';
  return *this;
}

StrValue& StrValue::AppendChar(char byte) {
  Reserve(size_t{length_} + 1, true);
  buffer_[length_++] = byte;
  buffer_[length_] = '\0';
  return *this;
}

StrValue StrValue::Join(const detail::TextPiece& left, const detail::TextPiece& right) {
  uint32_t capacity = left.reserve == 0 ? 0 : CapacityFor(left.reserve);
  const size_t total = left.length + right.length;
  if (right.length != 0 && capacity < total + 1) capacity = CapacityFor(total);
  StrValue result;
  if (capacity == 0) return result;
  result.Regrow(capacity, false);
  std::memcpy(result.buffer_, left.data, left.length);
  std::memcpy(result.buffer_ + left.length, right.data, right.length);
  result.length_ = static_cast<uint32_t>(total);
  result.buffer_[total] = '\0';
  return result;
}

void StrValue::Reserve(size_t n, bool keep) {
  if (n == 0 || n < capacity_) return;
  Regrow(CapacityFor(n), keep);
}

void StrValue::Regrow(uint32_t new_capacity, bool keep) {
  char* fresh;
  if (keep && length_ != 0) {
    // On failure the old buffer stays ours.
    fresh = detail::RegrowTextBlock(buffer_, capacity_, new_capacity, length_);
    fresh[length_] = '\0';
  } else {
    fresh = detail::TakeTextBlock(new_capacity);
    std::memset(fresh, 0, 4);
    if (OwnsBuffer()) detail::GiveTextBlock(buffer_, capacity_);
  }
  buffer_ = fresh;
  capacity_ = new_capacity;
}

char* StrValue::WritableBuffer(size_t n) {
  // EmptyText is read-only, so even a zero-byte request gets a buffer of its
  // own for the terminator the caller writes.
  Reserve(std::max<size_t>(n, OwnsBuffer() ? 0 : 1), true);
  return buffer_;
}

void StrValue::SyncLength() noexcept {
  length_ = 0;
  if (capacity_ == 0 || buffer_[0] == '\0') return;
  const void* end = std::memchr(buffer_, '\0', capacity_);
  if (end) {
    length_ = static_cast<uint32_t>(static_cast<const char*>(end) - buffer_);
  } else {
    length_ = capacity_ - 1;
    buffer_[length_] = '\0';
  }
}

void StrValue::TruncateAt(int32_t n) noexcept {
  if (n < 0 || static_cast<uint32_t>(n) >= length_) return;
  buffer_[n] = '\0';
  length_ = static_cast<uint32_t>(n);
}

StrValue StrValue::Substring(int32_t start, int32_t count) const {
  StrValue result;
  const int64_t length = length_;
  int64_t take = count < 0 ? length : count;
  if (int64_t{start} + take > length) take = length - start;
  if (take < 1 || start >= length || start < 0) return result;
  result.Reserve(static_cast<size_t>(take) + 1, false);
  std::memcpy(result.buffer_, buffer_ + start, static_cast<size_t>(take));
  result.length_ = static_cast<uint32_t>(take);
  result.buffer_[take] = '\0';
  return result;
}

double StrValue::ToDouble() const { return TextToDouble(buffer_); }
int32_t StrValue::ToInt() const { return TextToInt(buffer_); }

}  // namespace qbx
