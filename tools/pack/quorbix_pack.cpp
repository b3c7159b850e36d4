// quorbix-pack: the game maker's tool for data packs (`quorbix-pack --help`
// and tools/pack/README.md describe the commands).
//
// Entries are named by the last path component of each FILE and compressed
// with LZO1X at the best ratio liblzo2 offers; the runtime finds them by that
// name in any letter case, which is why two names that differ only in case
// are refused and why append replaces an entry whatever the case of its
// name. Uses the runtime's own pack reader and writer, so the tool and the
// runtime cannot disagree about the layout; tool_files does the file work.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/pack_format.h"
#include "files/path_text.h"
#include "tool_files.h"

namespace {

using qbx::PackEntry;
using qbx::PackError;
using qbx::PackInput;
using qbx::pack_tool::FileExists;
using qbx::pack_tool::ReadWholeFile;
using qbx::pack_tool::WriteWholeFile;

constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr char kUsageText[] =
    "usage: quorbix-pack create [-f] PACK FILE...\n"
    "       quorbix-pack append EXECUTABLE FILE...\n"
    "       quorbix-pack replace EXECUTABLE FILE...\n"
    "       quorbix-pack list PACK-OR-EXECUTABLE\n"
    "       quorbix-pack extract [-f] PACK-OR-EXECUTABLE NAME [OUT]\n"
    "       quorbix-pack --help   explains each command\n";

constexpr char kHelpText[] =
    "quorbix-pack: data packs, so that a game ships as one executable.\n"
    "\n"
    "A program on the runtime looks for every file it reads on disk first, then\n"
    "in the pack at the end of its own executable. Entries are named by the last\n"
    "path component of each FILE and found by that name in any letter case\n"
    "(\"data/Tiles.PNG\" finds \"tiles.png\").\n"
    "\n"
    "  create [-f] PACK FILE...\n"
    "      Writes a new pack file holding FILE... An existing file that holds no\n"
    "      pack is left alone unless -f is given.\n"
    "  append EXECUTABLE FILE...\n"
    "      Adds FILE... to the pack of EXECUTABLE (gives it one if it has none).\n"
    "      Its other entries stay; an entry of the same name, in any letter case,\n"
    "      is replaced by the new file.\n"
    "  replace EXECUTABLE FILE...\n"
    "      Gives EXECUTABLE a new pack that holds only FILE...; the entries it\n"
    "      had are dropped.\n"
    "  list PACK-OR-EXECUTABLE\n"
    "      Prints the size, the packed size and the name of each entry.\n"
    "  extract [-f] PACK-OR-EXECUTABLE NAME [OUT]\n"
    "      Writes the entry NAME to OUT, or to a file named like the entry in the\n"
    "      current folder. An existing file is left alone unless -f is given.\n"
    "\n"
    "  -f, --force   let create and extract overwrite an existing file\n"
    "  -h, --help    this text\n"
    "\n"
    "Programs and packs are rewritten beside themselves and then renamed, so a\n"
    "failed write leaves them as they were. Exit codes: 0 done, 1 failed (the\n"
    "reason on stderr), 2 wrong usage.\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "quorbix-pack: %s\n", message.c_str());
  return kFailed;
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "quorbix-pack: %s\n%s", message.c_str(), kUsageText);
  return kUsage;
}

// Reads and compresses every FILE; false (with the reason printed) on a
// file that cannot be read or a name the runtime could not find again.
bool LoadInputs(const std::vector<std::string>& files, std::vector<PackInput>* inputs) {
  for (const std::string& file : files) {
    const std::string path = qbx::NativePath(file.c_str());
    const std::string name = qbx::LastPathComponent(file.c_str());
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
    std::string error;
    if (!ReadWholeFile(path, &data, &error)) return Fail(error) == 0;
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

int WritePack(const std::string& path, const std::vector<uint8_t>& head,
              const std::vector<PackInput>& entries) {
  std::vector<uint8_t> pack;
  if (!qbx::BuildPack(entries, &pack)) return Fail("the pack would be larger than 2 GB");
  std::string error;
  if (!WriteWholeFile(path, head, pack, &error)) return Fail(error);
  return 0;
}

// Splits a program into the bytes before its pack and the pack's entries in
// their stored form; a program without a pack has no entries. False (reason
// printed) when the pack is damaged.
bool SplitProgram(const std::string& path, std::vector<uint8_t>* program,
                  std::vector<PackInput>* entries) {
  std::string error;
  if (!ReadWholeFile(path, program, &error)) return Fail(error) == 0;
  entries->clear();
  if (!HasFooter(*program)) return true;
  const std::string damaged = "'" + path + "' ends in a damaged pack; it is left as it is";
  qbx::MemoryPackBytes bytes(program->data(), program->size());
  uint64_t start = 0;
  std::vector<PackEntry> directory;
  if (!qbx::PackStart(bytes, &start) || qbx::ReadPackDirectory(bytes, &directory) != PackError::kNone) {
    return Fail(damaged) == 0;
  }
  for (const PackEntry& entry : directory) {
    PackInput input{entry.name, std::vector<uint8_t>(entry.stored_size)};
    if (!bytes.ReadAt(entry.data_offset, input.stored.data(), input.stored.size())) {
      return Fail(damaged) == 0;
    }
    entries->push_back(std::move(input));
  }
  program->resize(start);
  return true;
}

// Each input takes the place of the first entry of its name (letter case
// does not count, as in the runtime's lookup); later entries of that name,
// which the runtime could never reach, go. Other inputs join at the end.
void MergeEntries(std::vector<PackInput> inputs, std::vector<PackInput>* entries) {
  for (PackInput& input : inputs) {
    bool placed = false;
    for (auto it = entries->begin(); it != entries->end();) {
      if (!qbx::PackNamesMatch(it->name, input.name.c_str())) {
        ++it;
      } else if (!placed) {
        *it++ = input;
        placed = true;
      } else {
        it = entries->erase(it);
      }
    }
    if (!placed) entries->push_back(std::move(input));
  }
}

struct Arguments {
  bool force = false;
  std::vector<std::string> operands;
};

int Create(const Arguments& args) {
  const std::string pack_path = qbx::NativePath(args.operands[0].c_str());
  std::vector<PackInput> inputs;
  if (!LoadInputs({args.operands.begin() + 1, args.operands.end()}, &inputs)) return kFailed;
  // Remaking a pack is the usual case; overwriting some other file by a
  // slip of the argument order is not.
  std::vector<uint8_t> old;
  std::string error;
  if (!args.force && FileExists(pack_path) && ReadWholeFile(pack_path, &old, &error) &&
      !HasFooter(old)) {
    return Fail("'" + pack_path + "' exists and holds no pack; add -f to overwrite it");
  }
  return WritePack(pack_path, {}, inputs);
}

int AppendOrReplace(const Arguments& args, bool keep_entries) {
  const std::string program_path = qbx::NativePath(args.operands[0].c_str());
  std::vector<uint8_t> program;
  std::vector<PackInput> entries;
  if (!SplitProgram(program_path, &program, &entries)) return kFailed;
  std::vector<PackInput> inputs;
  if (!LoadInputs({args.operands.begin() + 1, args.operands.end()}, &inputs)) return kFailed;
  if (!keep_entries) entries.clear();
  MergeEntries(std::move(inputs), &entries);
  return WritePack(program_path, program, entries);
}

int Append(const Arguments& args) { return AppendOrReplace(args, true); }
int Replace(const Arguments& args) { return AppendOrReplace(args, false); }

// The pack of path as bytes; false (reason printed) when it holds none.
bool OpenPack(const std::string& path, std::vector<uint8_t>* data, std::vector<PackEntry>* entries) {
  std::string error;
  if (!ReadWholeFile(path, data, &error)) return Fail(error) == 0;
  if (!HasFooter(*data)) return Fail("'" + path + "' holds no pack") == 0;
  qbx::MemoryPackBytes bytes(data->data(), data->size());
  if (qbx::ReadPackDirectory(bytes, entries) != PackError::kNone) {
    return Fail("the pack directory of '" + path + "' is damaged") == 0;
  }
  return true;
}

int List(const Arguments& args) {
  const std::string path = qbx::NativePath(args.operands[0].c_str());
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

int Extract(const Arguments& args) {
  const std::string path = qbx::NativePath(args.operands[0].c_str());
  const char* name = qbx::LastPathComponent(args.operands[1].c_str());
  std::vector<uint8_t> data;
  std::vector<PackEntry> entries;
  if (!OpenPack(path, &data, &entries)) return kFailed;
  qbx::MemoryPackBytes bytes(data.data(), data.size());
  PackEntry entry;
  if (qbx::FindPackEntry(bytes, name, &entry) != PackError::kNone) {
    return Fail("'" + path + "' has no entry '" + name + "'");
  }
  const std::string out =
      args.operands.size() == 3 ? qbx::NativePath(args.operands[2].c_str()) : entry.name;
  if (!args.force && FileExists(out)) return Fail("'" + out + "' exists; add -f to overwrite it");
  qbx::MemoryBlock unpacked;
  if (qbx::ReadPackEntry(bytes, entry, &unpacked) != PackError::kNone) {
    return Fail("the entry '" + entry.name + "' of '" + path + "' is damaged");
  }
  std::string error;
  if (!WriteWholeFile(out, {}, unpacked, &error)) return Fail(error);
  return 0;
}

struct Command {
  const char* name;
  size_t min_operands, max_operands;
  bool takes_force;
  int (*run)(const Arguments&);
};

constexpr size_t kMany = static_cast<size_t>(-1);
constexpr Command kCommands[] = {
    {"create", 2, kMany, true, Create},   {"append", 2, kMany, false, Append},
    {"replace", 2, kMany, false, Replace}, {"list", 1, 1, false, List},
    {"extract", 2, 3, true, Extract},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return UsageError("no command given");
  const std::string word = argv[1];
  if (word == "--help" || word == "-h" || word == "help") {
    std::fputs(kHelpText, stdout);
    return 0;
  }
  const Command* command = nullptr;
  for (const Command& c : kCommands) {
    if (word == c.name) command = &c;
  }
  if (!command) return UsageError("unknown command '" + word + "'");

  Arguments args;
  bool options_done = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      args.operands.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if ((arg == "-f" || arg == "--force") && command->takes_force) {
      args.force = true;
    } else {
      return UsageError("'" + word + "' takes no option '" + arg + "'");
    }
  }
  if (args.operands.size() < command->min_operands || args.operands.size() > command->max_operands) {
    return UsageError("wrong number of arguments for '" + word + "'");
  }
  return command->run(args);
}
