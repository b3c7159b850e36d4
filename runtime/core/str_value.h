// StrValue: the one text type of the runtime.
//
// Every string variable, every text a command takes or returns and every
// element of a text array is a StrValue: an owning run of single bytes that is
// always zero-terminated, so it can be handed to any C text interface as is.
// There is no sharing and no small-buffer trick; empty values point at the
// shared read-only EmptyText and cost no allocation, and storage grows in
// 16-byte steps (observable through Capacity()). The bytes live in text
// blocks (text_blocks.h), which make the many short texts cheap to take.
//
// The operator families (concatenation, text relations, text-against-number
// relations) are each written once as templates over the operand kinds below.
// Depends on number_chars for the text of numbers.
#pragma once

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/number_chars.h"

namespace qbx {

// The shared empty text. Never written and never freed.
inline constexpr char EmptyText[1] = {0};

class StrValue;

// Operand kinds of the text operators: text is a StrValue or a plain
// zero-terminated byte text (a null pointer reads as ""); numbers are the
// three kinds the runtime formats.
template <typename T>
concept PlainText = std::convertible_to<const T&, const char*> &&
                    !std::same_as<std::remove_cvref_t<T>, StrValue>;
template <typename T>
concept TextOperand = std::same_as<std::remove_cvref_t<T>, StrValue> || PlainText<T>;
template <typename T>
concept NumberOperand =
    std::same_as<T, int32_t> || std::same_as<T, float> || std::same_as<T, double>;
template <typename T>
concept ValueOperand = TextOperand<T> || NumberOperand<T>;

namespace detail {

// Any operand as bytes to copy, plus the number of bytes a fresh value built
// from it reserves (numbers reserve a fixed room, text exactly its length).
// Numbers are formatted into the piece itself, so no temporary value is made.
class TextPiece {
 public:
  TextPiece(const char* text);
  TextPiece(const StrValue& value);
  TextPiece(int32_t value);
  TextPiece(float value) : TextPiece(static_cast<double>(value)) {}
  TextPiece(double value);
  TextPiece(const TextPiece&) = delete;
  TextPiece& operator=(const TextPiece&) = delete;

  const char* data;
  size_t length;
  size_t reserve;

 private:
  char digits_[32];
};

}  // namespace detail

class StrValue {
 public:
  StrValue() noexcept = default;
  StrValue(const char* text) { InitFrom(detail::TextPiece(text)); }
  StrValue(const StrValue& other) { InitFrom(detail::TextPiece(other)); }
  StrValue(StrValue&& other) noexcept;
  explicit StrValue(int32_t value) { InitFrom(detail::TextPiece(value)); }
  explicit StrValue(float value) { InitFrom(detail::TextPiece(value)); }
  explicit StrValue(double value) { InitFrom(detail::TextPiece(value)); }
  // Wide text narrowed to single bytes: characters up to U+00FF keep their
  // code, every other character becomes '?'.
  explicit StrValue(const wchar_t* text);
  ~StrValue() { Release(); }

  // Frees the buffer (never EmptyText) and returns to the empty value.
  void Release() noexcept;

  // Assignment from a value, temporaries included, reuses this value's
  // buffer when it is large enough; there is deliberately no moving
  // assignment, so a string variable keeps its storage across a loop.
  StrValue& operator=(const StrValue& other);
  StrValue& operator=(const char* text);
  friend void swap(StrValue& a, StrValue& b) noexcept;

  // Appends any text or number; the operand may be (part of) this value.
  // A single byte goes through AppendChar, never through Append, so that 'x'
  // is not mistaken for the number 120.
  template <ValueOperand T>
  StrValue& Append(const T& operand) {
    const detail::TextPiece piece(operand);
    return AppendBytes(piece.data, piece.length);
  }
  template <ValueOperand T>
  StrValue& operator+=(const T& operand) {
    return Append(operand);
  }
  StrValue& AppendChar(char byte);
  // Appends n bytes as they are, zero bytes included.
  StrValue& AppendBytes(const char* data, size_t n);

  // Makes room for n text bytes plus the terminator. Capacity never shrinks
  // and grows to 16 * (floor((n + 1) / 16) + 1). With keep clear the old text
  // is dropped when a new buffer is taken. Throws std::bad_alloc.
  void Reserve(size_t n, bool keep);
  // Room for a platform call to write n bytes plus terminator; follow with
  // SyncLength(). Always an owned buffer, even for n = 0.
  char* WritableBuffer(size_t n);
  // Length from the buffer contents, capped inside the owned bytes.
  void SyncLength() noexcept;
  void TruncateAt(int32_t n) noexcept;
  StrValue Substring(int32_t start, int32_t count) const;

  // Numbers read from the text up to its first zero byte (see TextToDouble).
  double ToDouble() const;
  int32_t ToInt() const;

  const char* Text() const noexcept { return buffer_; }
  uint32_t Length() const noexcept { return length_; }
  uint32_t Capacity() const noexcept { return capacity_; }
  bool IsEmpty() const noexcept { return length_ == 0; }

  // Concatenation core: the result is what copying left and appending right
  // gives, capacity included, built with a single allocation.
  static StrValue Join(const detail::TextPiece& left, const detail::TextPiece& right);

 private:
  void InitFrom(const detail::TextPiece& piece);
  // Moves to a fresh buffer of exactly new_capacity bytes (see Reserve).
  void Regrow(uint32_t new_capacity, bool keep);
  bool OwnsBuffer() const noexcept { return capacity_ != 0; }

  char* buffer_ = const_cast<char*>(EmptyText);
  uint32_t capacity_ = 0;
  uint32_t length_ = 0;
};

namespace detail {

inline TextPiece::TextPiece(const StrValue& value)
    : data(value.Text()), length(value.Length()), reserve(value.Length()) {}

inline const char* CText(const StrValue& value) { return value.Text(); }
inline const char* CText(const char* text) { return text ? text : EmptyText; }

// The number a text stands for when it meets a number of kind N.
template <NumberOperand N>
auto TextAsNumber(const char* text) {
  if constexpr (std::same_as<N, int32_t>) {
    return TextToInt(text);
  } else {
    return TextToDouble(text);
  }
}

}  // namespace detail

// Concatenation of every pairing with text on at least one side. Plain text
// with plain text, or plain text with a number, only exists as Concat: C++
// gives those pairings of + to pointer arithmetic.
template <ValueOperand L, ValueOperand R>
  requires(TextOperand<L> || TextOperand<R>)
StrValue Concat(const L& left, const R& right) {
  return StrValue::Join(detail::TextPiece(left), detail::TextPiece(right));
}

template <ValueOperand L, ValueOperand R>
  requires(std::same_as<L, StrValue> || std::same_as<R, StrValue>)
StrValue operator+(const L& left, const R& right) {
  return Concat(left, right);
}

// Three-way compares: text with text gives strcmp's own result (unsigned
// bytes); text with a number gives -1, 0 or 1 after reading the text as a
// number (atof against reals, atoi against int).
template <TextOperand L, TextOperand R>
int Compare(const L& left, const R& right) {
  return std::strcmp(detail::CText(left), detail::CText(right));
}
template <TextOperand T, NumberOperand N>
int Compare(const T& text, N number) {
  const auto value = detail::TextAsNumber<N>(detail::CText(text));
  return value < number ? -1 : (value > number ? 1 : 0);
}

// Relations. Only the StrValue-on-the-left forms are written; C++ derives the
// mirrored ones (plain text or a number on the left) from them.
inline bool operator==(const StrValue& left, const StrValue& right) {
  return Compare(left, right) == 0;
}
inline std::strong_ordering operator<=>(const StrValue& left, const StrValue& right) {
  return Compare(left, right) <=> 0;
}
inline bool operator==(const StrValue& left, const char* right) { return Compare(left, right) == 0; }
inline std::strong_ordering operator<=>(const StrValue& left, const char* right) {
  return Compare(left, right) <=> 0;
}
template <NumberOperand N>
bool operator==(const StrValue& text, N number) {
  return detail::TextAsNumber<N>(text.Text()) == number;
}
template <NumberOperand N>
auto operator<=>(const StrValue& text, N number) {
  return detail::TextAsNumber<N>(text.Text()) <=> number;
}

}  // namespace qbx
