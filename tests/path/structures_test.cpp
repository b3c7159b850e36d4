// The planner's building blocks: the ring buffer against std::deque through
// random operations across its wrap, the node hash's bucket rule and chains,
// the pool running out, and the two open lists handing out nodes in the
// same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

#include "path/fixed_deque.h"
#include "path/node_factory.h"
#include "path/node_hash_table.h"
#include "path/run_open_list.h"
#include "path/sorted_open_list.h"

namespace qbx {
namespace {

Node At(int32_t x, int32_t y) {
  Node node{};
  node.x = x;
  node.y = y;
  return node;
}

TEST(FixedDeque, MatchesADequeAndRefusesToOverrun) {
  constexpr int32_t kCapacity = 7;
  FixedDeque<int> ring;
  ASSERT_TRUE(ring.Allocate(kCapacity));
  std::deque<int> model;
  std::mt19937 random(3);
  int next = 1;
  for (int step = 0; step < 20000; ++step) {
    const int32_t count = static_cast<int32_t>(model.size());
    // Positions one beyond either end are offered too; they must be refused.
    const int32_t position = static_cast<int32_t>(random() % (count + 3)) - 1;
    switch (random() % 4) {
      case 0: {
        const bool fits = count < kCapacity;
        ASSERT_EQ(ring.PushBack(next), fits);
        if (fits) model.push_back(next);
        break;
      }
      case 1:
        ASSERT_EQ(ring.PopBack(), count > 0);
        if (count > 0) model.pop_back();
        break;
      case 2: {
        const bool fits = count < kCapacity && position >= 0 && position <= count;
        ASSERT_EQ(ring.Insert(position, next), fits) << position;
        if (fits) model.insert(model.begin() + position, next);
        break;
      }
      default: {
        const bool inside = position >= 0 && position < count;
        ASSERT_EQ(ring.Erase(position), inside) << position;
        if (inside) model.erase(model.begin() + position);
      }
    }
    ++next;
    ASSERT_EQ(ring.Count(), static_cast<int32_t>(model.size()));
    ASSERT_EQ(ring.Empty(), model.empty());
    ASSERT_EQ(ring.Back(), model.empty() ? 0 : model.back());
    for (int32_t i = 0; i < ring.Count(); ++i)
      ASSERT_EQ(ring.At(i), model[static_cast<size_t>(i)]) << i;
    ASSERT_EQ(ring.At(-1), 0);
    ASSERT_EQ(ring.At(ring.Count()), 0);
  }

  FixedDeque<int> none;
  EXPECT_FALSE(none.Allocate(0));
  EXPECT_FALSE(none.PushBack(1));
  EXPECT_FALSE(none.PopBack());
  EXPECT_EQ(none.Back(), 0);
}

TEST(NodeHashTable, BitsAreEvenAndAtMost24) {
  const int32_t cases[][2] = {{8, 8},   {9, 8}, {24, 24}, {25, 24},
                              {40, 24}, {1, 0}, {0, 0},   {-3, 0}};
  for (const auto& c : cases) {
    NodeHashTable table;
    ASSERT_TRUE(table.Allocate(c[0]));
    EXPECT_EQ(table.Bits(), c[1]) << c[0];
    EXPECT_EQ(table.BucketCount(), 1 << c[1]) << c[0];
  }
  NodeHashTable table;
  ASSERT_TRUE(table.Allocate(8));
  EXPECT_EQ(table.Bucket(0x13, 0x25), 0x53u);  // low 4 bits of x, then of y
  EXPECT_EQ(table.Bucket(-1, 0), 0x0Fu);
  EXPECT_EQ(table.Bucket(16, 16), 0u);
}

TEST(NodeHashTable, ChainsFindInsertAndUnlink) {
  NodeHashTable table;
  ASSERT_TRUE(table.Allocate(2));  // 4 buckets: a chain per bucket
  std::vector<Node> nodes(6);
  for (int i = 0; i < 6; ++i) nodes[i] = At(i * 2, i % 2);  // all in 2 buckets
  for (Node& n : nodes) table.Insert(&n);
  table.Insert(&nodes[2]);  // already in: no loop, no second entry
  for (Node& n : nodes) EXPECT_EQ(table.Find(n.x, n.y), &n);
  EXPECT_EQ(table.Find(1, 0), nullptr);

  table.Remove(&nodes[2]);  // from the middle of its chain
  table.Remove(&nodes[2]);  // no longer there: nothing happens
  table.Remove(&nodes[4]);  // the tail
  table.Remove(&nodes[0]);
  EXPECT_EQ(table.Find(4, 0), nullptr);
  EXPECT_EQ(table.Find(8, 0), nullptr);
  EXPECT_EQ(table.Find(0, 0), nullptr);
  for (int i : {1, 3, 5}) EXPECT_EQ(table.Find(nodes[i].x, nodes[i].y), &nodes[i]);

  table.Clear();
  EXPECT_EQ(table.Find(2, 1), nullptr);
  NodeHashTable unallocated;
  unallocated.Insert(&nodes[0]);
  EXPECT_EQ(unallocated.Find(0, 0), nullptr);
}

TEST(NodeHashTable, BitsForAMapGiveAboutOneBucketPerCell) {
  EXPECT_EQ(HashBitsFor(1024, 1024), 20);
  EXPECT_EQ(HashBitsFor(1000, 1000), 20);
  EXPECT_EQ(HashBitsFor(3, 1), 2);
  EXPECT_EQ(HashBitsFor(1, 1), 0);
  EXPECT_EQ(HashBitsFor(65535, 32768), 24);
}

TEST(NodeFactory, HandsOutItsNodesOnceUntilReleased) {
  NodeFactory pool;
  EXPECT_EQ(pool.Take(), nullptr);
  EXPECT_FALSE(pool.Allocate(0));
  EXPECT_FALSE(pool.Allocate(-5));
  ASSERT_TRUE(pool.Allocate(3));
  Node* a = pool.Take();
  Node* b = pool.Take();
  Node* c = pool.Take();
  ASSERT_TRUE(a && b && c);
  EXPECT_TRUE(a != b && b != c && a != c);
  EXPECT_EQ(pool.Take(), nullptr);
  EXPECT_EQ(pool.Used(), 3);
  a->parent = b;
  pool.ReleaseAll();
  Node* again = pool.Take();
  EXPECT_EQ(again, a);
  EXPECT_EQ(again->parent, nullptr);
}

// Both open lists hand nodes out by lowest f, the earliest inserted (or
// requeued) first among equals. Few distinct f values make ties common; a
// list as small as its cells fills up, so that stale entries have to be
// dropped and requeued nodes moved within a full list.
TEST(OpenLists, GiveTheSameOrderUnderInsertsRequeuesAndPops) {
  for (const int32_t cells : {64, 8}) {
    SCOPED_TRACE(cells);
    std::mt19937 random(11);
    std::vector<Node> sorted_nodes(cells), run_nodes(cells);
    for (int32_t i = 0; i < cells; ++i) sorted_nodes[i] = run_nodes[i] = At(i % 8, i / 8);
    SortedOpenList sorted;
    RunOpenList runs;
    ASSERT_TRUE(sorted.Allocate(cells));
    ASSERT_TRUE(runs.Allocate(cells));
    std::vector<bool> queued(cells);
    int pops = 0, requeues = 0;
    for (int step = 0; step < 20000; ++step) {
      const int32_t i = static_cast<int32_t>(random() % cells);
      const float f = static_cast<float>(random() % 5);
      if (random() % 3 == 0) {
        Node* a = sorted.PopBest();
        Node* b = runs.PopBest();
        ASSERT_EQ(a == nullptr, b == nullptr);
        if (a) {
          ASSERT_EQ(a - sorted_nodes.data(), b - run_nodes.data()) << step;
          queued[static_cast<size_t>(a - sorted_nodes.data())] = false;
          ++pops;
        }
      } else if (queued[i]) {
        ASSERT_EQ(sorted.Find(i % 8, i / 8), &sorted_nodes[i]);
        sorted_nodes[i].f = run_nodes[i].f = f;
        sorted.Requeue(&sorted_nodes[i]);
        runs.Requeue(&run_nodes[i]);
        ++requeues;
      } else {
        ASSERT_EQ(sorted.Find(i % 8, i / 8), nullptr);
        sorted_nodes[i].f = run_nodes[i].f = f;
        ASSERT_TRUE(sorted.Insert(&sorted_nodes[i]));
        ASSERT_TRUE(runs.Insert(&run_nodes[i]));
        queued[i] = true;
      }
      ASSERT_EQ(sorted.Count(), runs.Count());
    }
    EXPECT_GT(pops, 5000);
    EXPECT_GT(requeues, 3000);

    // Full lists refuse another node.
    Node extra = At(9, 9);
    while (sorted.Count() < cells) {
      const int32_t i =
          static_cast<int32_t>(std::find(queued.begin(), queued.end(), false) - queued.begin());
      ASSERT_TRUE(sorted.Insert(&sorted_nodes[i]));
      ASSERT_TRUE(runs.Insert(&run_nodes[i]));
      queued[i] = true;
    }
    EXPECT_FALSE(sorted.Insert(&extra));
    EXPECT_FALSE(runs.Insert(&extra));
  }
}

}  // namespace
}  // namespace qbx
