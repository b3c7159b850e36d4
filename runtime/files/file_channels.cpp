// File channels (see file_channels.h).
#include "files/file_channels.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "core/debug_out.h"
#include "core/number_chars.h"
#include "core/status.h"
#include "files/memory_file.h"
#include "files/pack.h"
#include "files/path_text.h"
#include "files/text_lines.h"
#include "platform/platform.h"

namespace qbx {
namespace {

// Reads from a file go through a read-ahead of this size, so that a line
// costs a search in memory, not a system call.
constexpr int32_t kReadAhead = 65536;
// Writes are gathered up to this size before they go to the system. A write
// that the system refuses is reported at the latest by the next write, read,
// seek or close on the channel, or by the end path's close of all channels.
constexpr size_t kWriteBuffer = 65536;

struct FileChannel {
  platform::FileHandle handle = platform::kNoFile;
  bool writable = false;
  SharedBlock memory;  // shared with path resolution, so it outlives the next resolution
  int32_t size = 0;
  int32_t position = 0;
  // Read-ahead: buffer[cursor, buffered) comes next; the file stands after it.
  std::unique_ptr<char[]> buffer;
  int32_t buffered = 0;
  int32_t cursor = 0;
  std::string pending;  // written, not yet handed to the system
  // Bytes of the read-ahead or of the memory block known to hold no zero
  // byte, so that lines within them need no search for one. The read-ahead
  // forgets them whenever it moves.
  const char* zero_free_from = nullptr;
  const char* zero_free_to = nullptr;

  bool HasFile() const { return handle != platform::kNoFile; }
};

FileChannel g_channels[kFileChannelCount];
std::string g_open_failure;

// Position arithmetic wraps like the 32-bit counter it is, never overflows.
int32_t AddWrapping(int32_t a, int64_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

void Fatal(uint32_t code, const char* command, uint32_t channel, const char* what) {
  char text[256];
  std::snprintf(text, sizeof text, "%s: channel %u: %s\n", command, channel, what);
  DebugOut(text);
  FatalEnd(code);
}

// Hands the gathered writes to the system. A refusal is a write that did
// not go through: code 3 and the fatal hand-over. The bytes are dropped
// either way, so one failure is reported once.
bool Flush(FileChannel& c, const char* command, uint32_t channel) {
  if (c.pending.empty()) return true;
  std::string reason;
  const bool written = platform::WriteHandle(c.handle, c.pending.data(), c.pending.size(), &reason);
  c.pending.clear();
  if (!written) Fatal(kStatusNoSuchFile, command, channel, ("write failed: " + reason).c_str());
  return written;
}

// The channel check every command but OpenFile begins with.
FileChannel* Channel(uint32_t channel, const char* command) {
  if (channel < kFileChannelCount) return &g_channels[channel];
  Fatal(kStatusOutOfMemory, command, channel, "no such channel");
  return nullptr;
}

// Hands the unread read-ahead back, so the file stands where the
// program's reads have got to.
void DropReadAhead(FileChannel& c) {
  const int32_t unread = c.buffered - c.cursor;
  if (unread > 0) platform::SeekHandle(c.handle, -static_cast<int64_t>(unread), SEEK_CUR);
  c.buffered = c.cursor = 0;
}

// Makes at least want bytes (at most kReadAhead) readable unless the file
// ends first; returns how many are. Written bytes go out first, so a read
// sees them.
int32_t FillReadAhead(FileChannel& c, int32_t want, const char* command, uint32_t channel) {
  int32_t available = c.buffered - c.cursor;
  if (available >= want) return available;
  Flush(c, command, channel);
  if (!c.buffer) c.buffer = std::make_unique<char[]>(kReadAhead);
  c.zero_free_from = c.zero_free_to = nullptr;
  std::memmove(c.buffer.get(), c.buffer.get() + c.cursor, static_cast<size_t>(available));
  c.cursor = 0;
  c.buffered = available;
  while (c.buffered < want) {
    const int64_t got = platform::ReadHandle(c.handle, c.buffer.get() + c.buffered,
                                             static_cast<size_t>(kReadAhead - c.buffered));
    if (got <= 0) break;
    c.buffered += static_cast<int32_t>(got);
  }
  return c.buffered;
}

// Closes what the channel holds; written data that cannot be handed over,
// or a close the system refuses, is reported as a failed write.
void CloseChannel(FileChannel& c, const char* command, uint32_t channel) {
  if (c.HasFile()) {
    Flush(c, command, channel);
    std::string reason;
    const bool closed = platform::CloseHandle(c.handle, &reason);
    c.handle = platform::kNoFile;
    if (!closed) Fatal(kStatusNoSuchFile, command, channel, ("close failed: " + reason).c_str());
  }
  c = FileChannel();
}

// Reads up to n bytes at the channel's position into dst. Files take all n
// or fail; memory gives what remains (the rest of dst untouched) and fails
// only when nothing remains or the position lies outside the block.
bool ReadBytes(FileChannel& c, void* dst, int32_t n, const char* command, uint32_t channel) {
  if (c.HasFile()) {
    if (c.position < 0) return false;
    c.position = AddWrapping(c.position, n);
    if (FillReadAhead(c, n, command, channel) < n) {
      c.cursor = c.buffered;  // a short read still uses up what was there
      return false;
    }
    std::memcpy(dst, c.buffer.get() + c.cursor, static_cast<size_t>(n));
    c.cursor += n;
    return true;
  }
  if (c.memory) {
    if (c.position < 0 || c.position >= c.size) return false;
    int32_t take = std::min(n, c.size - c.position);
    std::memcpy(dst, c.memory->data() + c.position, static_cast<size_t>(take));
    c.position += take;
    return true;
  }
  return false;
}

// Little-endian bytes to a value of the given width, whatever the host.
uint64_t FromLittleEndian(const uint8_t* bytes, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

bool ReadFixed(uint32_t channel, const char* command, int width, uint64_t* value) {
  *value = 0;
  FileChannel* c = Channel(channel, command);
  if (!c) return false;
  uint8_t bytes[8] = {};
  if (!ReadBytes(*c, bytes, width, command, channel)) {
    Fatal(kStatusNoSuchFile, command, channel, "no data");
    return false;
  }
  *value = FromLittleEndian(bytes, width);
  return true;
}

void WriteBytes(uint32_t channel, const char* command, const void* data, size_t n) {
  FileChannel* c = Channel(channel, command);
  if (!c) return;
  if (!c->HasFile() || !c->writable) {
    Fatal(kStatusNoSuchFile, command, channel, "not open for writing");
    return;
  }
  if (n == 0) return;
  DropReadAhead(*c);
  if (c->pending.size() + n > kWriteBuffer && !Flush(*c, command, channel)) return;
  if (n < kWriteBuffer) {
    c->pending.append(static_cast<const char*>(data), n);
    return;
  }
  std::string reason;
  if (!platform::WriteHandle(c->handle, data, n, &reason))
    Fatal(kStatusNoSuchFile, command, channel, ("write failed: " + reason).c_str());
}

void WriteFixed(uint32_t channel, const char* command, uint64_t value, int width) {
  uint8_t bytes[8];
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  WriteBytes(channel, command, bytes, static_cast<size_t>(width));
}

// Where the channel's next line starts, with the bytes that follow it there
// (a whole piece at least, unless the data ends sooner); null when nothing
// is left to read. A file's line is looked for in the read-ahead, a memory
// file's in its block, by the same rule.
const char* NextLineBytes(FileChannel& c, uint32_t channel, int32_t* remaining) {
  if (c.position < 0) return nullptr;
  if (c.HasFile()) {
    // Most lines lie whole in what is already read ahead.
    *remaining = c.buffered - c.cursor;
    if (*remaining < kLinePieceLength) *remaining = FillReadAhead(c, kLinePieceLength, "ReadLine", channel);
    return *remaining > 0 ? c.buffer.get() + c.cursor : nullptr;
  }
  if (!c.memory || c.position >= c.size) return nullptr;
  *remaining = c.size - c.position;
  return reinterpret_cast<const char*>(c.memory->data()) + c.position;
}

// Whether the length bytes at data, followed by remaining - length more of
// the same source, hold a zero byte. Searching the rest of the source along
// with them spares the search for most of the lines that follow.
bool HasZeroByte(FileChannel& c, const char* data, int32_t length, int32_t remaining) {
  const std::less_equal<const char*> not_after;
  if (!not_after(c.zero_free_from, data) || !not_after(data + length, c.zero_free_to)) {
    const void* zero = std::memchr(data, '\0', static_cast<size_t>(remaining));
    c.zero_free_from = data;
    c.zero_free_to = zero ? static_cast<const char*>(zero) : data + remaining;
  }
  return !not_after(data + length, c.zero_free_to);
}

// Integer reads of 1, 2 or 4 bytes, sign-extended when asked.
void ReadInteger(uint32_t channel, const char* command, int width, bool is_signed, int32_t& value) {
  uint64_t raw;
  ReadFixed(channel, command, width, &raw);
  const int unused = 64 - 8 * width;
  value = is_signed ? static_cast<int32_t>(static_cast<int64_t>(raw << unused) >> unused)
                    : static_cast<int32_t>(static_cast<uint32_t>(raw));
}

}  // namespace

namespace {
bool OpenFailed(const char* reason) {
  g_open_failure = reason;
  SetStatus(kStatusNoSuchFile);
  return false;
}
}  // namespace

bool OpenFile(uint32_t channel, const char* path, int32_t mode) {
  ClearStatus();
  g_open_failure.clear();
  if (channel >= kFileChannelCount) {
    g_open_failure = "no such channel";
    SetStatus(kStatusOutOfMemory);
    return false;
  }
  FileChannel& c = g_channels[channel];
  CloseChannel(c, "OpenFile", channel);
  if (!path) path = "";
  std::string reason;

  if (mode >= 1) {
    std::string resolved;
    // Nothing that failed resolution can be opened: the disk was asked first.
    if (!ResolvePath(MainPack(), path, &resolved, true)) return OpenFailed(std::strerror(ENOENT));
    if (IsMemoryFileName(resolved.c_str())) {
      c.memory = OpenMemoryFile(resolved.c_str());
      if (!c.memory) return OpenFailed(std::strerror(ENOENT));
      c.size = static_cast<int32_t>(c.memory->size());
      return true;
    }
    // A named pipe or a device under a data file's name neither blocks the
    // program nor passes for a file.
    c.handle = platform::OpenForReading(resolved, &reason);
    if (!c.HasFile()) return OpenFailed(reason.c_str());
    const int64_t end = platform::HandleSize(c.handle);
    c.size = static_cast<int32_t>(std::clamp<int64_t>(end, 0, std::numeric_limits<int32_t>::max()));
    return true;
  }

  if (IsMemoryFileName(path)) return OpenFailed("a memory file cannot be written");
  const std::string native = NativePath(path);
  if (native.empty()) return OpenFailed(std::strerror(ENOENT));
  c.handle = platform::OpenForWriting(native, mode < 0, &reason);
  if (!c.HasFile()) return OpenFailed(reason.c_str());
  c.writable = true;
  return true;
}

const std::string& OpenFileFailure() { return g_open_failure; }

void CloseFile(uint32_t channel) {
  ClearStatus();
  if (FileChannel* c = Channel(channel, "CloseFile")) CloseChannel(*c, "CloseFile", channel);
}

void CloseAllFiles() {
  for (uint32_t i = 0; i < kFileChannelCount; ++i) CloseChannel(g_channels[i], "CloseAllFiles", i);
}

void WriteByte(uint32_t channel, int32_t value) { WriteFixed(channel, "WriteByte", static_cast<uint32_t>(value), 1); }
void WriteUByte(uint32_t channel, int32_t value) { WriteFixed(channel, "WriteUByte", static_cast<uint32_t>(value), 1); }
void WriteWord(uint32_t channel, int32_t value) { WriteFixed(channel, "WriteWord", static_cast<uint32_t>(value), 2); }
void WriteUWord(uint32_t channel, int32_t value) { WriteFixed(channel, "WriteUWord", static_cast<uint32_t>(value), 2); }
void WriteLong(uint32_t channel, int32_t value) { WriteFixed(channel, "WriteLong", static_cast<uint32_t>(value), 4); }
void WriteULong(uint32_t channel, int32_t value) { WriteFixed(channel, "WriteULong", static_cast<uint32_t>(value), 4); }

void WriteFloat(uint32_t channel, double value) {
  const float narrow = static_cast<float>(value);
  uint32_t bits;
  std::memcpy(&bits, &narrow, 4);
  WriteFixed(channel, "WriteFloat", bits, 4);
}

void WriteDouble(uint32_t channel, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  WriteFixed(channel, "WriteDouble", bits, 8);
}

void WriteStr(uint32_t channel, const StrValue& text) {
  WriteBytes(channel, "WriteStr", text.Text(), text.Length());
}

void WriteLine(uint32_t channel, const StrValue& text) {
  std::string line(text.Text(), text.Length());
  line += "\r\n";
  WriteBytes(channel, "WriteLine", line.data(), line.size());
}

void ReadByte(uint32_t channel, int32_t& value) { ReadInteger(channel, "ReadByte", 1, true, value); }
void ReadUByte(uint32_t channel, int32_t& value) { ReadInteger(channel, "ReadUByte", 1, false, value); }
void ReadWord(uint32_t channel, int32_t& value) { ReadInteger(channel, "ReadWord", 2, true, value); }
void ReadUWord(uint32_t channel, int32_t& value) { ReadInteger(channel, "ReadUWord", 2, false, value); }
void ReadLong(uint32_t channel, int32_t& value) { ReadInteger(channel, "ReadLong", 4, true, value); }
void ReadULong(uint32_t channel, int32_t& value) { ReadInteger(channel, "ReadULong", 4, false, value); }

void ReadFloat(uint32_t channel, double& value) {
  uint64_t raw;
  ReadFixed(channel, "ReadFloat", 4, &raw);
  const uint32_t bits = static_cast<uint32_t>(raw);
  float narrow;
  std::memcpy(&narrow, &bits, 4);
  value = narrow;
}

void ReadDouble(uint32_t channel, double& value) {
  uint64_t raw;
  ReadFixed(channel, "ReadDouble", 8, &raw);
  std::memcpy(&value, &raw, 8);
}

void ReadStr(uint32_t channel, StrValue& text, int32_t n) {
  text = "";
  FileChannel* c = Channel(channel, "ReadStr");
  if (!c || n <= 0) return;
  // Only bytes that are really there take room, whatever n claims.
  std::string bytes;
  if (c->HasFile() && c->position >= 0) {
    while (static_cast<int32_t>(bytes.size()) < n) {
      const int32_t want = std::min<int32_t>(kReadAhead, n - static_cast<int32_t>(bytes.size()));
      const int32_t available = FillReadAhead(*c, want, "ReadStr", channel);
      if (available == 0) break;
      const int32_t take = std::min(available, want);
      bytes.append(c->buffer.get() + c->cursor, static_cast<size_t>(take));
      c->cursor += take;
    }
    c->position = AddWrapping(c->position, static_cast<int64_t>(bytes.size()));
  } else if (c->memory && c->position >= 0 && c->position < c->size) {
    const int32_t take = std::min(n, c->size - c->position);
    bytes.assign(reinterpret_cast<const char*>(c->memory->data()) + c->position, static_cast<size_t>(take));
    c->position += take;
  }
  if (bytes.empty()) {
    Fatal(kStatusNoSuchFile, "ReadStr", channel, "no data");
    return;
  }
  char* buffer = text.WritableBuffer(bytes.size());
  std::memcpy(buffer, bytes.data(), bytes.size());
  buffer[bytes.size()] = 0;
  text.SyncLength();
}

void ReadLine(uint32_t channel, StrValue& text) {
  FileChannel* c = Channel(channel, "ReadLine");
  int32_t remaining = 0;
  const char* data = c ? NextLineBytes(*c, channel, &remaining) : nullptr;
  if (!data) {
    if (c) Fatal(kStatusNoSuchFile, "ReadLine", channel, "no data");
    text = StrValue();
    return;
  }
  int32_t consumed = 0;
  const int32_t length = FindLine(data, remaining, &consumed);
  // The text keeps its room for a whole piece from one line to the next.
  text.TruncateAt(0);
  text.WritableBuffer(kLinePieceLength);
  text.AppendBytes(data, static_cast<size_t>(length));
  // A zero byte ends the text early. It is looked for in the source: the
  // copy's bytes may still be on their way to memory, and reading them
  // back at once would wait for them.
  if (HasZeroByte(*c, data, length, remaining)) text.SyncLength();
  if (c->HasFile()) c->cursor += consumed;
  c->position = AddWrapping(c->position, consumed);
}

void ReadLineNumber(uint32_t channel, double& value) {
  StrValue line;
  ReadLine(channel, line);
  value = TextToDouble(line.Text());
}

void ReadLineInt(uint32_t channel, int32_t& value) {
  StrValue line;
  ReadLine(channel, line);
  value = TextToInt(line.Text());
}

bool EndOfFile(uint32_t channel) {
  FileChannel* c = Channel(channel, "EndOfFile");
  return !c || c->position >= c->size;
}

int32_t FilePosition(uint32_t channel) {
  FileChannel* c = Channel(channel, "FilePosition");
  return c ? c->position : 0;
}

void SeekFile(uint32_t channel, int32_t distance, int32_t origin) {
  FileChannel* c = Channel(channel, "SeekFile");
  if (!c || (!c->HasFile() && !c->memory)) return;
  if (c->HasFile()) Flush(*c, "SeekFile", channel);
  if (origin == 0) {
    c->position = distance;
  } else if (origin > 0) {
    c->position = AddWrapping(c->position, distance);
  } else {
    c->position = AddWrapping(c->size, distance);
  }
  // The file pointer follows the position; a position before the start is
  // left for the next read to refuse.
  if (c->HasFile()) {
    c->buffered = c->cursor = 0;
    if (c->position >= 0) platform::SeekHandle(c->handle, c->position, SEEK_SET);
  }
}

int32_t FreeChannel() {
  for (uint32_t i = 0; i < kFileChannelCount; ++i) {
    if (!g_channels[i].HasFile() && !g_channels[i].memory) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace qbx
