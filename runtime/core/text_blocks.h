// Text blocks: where StrValue keeps its bytes.
//
// Most texts a program makes are short (names, numbers, words of a line), and
// there is no small-buffer trick in StrValue, so every one of them takes a
// block. Blocks of up to 128 bytes therefore come from per-thread shelves, one
// free list per 16-byte size, cut from 64 KB slabs: taking or giving back one
// is a few instructions and a block costs exactly its size, where the C heap
// spends a call, a header and its own bookkeeping on each. Larger blocks come
// from the C heap.
//
// Any thread may give back a block another thread took; it joins the giver's
// shelf. A shelf holding more than a few thousand blocks of one size passes
// them to a common store, as do all of a thread's shelves when it ends, and a
// thread that runs dry takes from there before it cuts a new slab: blocks
// that one thread makes and another drops come round again. Shelf memory is
// reused but never handed back to the system, like the C heap's own
// small-block lists.
//
// The sanitizer build takes every block from the C heap, so that each text's
// bounds stay checked.
#pragma once

#include <cstdint>

namespace qbx::detail {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kShelvedTextBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
inline constexpr bool kShelvedTextBlocks = false;
#else
inline constexpr bool kShelvedTextBlocks = true;
#endif
#else
inline constexpr bool kShelvedTextBlocks = true;
#endif

// A block of capacity bytes (a multiple of 16, not 0). Throws
// std::bad_alloc when there is no memory.
char* TakeTextBlock(uint32_t capacity);
// A block of new_capacity bytes holding the first kept bytes of block (kept
// at most both capacities); block is given back. On failure it throws
// std::bad_alloc and block stays as it was.
char* RegrowTextBlock(char* block, uint32_t capacity, uint32_t new_capacity, uint32_t kept);
// Gives back a block taken with that capacity.
void GiveTextBlock(char* block, uint32_t capacity) noexcept;

}  // namespace qbx::detail
