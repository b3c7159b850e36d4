// Data pack layout (see pack_format.h).
#include "files/pack_format.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace qbx {
namespace {

// Assembles the value from bytes least significant first, so a pack reads the same on any host
// byte order and needs no aligned address.
uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The inverse of LoadU32: writes v as four bytes, least significant first.
void StoreU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

void AppendU32(std::vector<uint8_t>* out, uint32_t v) {
  uint8_t b[4];
  StoreU32(b, v);
  out->insert(out->end(), b, b + 4);
}

// A signed offset field made absolute; false when it points outside.
bool AbsoluteOffset(int32_t field, uint64_t size, uint64_t* offset) {
  // A non-negative field counts from the start and a negative one from the end: with size 100,
  // field 20 gives 20 and field -7 gives 93. An offset equal to size is refused, so an accepted
  // offset always names an existing byte.
  int64_t absolute = field >= 0 ? field : static_cast<int64_t>(size) + field;
  if (absolute < 0 || static_cast<uint64_t>(absolute) >= size) return false;
  *offset = static_cast<uint64_t>(absolute);
  return true;
}

bool LzoReady() {
  // lzo_init runs once, at the first call; if it fails, every later pack and unpack call fails
  // too.
  static const bool ready = lzo_init() == LZO_E_OK;
  return ready;
}

// Only A to Z change; bytes of 0x80 and above stay as they are whatever the C locale says.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Walks the directory; visit returns true to stop the walk.
template <typename Visit>
PackError WalkDirectory(PackBytes& bytes, Visit visit) {
  const uint64_t size = bytes.Size();
  // Too short to hold a footer counts as carrying no pack, not as a damaged one.
  if (size < kPackFooterSize) return PackError::kNoFooter;
  uint8_t footer[kPackFooterSize];
  if (!bytes.ReadAt(size - kPackFooterSize, footer, sizeof footer)) return PackError::kNoFooter;
  if (std::memcmp(footer, "sbX", 3) != 0) return PackError::kNoFooter;
  uint64_t at = 0;
  // The footer's directory offset sits in its bytes 3 to 6, right after the tag.
  if (!AbsoluteOffset(static_cast<int32_t>(LoadU32(footer + 3)), size, &at)) {
    return PackError::kBadDirectory;
  }
  // Every step moves forward by at least one byte and every read is checked,
  // so the walk ends inside the bytes whatever they hold.
  for (;;) {
    uint8_t length = 0;
    if (!bytes.ReadAt(at, &length, 1)) return PackError::kBadDirectory;
    // A zero length byte ends the directory; ReadPackDirectory turns this kNotFound into success.
    if (length == 0) return PackError::kNotFound;
    PackEntry entry;
    // The name is sized from one length byte, so it holds 1 to 255 bytes.
    entry.name.resize(length);
    uint8_t fields[8];
    if (!bytes.ReadAt(at + 1, entry.name.data(), length) ||
        !bytes.ReadAt(at + 1 + length, fields, sizeof fields)) {
      return PackError::kBadDirectory;
    }
    // The eight field bytes hold the signed data offset first, then the stored size.
    entry.offset_field = static_cast<int32_t>(LoadU32(fields));
    entry.stored_size = LoadU32(fields + 4);
    // The offset is checked when the entry's data is read, so that a listing
    // still shows an entry whose data is damaged.
    if (!AbsoluteOffset(entry.offset_field, size, &entry.data_offset)) entry.data_offset = size;
    if (visit(entry)) return PackError::kNone;
    // An entry takes its length byte, the name and the eight field bytes: a 5-byte name moves the
    // walk 14 bytes on.
    at += 1 + length + sizeof fields;
  }
}

}  // namespace

bool MemoryPackBytes::ReadAt(uint64_t offset, void* dst, size_t n) {
  // The bound is tested as n > size_ - offset, so a huge n cannot wrap offset + n. Reading zero
  // bytes at offset == size_ succeeds without touching dst.
  if (offset > size_ || n > size_ - offset) return false;
  if (n) std::memcpy(dst, data_ + offset, n);
  return true;
}

FilePackBytes::FilePackBytes(const std::string& path) {
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return;
  // If seeking fails, the file is closed at once, so IsOpen reports false and every ReadAt fails.
  if (std::fseek(file_, 0, SEEK_END) != 0) {
    std::fclose(file_);
    file_ = nullptr;
    return;
  }
  long end = std::ftell(file_);
  // A failed ftell leaves the size at 0, so every read of one or more bytes is refused.
  size_ = end > 0 ? static_cast<uint64_t>(end) : 0;
}

FilePackBytes::~FilePackBytes() {
  if (file_) std::fclose(file_);
}

bool FilePackBytes::ReadDirect(uint64_t offset, void* dst, size_t n) {
  // fseek takes a long; offsets it cannot hold fail instead of wrapping.
  if (offset > static_cast<uint64_t>(std::numeric_limits<long>::max())) return false;
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
  return std::fread(dst, 1, n, file_) == n;
}

bool FilePackBytes::ReadAt(uint64_t offset, void* dst, size_t n) {
  constexpr size_t kWindow = 65536;
  // Every read is checked against the size taken at open, so a closed file or an out-of-range
  // request fails before any I/O.
  if (!file_ || offset > size_ || n > size_ - offset) return false;
  // Large reads bypass the window and leave its contents intact for the small reads around them.
  if (n > kWindow) return ReadDirect(offset, dst, n);
  // On a miss the window is reloaded starting at offset, trimmed to the end of the file: with a
  // size of 100000 and an offset of 90000, it holds 10000 bytes. That still covers n, which was
  // checked against size_ - offset.
  if (offset < window_at_ || offset + n > window_at_ + window_.size()) {
    window_.resize(static_cast<size_t>(std::min<uint64_t>(kWindow, size_ - offset)));
    window_at_ = offset;
    if (!ReadDirect(offset, window_.data(), window_.size())) {
      // An emptied window cannot serve stale bytes later; the next read reloads it.
      window_.clear();
      return false;
    }
  }
  if (n) std::memcpy(dst, window_.data() + (offset - window_at_), n);
  return true;
}

bool PackNamesMatch(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  // Lengths are compared first, so a name that is only a prefix of the other never matches.
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

PackError ReadPackDirectory(PackBytes& bytes, std::vector<PackEntry>* entries) {
  entries->clear();
  // The visitor never stops the walk, so it reaches the terminator. After an error, entries holds
  // what was read before the damage.
  PackError error = WalkDirectory(bytes, [&](const PackEntry& entry) {
    entries->push_back(entry);
    return false;
  });
  return error == PackError::kNotFound ? PackError::kNone : error;
}

PackError FindPackEntry(PackBytes& bytes, const char* name, PackEntry* entry) {
  // The walk stops at the first match, so a later entry with the same name, in any letter case, is
  // never found. When nothing matches, *entry is left untouched.
  return WalkDirectory(bytes, [&](const PackEntry& candidate) {
    if (!PackNamesMatch(candidate.name, name)) return false;
    *entry = candidate;
    return true;
  });
}

PackError ReadPackEntry(PackBytes& bytes, const PackEntry& entry, MemoryBlock* unpacked) {
  const uint64_t size = bytes.Size();
  // A data_offset equal to size marks an offset that the walk found outside the bytes. The size
  // check is written as a subtraction so it cannot overflow.
  if (entry.data_offset >= size || entry.stored_size > size - entry.data_offset) {
    return PackError::kBadEntry;
  }
  std::vector<uint8_t> stored;
  try {
    // stored_size is already bounded by the pack size, and a failed allocation is reported as a
    // bad entry instead of escaping.
    stored.resize(entry.stored_size);
  } catch (const std::bad_alloc&) {
    return PackError::kBadEntry;
  }
  if (!bytes.ReadAt(entry.data_offset, stored.data(), stored.size())) return PackError::kBadEntry;
  return UnpackStoredData(stored.data(), stored.size(), unpacked);
}

PackError UnpackStoredData(const uint8_t* stored, size_t size, MemoryBlock* unpacked) {
  unpacked->clear();
  // Fewer than 4 bytes cannot even hold the size field.
  if (size < 4 || !LzoReady()) return PackError::kBadData;
  const uint64_t claimed = LoadU32(stored);
  const uint8_t* stream = stored + 4;
  const uint64_t stream_size = size - 4;
  // One stream byte never stands for more than 255 output bytes, and the
  // channels count in signed 32 bits: sizes beyond either are lies.
  if (claimed > stream_size * 256 + 1024 ||
      claimed > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    return PackError::kBadData;
  }
  // Sizes up to 64 MB are taken at their word, so real entries unpack in
  // one pass; beyond that the room grows only as far as the stream really
  // fills it, so a lying size costs at most four times the true output.
  constexpr uint64_t kTrustedSize = 64u << 20;
  // A 10 MB claim gets 10 MB at once. A 200 MB claim on a 1 MB stream passes the limit check (256
  // MB + 1024) but starts with 64 MB of room.
  uint64_t room = std::min<uint64_t>(claimed, std::max<uint64_t>(stream_size * 4 + 65536, kTrustedSize));
  for (;;) {
    try {
      unpacked->resize(room);
    } catch (const std::bad_alloc&) {
      unpacked->clear();
      return PackError::kBadData;
    }
    // out_size goes in as the room and comes back as the bytes actually written.
    lzo_uint out_size = room;
    int result = lzo1x_decompress_safe(stream, stream_size, unpacked->data(), &out_size, nullptr);
    // The output must match the claimed size exactly; a stream that ends short is reported as bad
    // data.
    if (result == LZO_E_OK && out_size == claimed) return PackError::kNone;
    // Room only grows while it is still below the claim. An overrun at the full claimed size means
    // the stream holds more than it claims.
    if (result == LZO_E_OUTPUT_OVERRUN && room < claimed) {
      // In the 200 MB example, an overrun at 64 MB grows the room to min(200 MB, 256 MB), which is
      // the full claim.
      room = std::min<uint64_t>(claimed, room * 4);
      continue;
    }
    unpacked->clear();
    return PackError::kBadData;
  }
}

bool PackStoredData(const uint8_t* data, size_t size, std::vector<uint8_t>* stored) {
  // Inputs above the int32 maximum are refused, because UnpackStoredData would refuse such a size
  // field anyway.
  if (!LzoReady() || size > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  std::vector<uint8_t> work(LZO1X_999_MEM_COMPRESS);
  // The worst case of LZO1X output for incompressible input.
  stored->assign(4 + size + size / 16 + 64 + 3, 0);
  StoreU32(stored->data(), static_cast<uint32_t>(size));
  lzo_uint out_size = 0;
  // An empty input still hands the compressor a valid pointer, since data may then be null.
  static const uint8_t kNothing = 0;
  if (lzo1x_999_compress(size ? data : &kNothing, size, stored->data() + 4, &out_size,
                         work.data()) != LZO_E_OK) {
    return false;
  }
  // The buffer is cut down to the size field plus what the compressor actually wrote.
  stored->resize(4 + out_size);
  return true;
}

bool BuildPack(const std::vector<PackInput>& inputs, std::vector<uint8_t>* pack) {
  pack->clear();
  std::vector<uint64_t> data_at;
  for (const PackInput& input : inputs) {
    // A name needs 1 to 255 bytes: its length must fit one byte, and a length of 0 would end the
    // directory.
    if (input.name.empty() || input.name.size() > kMaxPackNameLength) return false;
    // Entry data is laid out back to back from the start, in input order.
    data_at.push_back(pack->size());
    pack->insert(pack->end(), input.stored.begin(), input.stored.end());
  }
  uint64_t directory_at = pack->size();
  // total covers the data, the directory entries, the terminating zero byte and the footer.
  uint64_t total = directory_at + 1 + kPackFooterSize;
  for (const PackInput& input : inputs) total += 1 + input.name.size() + 8;
  if (total > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
  // One entry "a" with 10 stored bytes gives total 28: its data field is 0 - 28 = -28 and the
  // directory field is 10 - 28 = -18.
  auto from_end = [&](uint64_t at) {
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int64_t>(at) -
                                                      static_cast<int64_t>(total)));
  };
  for (size_t i = 0; i < inputs.size(); ++i) {
    pack->push_back(static_cast<uint8_t>(inputs[i].name.size()));
    pack->insert(pack->end(), inputs[i].name.begin(), inputs[i].name.end());
    AppendU32(pack, from_end(data_at[i]));
    AppendU32(pack, static_cast<uint32_t>(inputs[i].stored.size()));
  }
  // The zero length byte ends the directory; the footer follows right after it.
  pack->push_back(0);
  pack->insert(pack->end(), {'s', 'b', 'X'});
  AppendU32(pack, from_end(directory_at));
  return true;
}

bool PackStart(PackBytes& bytes, uint64_t* start) {
  const uint64_t size = bytes.Size();
  if (size < kPackFooterSize) return false;
  uint8_t footer[kPackFooterSize];
  if (!bytes.ReadAt(size - kPackFooterSize, footer, sizeof footer) ||
      std::memcmp(footer, "sbX", 3) != 0) {
    return false;
  }
  uint64_t lowest = 0;
  // The directory offset is the first candidate for the lowest offset.
  if (!AbsoluteOffset(static_cast<int32_t>(LoadU32(footer + 3)), size, &lowest)) return false;
  std::vector<PackEntry> entries;
  if (ReadPackDirectory(bytes, &entries) != PackError::kNone) return false;
  for (const PackEntry& entry : entries) {
    // An entry whose data offset lay outside the bytes makes the whole pack unsound.
    if (entry.data_offset >= size) return false;
    // The smallest directory or data offset is where the pack begins; bytes before it are not part
    // of the pack.
    lowest = std::min(lowest, entry.data_offset);
  }
  *start = lowest;
  return true;
}

}  // namespace qbx
