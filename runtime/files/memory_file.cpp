// Memory files (see memory_file.h).
#include "files/memory_file.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace qbx {
namespace {

std::unordered_map<uint32_t, SharedBlock>& Registry() {
  static std::unordered_map<uint32_t, SharedBlock> registry;
  return registry;
}

// Handles count up and wrap past 0, so a forgotten handle is not reissued
// until four billion blocks later.
uint32_t g_next_handle = 1;

// Hexadecimal number of at most 8 digits after leading blanks.
bool ParseHexField(const char* text, uint32_t* value) {
  while (*text == ' ') ++text;
  uint32_t result = 0;
  int digits = 0;
  for (; digits < 8; ++digits, ++text) {
    char c = *text;
    uint32_t d;
    if (c >= '0' && c <= '9') {
      d = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      d = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      d = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    result = result * 16 + d;
  }
  *value = result;
  return digits > 0;
}

}  // namespace

bool IsMemoryFileName(const char* name) {
  return name && std::strncmp(name, kMemoryPrefix, 6) == 0;
}

std::string MemoryFileName(uint32_t size, uint32_t handle) {
  char text[32];
  std::snprintf(text, sizeof text, "mem://%8x.%8x", size, handle);
  return text;
}

bool ParseMemoryFileName(const char* name, uint32_t* size, uint32_t* handle) {
  if (!IsMemoryFileName(name)) return false;
  // Both fields are read at fixed places, so the name must reach them.
  if (std::strlen(name) < 16) return false;
  return ParseHexField(name + 6, size) && ParseHexField(name + 15, handle);
}

uint32_t RegisterMemoryBlock(SharedBlock block) {
  auto& registry = Registry();
  uint32_t handle = g_next_handle;
  while (handle == 0 || registry.count(handle)) ++handle;
  g_next_handle = handle + 1;
  registry[handle] = std::move(block);
  return handle;
}

void UnregisterMemoryBlock(uint32_t handle) { Registry().erase(handle); }

SharedBlock OpenMemoryFile(const char* name) {
  uint32_t size = 0, handle = 0;
  if (!ParseMemoryFileName(name, &size, &handle)) return nullptr;
  auto& registry = Registry();
  auto it = registry.find(handle);
  if (it == registry.end() || !it->second || it->second->size() != size) return nullptr;
  return it->second;
}

}  // namespace qbx
