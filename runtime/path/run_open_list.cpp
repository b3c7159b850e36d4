// The run open list (see run_open_list.h).
#include "path/run_open_list.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace qbx {
namespace {

// Four children per heap item: item i has children 4i+1 to 4i+4 and its parent at (i-1)/4.
constexpr int64_t kArity = 4;
// With this lead, the children of item i sit at block slots 4i+4 to 4i+7. That is one 32-byte
// group of four 8-byte items, so item 0's children fill bytes 32 to 63.
constexpr size_t kHeapLead = 3;  // items before heap_[0] in its block

template <typename T>
T* AllocateBlock(size_t count, bool zeroed) {
  // Only the index is zeroed, because zero there means an empty bucket; entries and runs are only
  // read once they have been handed out.
  return static_cast<T*>(zeroed ? std::calloc(count, sizeof(T)) : std::malloc(count * sizeof(T)));
}

}  // namespace

void RunOpenList::Free::operator()(void* block) const { std::free(block); }

bool RunOpenList::Allocate(int32_t capacity) {
  // Everything is released first, and heap_count_ is set to 0 so the Clear below walks no old heap
  // against the new, zeroed index. On failure capacity_ stays 0, so Insert refuses.
  capacity_ = 0;
  heap_count_ = 0;
  entries_.reset();
  runs_.reset();
  heap_block_.reset();
  heap_ = nullptr;
  index_.reset();
  if (capacity < 1) return false;
  // A bucket for every eight places: chains stay short even when every
  // queued node has an f of its own, and the index clears in no time.
  int32_t index_bits = 10;
  while (index_bits < 30 && (int64_t{1} << index_bits) < capacity / 8) ++index_bits;
  const size_t count = static_cast<size_t>(capacity);
  entries_.reset(AllocateBlock<Entry>(count, false));
  // A run leaves the heap once it is empty, so runs in use never outnumber held entries, and
  // capacity runs suffice.
  runs_.reset(AllocateBlock<Run>(count, false));
  heap_block_.reset(static_cast<HeapItem*>(
      std::aligned_alloc(32, (count + kHeapLead + 3) / 4 * 4 * sizeof(HeapItem))));
  index_.reset(AllocateBlock<int32_t>(size_t{1} << index_bits, true));
  if (!entries_ || !runs_ || !heap_block_ || !index_) return false;
  heap_ = heap_block_.get() + kHeapLead;
  // With capacity 100000, capacity/8 is 12500, so index_bits grows to 14 (16384 buckets) and the
  // shift is 18: Bucket keeps the top 14 bits of the hashed bits.
  index_shift_ = 32 - index_bits;
  capacity_ = capacity;
  Clear();
  return true;
}

void RunOpenList::Clear() {
  // Only the runs still in the heap are in the index.
  for (int32_t i = 0; i < heap_count_; ++i) Unindex(heap_[i].f_bits);
  heap_count_ = 0;
  live_ = 0;
  // No slot needs wiping: zero counters and empty free chains make every entry and run unused
  // again.
  entries_used_ = entries_held_ = 0;
  free_entry_ = -1;
  runs_used_ = 0;
  free_run_ = -1;
}

// Bit patterns of positive floats order like their values, so the heap and the index compare plain
// integers.
uint32_t RunOpenList::Bits(float f) { return f > 0 ? std::bit_cast<uint32_t>(f) : 0; }  // +0 for -0

bool RunOpenList::Insert(Node* node) {
  if (live_ == capacity_) return false;
  if (entries_held_ == capacity_) DropStale();  // one at least is stale
  Push(node);
  ++live_;
  return true;
}

void RunOpenList::Requeue(Node* node) {
  if (entries_held_ == capacity_) DropStale();
  if (entries_held_ < capacity_) {
    Push(node);
  } else {
    Relink(node);  // every entry is a queued node
  }
}

int32_t RunOpenList::NewEntry() {
  if (free_entry_ >= 0) {
    const int32_t entry = free_entry_;
    // Freed entries form a last-in first-out chain through next; Relink relies on this.
    free_entry_ = entries_[entry].next;
    return entry;
  }
  // entries_used_ minus the free chain equals entries_held_, so a fresh slot stays below capacity
  // while held entries do.
  return entries_used_++;
}

void RunOpenList::Push(Node* node) {
  const int32_t entry = NewEntry();
  entries_[entry] = Entry{node, -1};
  // The stamp marks this entry as the node's current one, so NodeOf treats any earlier entry of
  // the node as stale.
  node->stamp = static_cast<uint32_t>(entry);
  ++entries_held_;
  const uint32_t f_bits = Bits(node->f);
  const int32_t run = FindRun(f_bits);
  if (run >= 0) {
    // Appending at the tail keeps equal f in insertion order.
    entries_[runs_[run].tail].next = entry;
    runs_[run].tail = entry;
    return;
  }
  const int32_t fresh = NewRun(f_bits);
  runs_[fresh].head = runs_[fresh].tail = entry;
  // Only a new f value costs heap work. Each f has one run, so heap keys are distinct and ties
  // never arise.
  SiftUp(heap_count_++, HeapItem{f_bits, fresh});
}

Node* RunOpenList::PopBest() {
  if (live_ == 0) {
    Clear();  // only stale entries are left
    return nullptr;
  }
  for (;;) {
    Run& run = runs_[heap_[0].run];
    const int32_t entry = run.head;
    // next is read here, before the entry's next field is reused for the free chain below.
    run.head = entries_[entry].next;
    if (run.head < 0) PopTopRun();
    --entries_held_;
    Node* node = NodeOf(entry);
    entries_[entry].next = free_entry_;
    free_entry_ = entry;
    // A stale entry is simply freed. live_ > 0 guarantees a current entry remains, so the loop
    // ends.
    if (node) {
      --live_;
      return node;
    }
  }
}

int32_t RunOpenList::FindRun(uint32_t f_bits) const {
  // Buckets store run+1, so an empty (zero) bucket gives -1.
  for (int32_t run = Bucket(f_bits) - 1; run >= 0; run = runs_[run].next_indexed) {
    if (runs_[run].f_bits == f_bits) return run;
  }
  return -1;
}

int32_t RunOpenList::NewRun(uint32_t f_bits) {
  int32_t run;
  if (free_run_ >= 0) {
    run = free_run_;
    // Free runs are chained through next_indexed, because a free run is in no bucket.
    free_run_ = runs_[run].next_indexed;
  } else {
    run = runs_used_++;
  }
  int32_t& bucket = Bucket(f_bits);
  runs_[run].f_bits = f_bits;
  runs_[run].next_indexed = bucket - 1;
  bucket = run + 1;
  return run;
}

void RunOpenList::Unindex(uint32_t f_bits) {
  int32_t& bucket = Bucket(f_bits);
  int32_t before = -1;
  int32_t run = bucket - 1;
  // f_bits must belong to an indexed run, since this walk has no end check; callers pass only f
  // values of runs in the heap.
  while (runs_[run].f_bits != f_bits) {
    before = run;
    run = runs_[run].next_indexed;
  }
  if (before >= 0) {
    runs_[before].next_indexed = runs_[run].next_indexed;
  } else {
    bucket = runs_[run].next_indexed + 1;
  }
}

// The lowest run is empty: out of the heap, the index and use.
void RunOpenList::PopTopRun() {
  const HeapItem top = heap_[0];
  Unindex(top.f_bits);
  runs_[top.run].next_indexed = free_run_;
  free_run_ = top.run;
  // When the heap empties, last is the root itself and nothing is sifted.
  const HeapItem last = heap_[--heap_count_];
  if (heap_count_ > 0) SiftDown(0, last);
}

// Keeps the entries of queued nodes only, then drops the runs left empty.
void RunOpenList::DropStale() {
  int32_t kept_runs = 0;
  for (int32_t i = 0; i < heap_count_; ++i) {
    Run& run = runs_[heap_[i].run];
    int32_t head = -1, tail = -1;
    for (int32_t entry = run.head; entry >= 0;) {
      const int32_t next = entries_[entry].next;
      if (NodeOf(entry)) {
        if (tail >= 0) {
          entries_[tail].next = entry;
        } else {
          head = entry;
        }
        tail = entry;
      } else {
        entries_[entry].next = free_entry_;
        free_entry_ = entry;
        --entries_held_;
      }
      entry = next;
    }
    if (tail >= 0) {
      entries_[tail].next = -1;
      run.head = head;
      run.tail = tail;
      // kept_runs never passes i, so compaction only overwrites items already visited.
      heap_[kept_runs++] = heap_[i];
    } else {
      Unindex(heap_[i].f_bits);
      run.next_indexed = free_run_;
      free_run_ = heap_[i].run;
    }
  }
  heap_count_ = kept_runs;
  // Compaction breaks heap order, so the heap is rebuilt.
  Heapify();
}

// The list is full of queued nodes: the node's own entry moves from its run
// to the end of the run of its new f.
void RunOpenList::Relink(Node* node) {
  const int32_t entry = static_cast<int32_t>(node->stamp);
  // Linear scan over every run, reached only when all entries are current.
  for (int32_t i = 0; i < heap_count_; ++i) {
    Run& run = runs_[heap_[i].run];
    int32_t before = -1;
    int32_t at = run.head;
    while (at >= 0 && at != entry) {
      before = at;
      at = entries_[at].next;
    }
    if (at < 0) continue;
    if (before >= 0) {
      entries_[before].next = entries_[entry].next;
    } else {
      run.head = entries_[entry].next;
    }
    // If the entry was the run's only one, before is -1 and head is below 0, so the run is dropped
    // next.
    if (run.tail == entry) run.tail = before;
    if (run.head < 0) {
      Unindex(heap_[i].f_bits);
      run.next_indexed = free_run_;
      free_run_ = heap_[i].run;
      heap_[i] = heap_[--heap_count_];
      Heapify();
    }
    // Freeing the entry first gives Push a slot, because with every entry held NewEntry would
    // otherwise hand out index capacity.
    --entries_held_;
    entries_[entry].next = free_entry_;
    free_entry_ = entry;
    Push(node);  // takes the entry just freed
    return;
  }
}

void RunOpenList::Heapify() {
  // The last parent is (count-2)/4: count 10 gives 2, whose children start at 9. Division
  // truncates, so counts 0 and 1 start at 0 and stop at once.
  for (int64_t i = (int64_t{heap_count_} - 2) / kArity; i >= 0; --i) SiftDown(i, heap_[i]);
}

int64_t RunOpenList::SmallestChild(int64_t first) const {
  if (first + kArity <= heap_count_) {
    const HeapItem* c = heap_ + first;
    // A full group of four: two pair compares and a masked select, with no branch on the keys.
    const bool right = c[1].f_bits < c[0].f_bits;
    const uint32_t key_a = right ? c[1].f_bits : c[0].f_bits;
    const bool right_b = c[3].f_bits < c[2].f_bits;
    const uint32_t key_b = right_b ? c[3].f_bits : c[2].f_bits;
    const int64_t a = first + right;
    const int64_t b = first + 2 + right_b;
    const int64_t take_b = -static_cast<int64_t>(key_b < key_a);  // all ones or zero
    // Keys 5,3,4,7: a is first+1, b is first+2, and 4<3 fails, so the mask is 0 and a is returned;
    // an all-ones mask gives a^(a^b), which is b.
    return a ^ ((a ^ b) & take_b);
  }
  int64_t best = first;
  for (int64_t c = first + 1; c < heap_count_; ++c) {
    if (heap_[c].f_bits < heap_[best].f_bits) best = c;
  }
  return best;
}

void RunOpenList::SiftUp(int64_t i, HeapItem item) {
  while (i > 0) {
    const int64_t parent = (i - 1) / kArity;
    // The hole climbs until a parent is not above the item, which is then written once.
    if (heap_[parent].f_bits <= item.f_bits) break;
    heap_[i] = heap_[parent];
    i = parent;
  }
  heap_[i] = item;
}

void RunOpenList::SiftDown(int64_t i, HeapItem item) {
  for (;;) {
    const int64_t first = kArity * i + 1;
    if (first >= heap_count_) break;
    const int64_t best = SmallestChild(first);
    if (heap_[best].f_bits >= item.f_bits) break;
    heap_[i] = heap_[best];
    i = best;
  }
  heap_[i] = item;
}

}  // namespace qbx
