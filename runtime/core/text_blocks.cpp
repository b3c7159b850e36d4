// Text blocks: per-thread shelves of small blocks over the C heap (see
// text_blocks.h).
#include "core/text_blocks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace qbx::detail {
namespace {

constexpr uint32_t kStep = 16;
constexpr uint32_t kLargestShelved = 128;
constexpr uint32_t kSizes = kLargestShelved / kStep;
constexpr size_t kSlabBytes = 64 * 1024;

constexpr bool Shelved(uint32_t capacity) { return kShelvedTextBlocks && capacity <= kLargestShelved; }
constexpr uint32_t SizeIndex(uint32_t capacity) { return capacity / kStep - 1; }

// A thread gives blocks beyond this many of one size to the common store,
// so that blocks one thread takes and another gives back come round again
// instead of piling up on the giver's shelf.
constexpr uint32_t kShelfBlocks = 4096;

// A free block holds the next free block of its size.
struct FreeBlock {
  FreeBlock* next;
};

// Free blocks of one size. last is valid while first is not null; count is
// what this shelf has given and not taken back since the list last came or
// went whole (a list taken from the common store counts as empty).
struct FreeList {
  FreeBlock* first = nullptr;
  FreeBlock* last = nullptr;
  uint32_t count = 0;

  void Push(char* block) noexcept {
    auto* free_block = reinterpret_cast<FreeBlock*>(block);
    free_block->next = first;
    if (!first) last = free_block;
    first = free_block;
    ++count;
  }
  char* Pop() noexcept {
    FreeBlock* block = first;
    first = block->next;
    if (count > 0) --count;
    return reinterpret_cast<char*>(block);
  }
  // Moves every block of from to the front of this list.
  void TakeAll(FreeList& from) noexcept {
    if (!from.first) return;
    from.last->next = first;
    if (!first) last = from.last;
    first = std::exchange(from.first, nullptr);
    count = 0;
    from.count = 0;
  }
};

// A thread's shelves: a free list per size and the unused rest of its
// current slab. Plain data, so reaching it costs no guard on any thread.
struct Shelves {
  FreeList lists[kSizes];
  char* cursor = nullptr;
  char* end = nullptr;
  bool registered = false;
};

constinit thread_local Shelves t_shelves;

// Where blocks go between threads: a thread's overflow, and all of its
// shelves when it ends.
struct CommonStore {
  std::mutex lock;
  FreeList lists[kSizes];
};

CommonStore& Common() {
  static CommonStore* const store = new CommonStore;  // outlives every thread
  return *store;
}

// Hands the thread's free blocks to the common store when the thread ends.
// It lives apart from the shelves so that only a thread's first slab pays
// for registering a destructor.
struct ShelfReturn {
  ~ShelfReturn() {
    CommonStore& common = Common();
    const std::lock_guard<std::mutex> hold(common.lock);
    for (uint32_t k = 0; k < kSizes; ++k) common.lists[k].TakeAll(t_shelves.lists[k]);
  }
};

[[gnu::noinline]] void GiveOverflow(FreeList& list, uint32_t capacity) noexcept {
  CommonStore& common = Common();
  const std::lock_guard<std::mutex> hold(common.lock);
  common.lists[SizeIndex(capacity)].TakeAll(list);
}

// Slow path of a shelved take: the common store's blocks of that size, else
// a fresh slab.
[[gnu::noinline]] char* RefillAndTake(uint32_t capacity) {
  Shelves& shelves = t_shelves;
  if (!shelves.registered) {
    thread_local ShelfReturn on_exit;
    (void)on_exit;
    shelves.registered = true;
  }
  FreeList& list = shelves.lists[SizeIndex(capacity)];
  {
    CommonStore& common = Common();
    const std::lock_guard<std::mutex> hold(common.lock);
    list.TakeAll(common.lists[SizeIndex(capacity)]);
  }
  if (list.first) return list.Pop();
  // What is left of the old slab is cut into blocks of the largest size it
  // fits, so no byte of a slab is lost.
  while (shelves.end - shelves.cursor >= static_cast<ptrdiff_t>(kStep)) {
    const auto rest = static_cast<uint32_t>(std::min<ptrdiff_t>(shelves.end - shelves.cursor, kLargestShelved));
    const uint32_t size = rest / kStep * kStep;
    shelves.lists[SizeIndex(size)].Push(shelves.cursor);
    shelves.cursor += size;
  }
  char* slab = static_cast<char*>(std::malloc(kSlabBytes));
  if (!slab) throw std::bad_alloc();
  shelves.cursor = slab + capacity;
  shelves.end = slab + kSlabBytes;
  return slab;
}

}  // namespace

char* TakeTextBlock(uint32_t capacity) {
  if (Shelved(capacity)) {
    Shelves& shelves = t_shelves;
    FreeList& list = shelves.lists[SizeIndex(capacity)];
    if (list.first) return list.Pop();
    if (shelves.end - shelves.cursor >= static_cast<ptrdiff_t>(capacity)) {
      return std::exchange(shelves.cursor, shelves.cursor + capacity);
    }
    return RefillAndTake(capacity);
  }
  void* block = std::malloc(capacity);
  if (!block) throw std::bad_alloc();
  return static_cast<char*>(block);
}

void GiveTextBlock(char* block, uint32_t capacity) noexcept {
  if (Shelved(capacity)) {
    FreeList& list = t_shelves.lists[SizeIndex(capacity)];
    list.Push(block);
    if (list.count >= kShelfBlocks) [[unlikely]] GiveOverflow(list, capacity);
  } else {
    std::free(block);
  }
}

char* RegrowTextBlock(char* block, uint32_t capacity, uint32_t new_capacity, uint32_t kept) {
  if (Shelved(capacity) || Shelved(new_capacity)) {
    char* fresh = TakeTextBlock(new_capacity);
    std::memcpy(fresh, block, std::min({kept, capacity, new_capacity}));
    GiveTextBlock(block, capacity);
    return fresh;
  }
  // Both on the C heap, which may grow the block where it lies.
  void* grown = std::realloc(block, new_capacity);
  if (!grown) throw std::bad_alloc();
  return static_cast<char*>(grown);
}

}  // namespace qbx::detail
