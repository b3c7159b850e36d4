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

// A free block holds the next free block of its size.
struct FreeBlock {
  FreeBlock* next;
};

// A thread's shelves: a free list per size and the unused rest of its
// current slab. Plain data, so reaching it costs no guard on any thread.
struct Shelves {
  FreeBlock* lists[kSizes] = {};
  char* cursor = nullptr;
  char* end = nullptr;
  bool registered = false;
};

constinit thread_local Shelves t_shelves;

void Push(FreeBlock*& list, char* block) noexcept {
  auto* free_block = reinterpret_cast<FreeBlock*>(block);
  free_block->next = list;
  list = free_block;
}

char* Pop(FreeBlock*& list) noexcept {
  FreeBlock* block = list;
  list = block->next;
  return reinterpret_cast<char*>(block);
}

// Where the shelves of ended threads go.
struct CommonStore {
  std::mutex lock;
  FreeBlock* lists[kSizes] = {};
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
    for (uint32_t k = 0; k < kSizes; ++k) {
      FreeBlock* const first = std::exchange(t_shelves.lists[k], nullptr);
      if (!first) continue;
      FreeBlock* last = first;
      while (last->next) last = last->next;
      last->next = common.lists[k];
      common.lists[k] = first;
    }
  }
};

// Slow path of a shelved take: the common store's blocks of that size, else
// a fresh slab.
[[gnu::noinline]] char* RefillAndTake(uint32_t capacity) {
  Shelves& shelves = t_shelves;
  if (!shelves.registered) {
    thread_local ShelfReturn on_exit;
    (void)on_exit;
    shelves.registered = true;
  }
  FreeBlock*& list = shelves.lists[SizeIndex(capacity)];
  {
    CommonStore& common = Common();
    const std::lock_guard<std::mutex> hold(common.lock);
    list = std::exchange(common.lists[SizeIndex(capacity)], nullptr);
  }
  if (list) return Pop(list);
  // What is left of the old slab is cut into blocks of the largest size it
  // fits, so no byte of a slab is lost.
  while (shelves.end - shelves.cursor >= static_cast<ptrdiff_t>(kStep)) {
    const auto rest = static_cast<uint32_t>(std::min<ptrdiff_t>(shelves.end - shelves.cursor, kLargestShelved));
    const uint32_t size = rest / kStep * kStep;
    Push(shelves.lists[SizeIndex(size)], shelves.cursor);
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
    FreeBlock*& list = shelves.lists[SizeIndex(capacity)];
    if (list) return Pop(list);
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
    Push(t_shelves.lists[SizeIndex(capacity)], block);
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
