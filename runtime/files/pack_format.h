// Data pack layout: reading and writing the directory of LZO1X-compressed
// entries that sits at the end of a pack file or of an executable.
//
// Layout, all numbers little-endian: a footer of 7 bytes at the very end,
// "sbX" and a signed 32-bit directory offset (from the start when >= 0, from
// the end when negative); the directory is a run of entries (name length
// 1..255, name, signed 32-bit data offset, 32-bit stored size) ended by a
// name length of 0; each entry's data is its 4-byte unpacked size followed by
// the LZO1X stream. Everything read here is checked against the real size of
// the bytes, because packs come from outside: a lying field gives an error,
// never a read out of range or an allocation the data cannot justify.
// Depends on liblzo2 for the compression itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/memory_file.h"

namespace qbx {

// Random access to the bytes of a pack. ReadAt succeeds only when all n
// bytes lie inside the pack and were read.
class PackBytes {
 public:
  virtual ~PackBytes() = default;
  virtual uint64_t Size() const = 0;
  virtual bool ReadAt(uint64_t offset, void* dst, size_t n) = 0;
};

class MemoryPackBytes : public PackBytes {
 public:
  MemoryPackBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* dst, size_t n) override;

 private:
  const uint8_t* data_;
  size_t size_;
};

// A pack file on disk, opened for reading existing data. Small reads come
// from a 64 KB window, so walking a directory entry by entry costs one read.
class FilePackBytes : public PackBytes {
 public:
  explicit FilePackBytes(const std::string& path);
  ~FilePackBytes() override;
  FilePackBytes(const FilePackBytes&) = delete;
  FilePackBytes& operator=(const FilePackBytes&) = delete;
  bool IsOpen() const { return file_ != nullptr; }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* dst, size_t n) override;

 private:
  bool ReadDirect(uint64_t offset, void* dst, size_t n);

  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
  std::vector<uint8_t> window_;
  uint64_t window_at_ = 0;
};

inline constexpr size_t kPackFooterSize = 7;
inline constexpr size_t kMaxPackNameLength = 255;

enum class PackError {
  kNone,
  kNoFooter,      // the bytes carry no pack
  kBadDirectory,  // the directory runs outside the bytes
  kNotFound,
  kBadEntry,      // an entry's data lies outside the bytes
  kBadData,       // the unpacked size lies or the LZO1X stream is corrupt
};

struct PackEntry {
  std::string name;
  int32_t offset_field = 0;   // the data offset as stored
  uint64_t data_offset = 0;   // the same, from the start of the bytes
  uint32_t stored_size = 0;
};

// Letter case does not count (ASCII letters; text is single-byte).
bool PackNamesMatch(const std::string& a, const char* b);

// Every entry of the directory, in order.
PackError ReadPackDirectory(PackBytes& bytes, std::vector<PackEntry>* entries);
// The first entry whose name matches name, ignoring letter case.
PackError FindPackEntry(PackBytes& bytes, const char* name, PackEntry* entry);
// Reads the stored data of entry and unpacks it.
PackError ReadPackEntry(PackBytes& bytes, const PackEntry& entry, MemoryBlock* unpacked);

// Stored data (4-byte unpacked size, then LZO1X) to the bytes it stands for.
// Never allocates more than 64 MB or four times what the stream really
// unpacks to, whichever is more, whatever the size field claims.
PackError UnpackStoredData(const uint8_t* stored, size_t size, MemoryBlock* unpacked);
// The stored form of data, compressed with the best ratio liblzo2 offers.
bool PackStoredData(const uint8_t* data, size_t size, std::vector<uint8_t>* stored);

struct PackInput {
  std::string name;
  std::vector<uint8_t> stored;
};
// A whole pack: the data of every entry, the directory and the footer. All
// offsets count from the end, so the pack works wherever it is appended.
// False when the pack would outgrow its 32-bit offsets.
bool BuildPack(const std::vector<PackInput>& inputs, std::vector<uint8_t>* pack);

// Where the pack in bytes begins (its lowest directory or data offset), for
// replacing the pack of an executable. False when the bytes hold no sound pack.
bool PackStart(PackBytes& bytes, uint64_t* start);

}  // namespace qbx
