// Memory files: blocks of bytes that the runtime hands out under names of the
// form "mem://%8x.%8x" (size, then handle), so that every loader that takes a
// file name also takes unpacked pack entries.
//
// The second number names a block registered here, never an address: a name
// that nobody registered (or that no longer is) fails to open instead of
// reading arbitrary memory, and the form holds on 64-bit hosts. Blocks are
// shared: whoever opened a name keeps the bytes until it lets go, even after
// the owner has unregistered it. Depends only on the C++ library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qbx {

using MemoryBlock = std::vector<uint8_t>;
using SharedBlock = std::shared_ptr<const MemoryBlock>;

inline constexpr char kMemoryPrefix[] = "mem://";

// True when name begins with "mem://".
bool IsMemoryFileName(const char* name);

// "mem://" + size and handle, each "%8x".
std::string MemoryFileName(uint32_t size, uint32_t handle);

// Reads the size from character 6 and the handle from character 15 (leading
// blanks skipped, hexadecimal). False when the name is not of that form.
bool ParseMemoryFileName(const char* name, uint32_t* size, uint32_t* handle);

// Registers a block and returns its handle (never 0).
uint32_t RegisterMemoryBlock(SharedBlock block);
// Forgets a handle; holders of the block keep it.
void UnregisterMemoryBlock(uint32_t handle);

// The block a memory-file name stands for, or null when the name is malformed,
// names no registered block, or states another size than the block has.
SharedBlock OpenMemoryFile(const char* name);

}  // namespace qbx
