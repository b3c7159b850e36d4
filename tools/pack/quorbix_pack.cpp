// quorbix-pack: the game maker's tool for data packs.
//
//   quorbix-pack create PACK FILE...          writes a new pack file
//   quorbix-pack append EXECUTABLE FILE...    appends a pack to a program, or
//                                             replaces the pack it has
//   quorbix-pack list PACK-OR-EXECUTABLE      names and sizes of the entries
//   quorbix-pack extract PACK-OR-EXECUTABLE NAME [OUT]
//
// Entries are named by the last path component of each FILE and compressed
// with LZO1X at the best ratio liblzo2 offers; the runtime finds them by that
// name in any letter case, which is why two names that differ only in case
// are refused. Uses the runtime's own pack reader and writer, so the tool and
// the runtime cannot disagree about the layout. Exit codes: 0 done, 1 failed,
// 2 wrong usage.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "files/pack_format.h"
#include "files/path_text.h"

namespace {

using qbx::PackBytes;
using qbx::PackEntry;
using qbx::PackError;
using qbx::PackInput;

constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Usage() {
  std::fputs(
      "usage: quorbix-pack create PACK FILE...\n"
      "       quorbix-pack append EXECUTABLE FILE...\n"
      "       quorbix-pack list PACK-OR-EXECUTABLE\n"
      "       quorbix-pack extract PACK-OR-EXECUTABLE NAME [OUT]\n",
      stderr);
  return kUsage;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "quorbix-pack: %s\n", message.c_str());
  return kFailed;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* data) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  data->clear();
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) data->insert(data->end(), chunk, chunk + n);
  bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

// Writes beside path first and renames, so a failed write never leaves a
// half-written program or pack behind.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& head,
                    const std::vector<uint8_t>& tail) {
  const std::string temporary = path + ".quorbix-pack-new";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  bool ok = (head.empty() || std::fwrite(head.data(), 1, head.size(), file) == head.size()) &&
            (tail.empty() || std::fwrite(tail.data(), 1, tail.size(), file) == tail.size());
  if (std::fclose(file) != 0) ok = false;
  std::error_code error;
  if (ok && std::filesystem::exists(path, error)) {
    std::filesystem::permissions(temporary, std::filesystem::status(path, error).permissions(), error);
  }
  if (ok) {
    std::filesystem::rename(temporary, path, error);
    ok = !error;
  }
  if (!ok) std::filesystem::remove(temporary, error);
  return ok;
}

// Reads and compresses every FILE; false (with the reason printed) on a
// missing file or a name the runtime could not find again.
bool LoadInputs(char** files, int count, std::vector<PackInput>* inputs) {
  for (int i = 0; i < count; ++i) {
    const std::string path = qbx::NativePath(files[i]);
    const std::string name = qbx::LastPathComponent(files[i]);
    if (name.empty()) return Fail("'" + path + "' names no file") == 0;
    if (name.size() > qbx::kMaxPackNameLength) {
      return Fail("the name '" + name + "' is longer than 255 bytes") == 0;
    }
    for (const PackInput& earlier : *inputs) {
      if (qbx::PackNamesMatch(earlier.name, name.c_str())) {
        return Fail("two files are named '" + name + "' (letter case does not count)") == 0;
      }
    }
    std::vector<uint8_t> data;
    if (!ReadWholeFile(path, &data)) return Fail("cannot read '" + path + "'") == 0;
    PackInput input{name, {}};
    if (!qbx::PackStoredData(data.data(), data.size(), &input.stored)) {
      return Fail("cannot compress '" + path + "'") == 0;
    }
    inputs->push_back(std::move(input));
  }
  return true;
}

bool HasFooter(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= qbx::kPackFooterSize &&
         std::memcmp(bytes.data() + bytes.size() - qbx::kPackFooterSize, "sbX", 3) == 0;
}

int Create(const std::string& pack_path, char** files, int count) {
  std::vector<PackInput> inputs;
  if (!LoadInputs(files, count, &inputs)) return kFailed;
  std::vector<uint8_t> pack;
  if (!qbx::BuildPack(inputs, &pack)) return Fail("the pack would be larger than 2 GB");
  if (!WriteWholeFile(pack_path, {}, pack)) return Fail("cannot write '" + pack_path + "'");
  return 0;
}

int Append(const std::string& program_path, char** files, int count) {
  std::vector<uint8_t> program;
  if (!ReadWholeFile(program_path, &program)) return Fail("cannot read '" + program_path + "'");
  if (HasFooter(program)) {
    qbx::MemoryPackBytes bytes(program.data(), program.size());
    uint64_t start = 0;
    if (!qbx::PackStart(bytes, &start)) {
      return Fail("'" + program_path + "' ends in a damaged pack; it is left as it is");
    }
    program.resize(start);
  }
  std::vector<PackInput> inputs;
  if (!LoadInputs(files, count, &inputs)) return kFailed;
  std::vector<uint8_t> pack;
  if (!qbx::BuildPack(inputs, &pack)) return Fail("the pack would be larger than 2 GB");
  if (!WriteWholeFile(program_path, program, pack)) return Fail("cannot write '" + program_path + "'");
  return 0;
}

// The pack of path as bytes; false (reason printed) when it holds none.
bool OpenPack(const std::string& path, std::vector<uint8_t>* data, std::vector<PackEntry>* entries) {
  if (!ReadWholeFile(path, data)) return Fail("cannot read '" + path + "'") == 0;
  if (!HasFooter(*data)) return Fail("'" + path + "' holds no pack") == 0;
  qbx::MemoryPackBytes bytes(data->data(), data->size());
  if (qbx::ReadPackDirectory(bytes, entries) != PackError::kNone) {
    return Fail("the pack directory of '" + path + "' is damaged") == 0;
  }
  return true;
}

int List(const std::string& path) {
  std::vector<uint8_t> data;
  std::vector<PackEntry> entries;
  if (!OpenPack(path, &data, &entries)) return kFailed;
  qbx::MemoryPackBytes bytes(data.data(), data.size());
  std::printf("%10s %10s  %s\n", "size", "packed", "name");
  for (const PackEntry& entry : entries) {
    uint8_t size_field[4];
    if (entry.stored_size >= 4 && entry.data_offset < data.size() &&
        entry.stored_size <= data.size() - entry.data_offset &&
        bytes.ReadAt(entry.data_offset, size_field, 4)) {
      uint32_t size = size_field[0] | size_field[1] << 8 | size_field[2] << 16 |
                      static_cast<uint32_t>(size_field[3]) << 24;
      std::printf("%10u %10u  %s\n", size, entry.stored_size, entry.name.c_str());
    } else {
      std::printf("%10s %10u  %s\n", "damaged", entry.stored_size, entry.name.c_str());
    }
  }
  return 0;
}

int Extract(const std::string& path, const char* name, const char* out_path) {
  std::vector<uint8_t> data;
  std::vector<PackEntry> entries;
  if (!OpenPack(path, &data, &entries)) return kFailed;
  qbx::MemoryPackBytes bytes(data.data(), data.size());
  PackEntry entry;
  if (qbx::FindPackEntry(bytes, qbx::LastPathComponent(name), &entry) != PackError::kNone) {
    return Fail("'" + path + "' has no entry '" + qbx::LastPathComponent(name) + "'");
  }
  qbx::MemoryBlock unpacked;
  if (qbx::ReadPackEntry(bytes, entry, &unpacked) != PackError::kNone) {
    return Fail("the entry '" + entry.name + "' is damaged");
  }
  const std::string out = out_path ? qbx::NativePath(out_path) : entry.name;
  if (!WriteWholeFile(out, {}, unpacked)) return Fail("cannot write '" + out + "'");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  const std::string target = qbx::NativePath(argv[2]);
  if (command == "create" && argc >= 4) return Create(target, argv + 3, argc - 3);
  if (command == "append" && argc >= 4) return Append(target, argv + 3, argc - 3);
  if (command == "list" && argc == 3) return List(target);
  if (command == "extract" && (argc == 4 || argc == 5)) {
    return Extract(target, argv[3], argc == 5 ? argv[4] : nullptr);
  }
  return Usage();
}
