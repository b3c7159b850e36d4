// Text blocks: blocks of every size keep their own bytes through any order
// of taking and giving back, growing keeps the text across the shelved and
// the C-heap sizes, and blocks cross threads and outlive the thread that took
// them, and blocks one thread takes and another gives back are reused.
#include "core/text_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "core/str_value.h"

namespace qbx {
namespace {

struct Held {
  char* block;
  uint32_t capacity;
  char mark;
};

bool Intact(const Held& held) {
  return std::all_of(held.block, held.block + held.capacity, [&](char c) { return c == held.mark; });
}

TEST(TextBlocks, BlocksOfEverySizeKeepTheirOwnBytes) {
  std::mt19937 random(11);
  std::vector<Held> held;
  // Enough blocks to run through several slabs, given back in random order
  // and taken again at other sizes, so that cut-off slab ends and reused
  // blocks come into play.
  for (int round = 0; round < 20000; ++round) {
    if (held.empty() || random() % 3 != 0) {
      const auto capacity = static_cast<uint32_t>(16 * (1 + random() % 12));
      const char mark = static_cast<char>('a' + round % 26);
      char* block = detail::TakeTextBlock(capacity);
      std::memset(block, mark, capacity);
      held.push_back({block, capacity, mark});
    } else {
      const size_t victim = random() % held.size();
      ASSERT_TRUE(Intact(held[victim])) << "round " << round;
      detail::GiveTextBlock(held[victim].block, held[victim].capacity);
      held[victim] = held.back();
      held.pop_back();
    }
  }
  for (const Held& h : held) {
    EXPECT_TRUE(Intact(h));
    detail::GiveTextBlock(h.block, h.capacity);
  }
}

TEST(TextBlocks, GrowingKeepsTheText) {
  const struct {
    uint32_t from, to;
  } cases[] = {{16, 32}, {112, 128}, {128, 144}, {144, 160}, {160, 4096}, {32, 16}};
  for (const auto& c : cases) {
    char* block = detail::TakeTextBlock(c.from);
    for (uint32_t i = 0; i < c.from; ++i) block[i] = static_cast<char>(i * 7);
    block = detail::RegrowTextBlock(block, c.from, c.to, c.from);
    for (uint32_t i = 0; i < std::min(c.from, c.to); ++i) {
      ASSERT_EQ(block[i], static_cast<char>(i * 7)) << c.from << " -> " << c.to << " at " << i;
    }
    std::memset(block, 1, c.to);  // all of the new size is ours
    detail::GiveTextBlock(block, c.to);
  }
}

TEST(TextBlocks, TextsCrossThreadsAndOutliveTheirThread) {
  std::vector<StrValue> made(5000);
  std::thread maker([&] {
    for (size_t i = 0; i < made.size(); ++i) made[i] = StrValue(static_cast<int32_t>(i * 31));
  });
  maker.join();
  // The maker has ended; its texts are read and released here.
  for (size_t i = 0; i < made.size(); i += 2) made[i].Release();
  for (size_t i = 1; i < made.size(); i += 2) ASSERT_EQ(made[i].ToInt(), static_cast<int32_t>(i * 31));
  made.clear();

  if (!detail::kShelvedTextBlocks) GTEST_SKIP() << "the sanitizer build takes every block from the C heap";
  // Blocks a thread gave back are not lost when it ends: the next thread to
  // run dry of that size gets them before it takes new memory.
  std::set<char*> given;
  std::thread giver([&] {
    std::vector<char*> blocks;
    for (int i = 0; i < 100; ++i) blocks.push_back(detail::TakeTextBlock(96));
    for (char* block : blocks) detail::GiveTextBlock(block, 96);
    given.insert(blocks.begin(), blocks.end());
  });
  giver.join();
  char* reused = nullptr;
  std::thread taker([&] { reused = detail::TakeTextBlock(96); });
  taker.join();
  EXPECT_TRUE(given.count(reused)) << "an ended thread's blocks were not reused";
  detail::GiveTextBlock(reused, 96);
}

TEST(TextBlocks, BlocksOneThreadTakesAndAnotherGivesBackComeRoundAgain) {
  if (!detail::kShelvedTextBlocks) GTEST_SKIP() << "the sanitizer build takes every block from the C heap";
  // This thread makes texts and a long-lived worker drops them, batch after
  // batch: without a way back, every batch would take new memory.
  constexpr int kRounds = 60, kBatch = 1000;
  std::mutex lock;
  std::condition_variable changed;
  std::vector<char*> batch;
  bool stop = false;
  std::thread dropper([&] {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      changed.wait(hold, [&] { return stop || !batch.empty(); });
      if (batch.empty()) return;
      for (char* block : batch) detail::GiveTextBlock(block, 64);
      batch.clear();
      changed.notify_all();
    }
  });
  std::set<char*> seen;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<char*> made;
    for (int i = 0; i < kBatch; ++i) made.push_back(detail::TakeTextBlock(64));
    seen.insert(made.begin(), made.end());
    std::unique_lock<std::mutex> hold(lock);
    batch = std::move(made);
    changed.notify_all();
    changed.wait(hold, [&] { return batch.empty(); });
  }
  {
    const std::lock_guard<std::mutex> hold(lock);
    stop = true;
  }
  changed.notify_all();
  dropper.join();
  EXPECT_LT(seen.size(), size_t{kRounds * kBatch / 3}) << "blocks given back on another thread were not reused";
}

}  // namespace
}  // namespace qbx
