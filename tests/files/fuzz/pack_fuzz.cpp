// Fuzz target for the pack reader: any bytes as a pack (directory walk,
// lookup, entry data and LZO1X unpacking) and as the stored data of one
// entry. Whatever comes in, nothing may be read outside it and no allocation
// may outgrow what the bytes can justify.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/pack_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qbx::MemoryPackBytes bytes(data, size);
  std::vector<qbx::PackEntry> entries;
  qbx::ReadPackDirectory(bytes, &entries);
  qbx::MemoryBlock unpacked;
  for (size_t i = 0; i < entries.size() && i < 16; ++i) qbx::ReadPackEntry(bytes, entries[i], &unpacked);
  qbx::PackEntry entry;
  if (qbx::FindPackEntry(bytes, "a.txt", &entry) == qbx::PackError::kNone) {
    qbx::ReadPackEntry(bytes, entry, &unpacked);
  }
  qbx::UnpackStoredData(data, size, &unpacked);
  return 0;
}
