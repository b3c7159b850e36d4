// File subsystem speed: ReadLine over a 50 MB text file against
// std::getline on the same file, and resolving a 20 MB pack entry into
// memory against liblzo2's own decompression of the same stream. The
// figures that matter are the ratios of each pair.
#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/str_value.h"
#include "files/file_channels.h"
#include "files/memory_file.h"
#include "files/pack.h"
#include "files/pack_format.h"

namespace {

// Level-file-like text: words and numbers in lines of 5 to 120 bytes.
std::string MakeText(size_t size) {
  // The words run from 1 to 8 bytes, so each word with its trailing space adds 2 to 9 bytes to a
  // line.
  static const char* const kWords[] = {"stone", "plate", "dirt", "sod", "catwalk", "pipe",
                                       "terminal", "crate", "0", "17", "255", "-3"};
  std::string text;
  text.reserve(size + 200);
  uint32_t seed = 12345;
  // The fixed seed makes every call produce the same text, so each run and each reader sees
  // identical bytes.
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  while (text.size() < size) {
    // The target length is 5 to 120, since the shifted value modulo 116 gives 0 to 115. Words are
    // added until the line reaches the target, so a line can pass it by up to 8 bytes. For
    // example, a target of 5 ends after "stone " at 6 bytes, and then CRLF follows.
    size_t line_length = 5 + (next() >> 8) % 116;
    size_t start = text.size();
    while (text.size() - start < line_length) {
      text += kWords[(next() >> 8) % 12];
      text += ' ';
    }
    text += "\r\n";
  }
  return text;
}

struct Files {
  std::string folder;
  std::string text_path;
  std::string pack_path;
  std::vector<uint8_t> stored;  // the 20 MB entry as the pack stores it
  size_t unpacked_size = 0;

  Files() {
    // mkdtemp replaces the XXXXXX in place and creates the folder, so the pattern must be a
    // writable array.
    char pattern[] = "/tmp/qbx-bench-files.XXXXXX";
    folder = mkdtemp(pattern);
    text_path = folder + "/lines.txt";
    pack_path = folder + "/data.pak";
    // 50u << 20 is 52,428,800, and the text stops at the first line end at or past that size.
    std::ofstream(text_path, std::ios::binary) << MakeText(50u << 20);

    const std::string entry = MakeText(20u << 20);
    unpacked_size = entry.size();
    // This is the entry in its stored form; the lzo benchmark reads these same bytes directly.
    qbx::PackStoredData(reinterpret_cast<const uint8_t*>(entry.data()), entry.size(), &stored);
    std::vector<uint8_t> pack;
    qbx::BuildPack({{"level.mil", stored}}, &pack);
    std::ofstream(pack_path, std::ios::binary)
        .write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
  }
  ~Files() {
    std::remove(text_path.c_str());
    std::remove(pack_path.c_str());
    rmdir(folder.c_str());
  }
};

// The function-local static builds both files on the first benchmark's first call, before its
// timed loop. Its destructor deletes them and the folder at exit.
Files& Data() {
  static Files files;
  return files;
}

void BM_ReadLine50MB(benchmark::State& state) {
  const Files& files = Data();
  qbx::StrValue line;
  for (auto _ : state) {
    // File 0 is opened and closed around each pass, so every iteration includes the open and a
    // read from the start.
    qbx::OpenFile(0, files.text_path.c_str(), 1);
    int64_t lines = 0;
    while (!qbx::EndOfFile(0)) {
      qbx::ReadLine(0, line);
      ++lines;
    }
    qbx::CloseFile(0);
    benchmark::DoNotOptimize(lines);
  }
  // This counts the nominal 52,428,800 bytes per pass, slightly under the file's real size.
  state.SetBytesProcessed(state.iterations() * (50 << 20));
}
BENCHMARK(BM_ReadLine50MB)->Unit(benchmark::kMillisecond);

void BM_Getline50MB(benchmark::State& state) {
  const Files& files = Data();
  std::string line;
  for (auto _ : state) {
    std::ifstream in(files.text_path, std::ios::binary);
    int64_t lines = 0;
    while (std::getline(in, line)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * (50 << 20));
}
BENCHMARK(BM_Getline50MB)->Unit(benchmark::kMillisecond);

void BM_ResolvePackEntry20MB(benchmark::State& state) {
  const Files& files = Data();
  qbx::SetPackPaths(files.pack_path.c_str(), "");
  std::string out;
  for (auto _ : state) {
    if (!qbx::ResolvePath(qbx::MainPack(), "level.mil", &out, true)) state.SkipWithError("no entry");
    benchmark::DoNotOptimize(out.data());
  }
  // This runs once, after the timed loop.
  qbx::ReleasePacks();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(files.unpacked_size));
}
BENCHMARK(BM_ResolvePackEntry20MB)->Unit(benchmark::kMillisecond);

void BM_LzoDecompress20MB(benchmark::State& state) {
  const Files& files = Data();
  lzo_init();
  // The output buffer is sized once, outside the loop, so each pass times the decompression alone.
  std::vector<uint8_t> out(files.unpacked_size);
  for (auto _ : state) {
    // lzo1x_decompress_safe reads out_size as the capacity and overwrites it with the length
    // written, so it is reset every pass.
    lzo_uint out_size = out.size();
    // The stored form's first four bytes are passed over, and the remaining bytes go to the
    // library as compressed input.
    int result = lzo1x_decompress_safe(files.stored.data() + 4, files.stored.size() - 4, out.data(),
                                       &out_size, nullptr);
    if (result != LZO_E_OK) state.SkipWithError("lzo failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(files.unpacked_size));
}
BENCHMARK(BM_LzoDecompress20MB)->Unit(benchmark::kMillisecond);

}  // namespace
