// The ISAAC core against its author's published vectors, and Random.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/isaac.h"
#include "core/random.h"

namespace qbx {
namespace {

// The hexadecimal words of a vector file, in file order.
std::vector<uint32_t> ReadWords(const char* name) {
  // QBX_SOURCE_DIR comes from the build. A missing file gives no words, and the size assertions
  // then catch it.
  std::ifstream in(std::string(QBX_SOURCE_DIR) + "/tests/core/data/" + name);
  std::vector<uint32_t> words;
  std::string line;
  while (std::getline(in, line)) {
    // Each word is eight hex digits, spaces between words are skipped, and a final group shorter
    // than eight is dropped.
    for (size_t at = 0; at + 8 <= line.size();) {
      if (line[at] == ' ') {
        ++at;
        continue;
      }
      words.push_back(static_cast<uint32_t>(std::stoul(line.substr(at, 8), nullptr, 16)));
      at += 8;
    }
  }
  return words;
}

TEST(Isaac, ZeroSeedMatchesPublishedVectors) {
  const std::vector<uint32_t> expected = ReadWords("randvect.txt");
  // Two rounds of Isaac::kWords words make 512, so kWords is 256 here.
  ASSERT_EQ(expected.size(), 512u);
  Isaac isaac;
  const uint32_t zero = 0;
  // Seed already ran a round, so Round is called before each comparison.
  isaac.Seed(&zero, 1);  // its own first round is not part of the file
  for (size_t round = 0; round < 2; ++round) {
    isaac.Round();
    for (size_t i = 0; i < Isaac::kWords; ++i) {
      ASSERT_EQ(isaac.Result(i), expected[round * Isaac::kWords + i]) << "round " << round << " word " << i;
    }
  }
}

TEST(Isaac, TextSeedMatchesPublishedVectors) {
  const std::vector<uint32_t> expected = ReadWords("randseed.txt");
  // 2560 values are ten rounds.
  ASSERT_EQ(expected.size(), 2560u);
  const char seed_text[] = "This is <i>not</i> the right mytext.";
  uint32_t seed[Isaac::kWords] = {};
  // Bytes are packed four to a word, lowest byte first, without the terminating null: the first
  // character goes in the low byte of seed[0], and the fifth goes in the low byte of seed[1].
  for (size_t i = 0; i + 1 < sizeof seed_text; ++i) {
    seed[i / 4] |= static_cast<uint32_t>(static_cast<unsigned char>(seed_text[i])) << (8 * (i % 4));
  }
  Isaac isaac;
  isaac.Seed(seed, Isaac::kWords);
  // The file hands out each round from its last word down, starting with the
  // round the seeding made.
  for (size_t n = 0; n < expected.size(); ++n) {
    // A new round begins only after each full kWords values, so values 0 to 255 come from the
    // round made by seeding.
    if (n != 0 && n % Isaac::kWords == 0) isaac.Round();
    // The index counts down: n = 0 reads word kWords - 1, and n = 255 reads word 0.
    ASSERT_EQ(isaac.Result(Isaac::kWords - 1 - n % Isaac::kWords), expected[n]) << "value " << n;
  }
}

// Each call takes word 0 of a new round, so the second draw matches expected[256], and with the
// bound INT_MAX the result is that word modulo 2^31.
TEST(Random, EachDrawIsTheFirstWordOfAFreshRound) {
  const std::vector<uint32_t> expected = ReadWords("randvect.txt");
  SeedRandom(0);
  EXPECT_EQ(static_cast<uint32_t>(Random(INT_MAX)), expected[0] % 0x80000000u);
  EXPECT_EQ(static_cast<uint32_t>(Random(INT_MAX)), expected[256] % 0x80000000u);
}

// After reseeding, Random(1000000) still gives the first draw, which shows the non-positive calls
// drew nothing.
TEST(Random, NonPositiveBoundsGiveZeroWithoutDrawing) {
  SeedRandom(99);
  const int32_t first = Random(1000000);
  SeedRandom(99);
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
  EXPECT_EQ(Random(INT_MIN), 0);
  EXPECT_EQ(Random(1000000), first);
}

// The bound is inclusive: Random(n) gives 0 to n, which is n + 1 values, and 2000 draws must see
// every one of them.
TEST(Random, StaysWithinBoundsAndReachesBothEnds) {
  SeedRandom(2024);
  for (int32_t n : {1, 2, 6, 100}) {
    std::set<int32_t> seen;
    for (int i = 0; i < 2000; ++i) {
      const int32_t r = Random(n);
      ASSERT_GE(r, 0);
      ASSERT_LE(r, n);
      seen.insert(r);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(n) + 1) << "n = " << n;
  }
}

// A negative seed is accepted; the same seed repeats all 50 draws, and a seed one apart must
// change them.
TEST(Random, SameSeedSameSequence) {
  std::vector<int32_t> first, second, other;
  SeedRandom(-31337);
  for (int i = 0; i < 50; ++i) first.push_back(Random(INT_MAX));
  SeedRandom(-31337);
  for (int i = 0; i < 50; ++i) second.push_back(Random(INT_MAX));
  SeedRandom(-31336);
  for (int i = 0; i < 50; ++i) other.push_back(Random(INT_MAX));
  EXPECT_EQ(first, second);
  EXPECT_NE(first, other);
}

}  // namespace
}  // namespace qbx
