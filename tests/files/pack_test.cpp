// Path resolution and packs: disk before pack, name matching, memory files
// and their handles, temporary files, and packs that lie about themselves.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>

#include "files/memory_file.h"
#include "files/pack.h"
#include "files/pack_format.h"
#include "files_fixture.h"
#include "platform/platform.h"

namespace qbx::test {
namespace {

// Test data files ship in the source tree, so their paths are built from the configured source
// folder.
const std::string kData = std::string(QBX_SOURCE_DIR) + "/tests/files/data/";

// Writes value little-endian over four existing bytes: 0x01020304 at position 8 becomes bytes 04
// 03 02 01 at positions 8 to 11, so the vector must already reach at plus 4.
void PutU32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The stored form of a stream: 4-byte unpacked size, then the stream.
std::vector<uint8_t> Stored(uint32_t size, const std::string& stream) {
  // The size goes first, low byte first: 716 is 0x2CC, giving bytes CC 02 00 00.
  std::string stored(4, '\0');
  for (int i = 0; i < 4; ++i) stored[i] = static_cast<char>(size >> (8 * i));
  return Bytes(stored + stream);
}

std::string Contents(const SharedBlock& block) { return block ? Text(*block) : "<none>"; }

// Both streams must unpack to the 716-byte text; the size check on the text keeps the size written
// by Stored honest.
TEST(PackFormat, UnpacksStreamsOfTheRealLibrary) {
  const std::string readme = ReadFile(kData + "PngSuite.README");
  ASSERT_EQ(readme.size(), 716u);
  for (const char* stream : {"PngSuite.README.lzo1x_1", "PngSuite.README.lzo1x_999"}) {
    MemoryBlock out;
    auto stored = Stored(716, ReadFile(kData + stream));
    ASSERT_EQ(UnpackStoredData(stored.data(), stored.size(), &out), PackError::kNone) << stream;
    EXPECT_EQ(Text(out), readme) << stream;
  }
  MemoryBlock out;
  // An unpacked size of 0 with its stream yields an empty block and no error.
  auto empty = Stored(0, ReadFile(kData + "empty.lzo1x_999"));
  EXPECT_EQ(UnpackStoredData(empty.data(), empty.size(), &out), PackError::kNone);
  EXPECT_TRUE(out.empty());
}

// Every case must fail and leave out empty, whether the size field disagrees with the stream, the
// stream is damaged, or the data is too short to hold the 4-byte size.
TEST(PackFormat, LyingSizesAndCorruptStreamsFail) {
  const std::string stream = ReadFile(kData + "PngSuite.README.lzo1x_999");
  std::string flipped = stream;
  // XOR with 0x5A over bytes 40 to 79 damages the middle of the stream while its start stays
  // intact.
  for (size_t i = 40; i < 80; ++i) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
  const struct {
    const char* what;
    std::vector<uint8_t> stored;
  } cases[] = {
      {"size one too large", Stored(717, stream)},
      {"size one too small", Stored(715, stream)},
      {"size far beyond what the stream can give", Stored(0xFFFFFFFFu, stream)},
      {"size within reach but false", Stored(200000, stream)},
      {"stream cut in half", Stored(716, stream.substr(0, stream.size() / 2))},
      {"stream with flipped bytes", Stored(716, flipped)},
      {"no size field", {1, 2, 3}},
  };
  for (const auto& c : cases) {
    MemoryBlock out;
    EXPECT_NE(UnpackStoredData(c.stored.data(), c.stored.size(), &out), PackError::kNone) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
}

TEST(PackFormat, RoundTripsThroughTheCompressor) {
  std::string big;
  // The text cycles through "tile grid " and shifts each letter by 0, 1 or 2 every 7919
  // characters. For example, i = 7920 gives 't' plus 1, which is 'u', so the text compresses well
  // without being a single repeat.
  for (int i = 0; i < 300000; ++i) big += static_cast<char>("tile grid "[i % 10] + (i / 7919) % 3);
  // Beyond 64 MB the unpacking room grows in steps until the stream fits.
  std::string zeros(80 << 20, '\0');
  for (const std::string* data : {&big, &zeros}) {
    std::vector<uint8_t> stored;
    ASSERT_TRUE(PackStoredData(reinterpret_cast<const uint8_t*>(data->data()), data->size(), &stored));
    // Both inputs must shrink below half their size before the round trip is checked.
    EXPECT_LT(stored.size(), data->size() / 2);
    MemoryBlock out;
    ASSERT_EQ(UnpackStoredData(stored.data(), stored.size(), &out), PackError::kNone);
    // EXPECT_TRUE on == keeps a failure from printing 80 MB of data.
    EXPECT_TRUE(Text(out) == *data);
  }
}

// Every prefix of a pack is a pack cut short: none may be read outside its
// bytes (the sanitizer build watches), and none but the whole finds the entry.
TEST(PackFormat, EveryTruncationFailsCleanly) {
  const auto pack = MakePack({{"a.txt", "alpha alpha alpha"}, {"b.txt", "beta"}});
  // n runs over every strict prefix, from empty to one byte short of the whole pack.
  for (size_t n = 0; n < pack.size(); ++n) {
    std::vector<uint8_t> cut(pack.begin(), pack.begin() + n);
    MemoryPackBytes bytes(cut.data(), cut.size());
    PackEntry entry;
    MemoryBlock out;
    bool found = FindPackEntry(bytes, "b.txt", &entry) == PackError::kNone &&
                 ReadPackEntry(bytes, entry, &out) == PackError::kNone;
    EXPECT_FALSE(found) << n;
  }
}

TEST(MemoryFiles, NameCarriesSizeAtCharacter6AndHandleAt15) {
  auto block = std::make_shared<MemoryBlock>(300, 7);
  uint32_t handle = RegisterMemoryBlock(block);
  std::string name = MemoryFileName(300, handle);
  char expected[32];
  std::snprintf(expected, sizeof expected, "mem://     12c.%8x", handle);
  EXPECT_EQ(name, expected);
  EXPECT_EQ(std::strtoul(name.c_str() + 6, nullptr, 16), 300u);
  EXPECT_EQ(std::strtoul(name.c_str() + 15, nullptr, 16), handle);
  // Opening gives back the registered shared block itself; once unregistered, the name opens
  // nothing.
  EXPECT_EQ(OpenMemoryFile(name.c_str()), block);
  UnregisterMemoryBlock(handle);
  EXPECT_EQ(OpenMemoryFile(name.c_str()), nullptr);
}

TEST(MemoryFiles, ForgedNamesDoNotOpen) {
  auto block = std::make_shared<MemoryBlock>(16, 1);
  uint32_t handle = RegisterMemoryBlock(block);
  char address[32];
  std::snprintf(address, sizeof address, "mem://%8x.%8x", 16u,
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(block->data())));
  const std::string forged[] = {
      address,                                 // a real address is not a handle
      MemoryFileName(17, handle),              // the right handle with a larger size
      MemoryFileName(15, handle),              // or a smaller one
      MemoryFileName(16, handle + 1000),       // a handle nobody registered
      "mem://      10.",                       // cut short
      "mem://",
      "mem://zz",
  };
  for (const auto& name : forged) EXPECT_EQ(OpenMemoryFile(name.c_str()), nullptr) << name;
  UnregisterMemoryBlock(handle);
}

// UsePack writes the pack into the test folder and sets both the main and the second pack to it.
class PackResolve : public FilesTest {
 protected:
  void UsePack(const std::vector<uint8_t>& pack) {
    WriteBytes("game.pak", pack);
    SetPackPaths(Path("game.pak").c_str(), Path("game.pak").c_str());
  }
};

TEST_F(PackResolve, DiskBeatsPackAndOthersComeFromThePack) {
  UsePack(MakePack({{"level.mil", "from the pack"}, {"tiles.png", "pack tiles"}}));
  Write("level.mil", "from the disk");
  std::string out;
  // A file on disk wins, and the answer is the plain name.
  ASSERT_TRUE(ResolvePath(MainPack(), "level.mil", &out, true));
  EXPECT_EQ(out, "level.mil");

  // A pack lookup uses only the file name, ignores its case and accepts either slash, and it
  // answers with a memory-file name for OpenMemoryFile.
  ASSERT_TRUE(ResolvePath(MainPack(), "data/levels/Tiles.PNG", &out, true));
  EXPECT_EQ(Contents(OpenMemoryFile(out.c_str())), "pack tiles");
  ASSERT_TRUE(ResolvePath(MainPack(), "data\\levels\\TILES.png", &out, true));
  EXPECT_EQ(Contents(OpenMemoryFile(out.c_str())), "pack tiles");

  // A folder of the name on disk does not hide the pack entry.
  std::filesystem::create_directory(Path("tiles.png"));
  ASSERT_TRUE(ResolvePath(MainPack(), "tiles.png", &out, true));
  EXPECT_EQ(Contents(OpenMemoryFile(out.c_str())), "pack tiles");
}

TEST_F(PackResolve, BackslashesBecomeSlashesForTheDisk) {
  std::filesystem::create_directories(Path("images"));
  Write("images/stone.png", "stone");
  std::string out;
  ASSERT_TRUE(ResolvePath(MainPack(), "images\\stone.png", &out, true));
  // Without a pack entry, the disk name comes back with backslashes turned to slashes.
  EXPECT_EQ(out, "images/stone.png");
}

TEST_F(PackResolve, NextResolutionReleasesTheBlockButNotItsHolders) {
  UsePack(MakePack({{"a.txt", "first"}, {"b.txt", "second"}}));
  std::string first, second;
  ASSERT_TRUE(ResolvePath(MainPack(), "a.txt", &first, true));
  SharedBlock held = OpenMemoryFile(first.c_str());
  ASSERT_TRUE(ResolvePath(MainPack(), "b.txt", &second, true));
  // Resolving b.txt drops the pack's block for a.txt, so its name opens nothing, yet the shared
  // pointer taken before still holds the data.
  EXPECT_EQ(OpenMemoryFile(first.c_str()), nullptr);
  EXPECT_EQ(Contents(held), "first");
  EXPECT_EQ(Contents(OpenMemoryFile(second.c_str())), "second");

  // The second pack keeps its own block.
  std::string other;
  ASSERT_TRUE(ResolvePath(SecondPack(), "a.txt", &other, true));
  EXPECT_EQ(Contents(OpenMemoryFile(second.c_str())), "second");

  // A memory-file name resolves to itself while its block lives.
  std::string again;
  ASSERT_TRUE(ResolvePath(MainPack(), second.c_str(), &again, true));
  EXPECT_EQ(again, second);
  EXPECT_EQ(Contents(OpenMemoryFile(second.c_str())), "second");
  // The block of a.txt is gone, so its old name no longer resolves and the answer is cleared.
  EXPECT_FALSE(ResolvePath(MainPack(), first.c_str(), &again, true));
  EXPECT_EQ(again, "");
}

TEST_F(PackResolve, ExtractsToATemporaryFileDeletedAtTheNextCall) {
  // A pack written by hand with offsets from the start: 4 bytes of program,
  // the entry's data, the directory and the footer.
  const std::string stream = ReadFile(kData + "PngSuite.README.lzo1x_999");
  std::vector<uint8_t> pack = {'E', 'X', 'E', '!'};
  auto stored = Stored(716, stream);
  pack.insert(pack.end(), stored.begin(), stored.end());
  // The directory starts right after the stored data: one length byte, here 10 for README.txt,
  // then the name, then offset 4 and the stored size, both four bytes little-endian.
  const uint32_t directory_at = static_cast<uint32_t>(pack.size());
  pack.push_back(10);
  for (char c : std::string("README.txt")) pack.push_back(static_cast<uint8_t>(c));
  pack.resize(pack.size() + 8);
  PutU32(&pack, pack.size() - 8, 4);
  PutU32(&pack, pack.size() - 4, static_cast<uint32_t>(stored.size()));
  // A zero ends the directory, "sbX" follows, and the last four bytes, filled in next, point back
  // to the directory.
  pack.insert(pack.end(), {0, 's', 'b', 'X', 0, 0, 0, 0});
  PutU32(&pack, pack.size() - 4, directory_at);
  UsePack(pack);

  std::string out;
  // With false, the entry goes to a file in the temporary folder instead of memory.
  ASSERT_TRUE(ResolvePath(SecondPack(), "docs/readme.TXT", &out, false));
  // Letters: offset 4 -> 'E'; stored size 484, low byte 228 -> 228 % 26 = 20 -> 'U'.
  EXPECT_EQ(out, platform::TempFolder() + "sbxEUREADME.txt");
  EXPECT_EQ(ReadFile(out), ReadFile(kData + "PngSuite.README"));
  EXPECT_EQ(SecondPack().temporary_file, out);

  std::string none;
  // The next call deletes the previous file even when it finds nothing.
  EXPECT_FALSE(ResolvePath(SecondPack(), "missing.txt", &none, false));
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_EQ(SecondPack().temporary_file, "");
}

// A directory longer than the file reader's 64 KB window, and entries larger
// than it, read from a real file.
TEST_F(PackResolve, LongDirectoriesAndLargeEntries) {
  std::vector<std::pair<std::string, std::string>> files;
  // Each directory entry takes 1 length byte, 13 name bytes and 8 bytes of offset and size, 22 in
  // all, so 4000 entries make 88000 bytes, more than the 65536 of the window.
  for (int i = 0; i < 4000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "entry%05d.txt", i);
    files.emplace_back(name, "content of " + std::string(name));
  }
  std::string large;
  for (int i = 0; large.size() < 300000; ++i) large += std::to_string(i * 7919 % 100003) + ",";
  files.emplace_back("large.bin", large);
  UsePack(MakePack(files));
  // The upper-case name still finds its entry; the expected content is built from the lower-case
  // stored name.
  for (const char* name : {"entry00000.txt", "entry02222.txt", "ENTRY03999.TXT", "large.bin"}) {
    std::string out;
    ASSERT_TRUE(ResolvePath(MainPack(), name, &out, true)) << name;
    std::string stored_name = name;
    for (char& c : stored_name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string expected = stored_name == "large.bin" ? large : "content of " + stored_name;
    EXPECT_TRUE(Contents(OpenMemoryFile(out.c_str())) == expected) << name;
  }
}

TEST_F(PackResolve, PackWithoutFooterOrEntryLeavesThePackEnabled) {
  // The test program itself carries no pack: the lookup fails and clears out, yet the pack stays
  // enabled.
  SetPackPaths(platform::ExecutablePath().c_str(), "");
  std::string out = "x";
  EXPECT_FALSE(ResolvePath(MainPack(), "nowhere.png", &out, true));
  EXPECT_EQ(out, "");
  EXPECT_EQ(MainPack().enabled, 1);

  UsePack(MakePack({{"a.txt", "a"}}));
  EXPECT_FALSE(ResolvePath(MainPack(), "b.txt", &out, true));
  EXPECT_EQ(out, "");
  EXPECT_EQ(MainPack().enabled, 1);
  EXPECT_FALSE(ResolvePath(MainPack(), "", &out, true));
}

TEST_F(PackResolve, UnopenableOrEmptyPackPathDisablesUntilSetPackPaths) {
  // An unopenable main path and an empty second path both leave their pack disabled, and lookups
  // in either fail.
  SetPackPaths(Path("absent.pak").c_str(), "");
  std::string out;
  EXPECT_FALSE(ResolvePath(MainPack(), "a.txt", &out, true));
  EXPECT_EQ(MainPack().enabled, 0);
  EXPECT_FALSE(ResolvePath(SecondPack(), "a.txt", &out, true));
  EXPECT_EQ(SecondPack().enabled, 0);
  EXPECT_EQ(out, "a.txt");  // a disabled pack leaves the name as it was asked for

  // A new SetPackPaths enables the pack again.
  UsePack(MakePack({{"a.txt", "back"}}));
  EXPECT_EQ(MainPack().enabled, 1);
  ASSERT_TRUE(ResolvePath(MainPack(), "a.txt", &out, true));
  EXPECT_EQ(Contents(OpenMemoryFile(out.c_str())), "back");
}

TEST_F(PackResolve, PackPathMayBeAMemoryFile) {
  auto pack = std::make_shared<MemoryBlock>(MakePack({{"inner.txt", "inside"}}));
  uint32_t handle = RegisterMemoryBlock(pack);
  const std::string name = MemoryFileName(static_cast<uint32_t>(pack->size()), handle);
  SetPackPaths(name.c_str(), "");
  std::string out;
  ASSERT_TRUE(ResolvePath(MainPack(), "inner.txt", &out, true));
  EXPECT_EQ(Contents(OpenMemoryFile(out.c_str())), "inside");
  // Once its block is unregistered, the pack cannot be read, so the lookup fails and disables it.
  UnregisterMemoryBlock(handle);
  EXPECT_FALSE(ResolvePath(MainPack(), "inner.txt", &out, true));
  EXPECT_EQ(MainPack().enabled, 0);
}

// A pack from MakePack({"a.txt", ...}) is laid out as: stored data (S bytes),
// entry at S (length, name at S+1, offset at S+6, size at S+10), terminator at
// S+14, "sbX" at S+15, directory offset at S+18.
TEST_F(PackResolve, CorruptPacksFailCleanly) {
  const std::string content(5000, 'q');
  const auto good = MakePack({{"a.txt", content}});
  // The tail after the stored data is 22 bytes: a 14-byte entry (1 + 5 + 4 + 4), the terminator,
  // "sbX" and the 4-byte directory offset. So s is where the entry starts.
  const size_t s = good.size() - 22;
  using Edit = void (*)(std::vector<uint8_t>*, size_t);
  const struct {
    const char* what;
    Edit edit;
  } cases[] = {
      {"wrong magic", [](std::vector<uint8_t>* p, size_t at) { (*p)[at + 17] = 'x'; }},
      {"directory after the end", [](std::vector<uint8_t>* p, size_t at) { PutU32(p, at + 18, 0x7FFFFFF0); }},
      {"directory before the start", [](std::vector<uint8_t>* p, size_t at) { PutU32(p, at + 18, 0x80000000u); }},
      {"directory runs past the end", [](std::vector<uint8_t>* p, size_t at) { (*p)[at] = 255; }},
      {"directory without terminator",
       [](std::vector<uint8_t>* p, size_t at) { PutU32(p, at + 18, static_cast<uint32_t>(-7)); }},
      {"data after the end", [](std::vector<uint8_t>* p, size_t at) { PutU32(p, at + 6, 0x7FFFFFFF); }},
      {"data before the start", [](std::vector<uint8_t>* p, size_t at) { PutU32(p, at + 6, 0x80000001u); }},
      {"stored size beyond the file", [](std::vector<uint8_t>* p, size_t at) { PutU32(p, at + 10, 0xFFFFFFF0u); }},
      {"stored size too small for its size field", [](std::vector<uint8_t>* p, size_t at) { PutU32(p, at + 10, 2); }},
      {"stream cut short", [](std::vector<uint8_t>* p, size_t at) { PutU32(p, at + 10, static_cast<uint32_t>(at / 2)); }},
      {"unpacked size lies", [](std::vector<uint8_t>* p, size_t) { PutU32(p, 0, 4999); }},
      {"unpacked size huge", [](std::vector<uint8_t>* p, size_t) { PutU32(p, 0, 0xFFFFFFFFu); }},
      {"corrupt stream", [](std::vector<uint8_t>* p, size_t) { for (int i = 4; i < 12; ++i) (*p)[i] ^= 0xFF; }},
  };
  // Each edit goes into a copy of the good pack. Both targets, memory and temporary file, must
  // fail, clear out and keep the pack enabled, so a damaged entry does not turn the pack off.
  for (const auto& c : cases) {
    auto pack = good;
    c.edit(&pack, s);
    UsePack(pack);
    for (bool to_memory : {true, false}) {
      std::string out = "x";
      EXPECT_FALSE(ResolvePath(MainPack(), "a.txt", &out, to_memory)) << c.what;
      EXPECT_EQ(out, "") << c.what;
      EXPECT_EQ(MainPack().enabled, 1) << c.what;
    }
  }
  // The untouched pack still resolves, so each failure above came from its edit.
  UsePack(good);
  std::string out;
  ASSERT_TRUE(ResolvePath(MainPack(), "a.txt", &out, true));
  EXPECT_EQ(Contents(OpenMemoryFile(out.c_str())), content);
}

}  // namespace
}  // namespace qbx::test
