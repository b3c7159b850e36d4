// Isaac: the published 32-bit ISAAC generator (Bob Jenkins), kept exact so
// that its output can be checked against the author's reference vectors.
//
// random.h draws the runtime's random numbers from one process-wide instance.
// Depends on nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qbx {

class Isaac {
 public:
  static constexpr size_t kWords = 256;

  // Clears the whole state, places up to 256 seed words in the result words,
  // runs the published two-pass initialisation and one generation round.
  void Seed(const uint32_t* words, size_t count);
  // One generation round: 256 fresh result words.
  void Round();
  uint32_t Result(size_t index) const { return results_[index % kWords]; }

 private:
  uint32_t results_[kWords] = {};
  uint32_t memory_[kWords] = {};
  uint32_t a_ = 0;
  uint32_t b_ = 0;
  uint32_t c_ = 0;
};

}  // namespace qbx
