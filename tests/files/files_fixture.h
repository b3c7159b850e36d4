// Shared fixture of the file tests: each test runs in a fresh folder that is
// both the working directory and TMPDIR, so disk lookups, temporary
// extractions and written files stay private; and helpers that build packs
// from (name, content) pairs with the real compressor.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "files/pack.h"
#include "files/pack_format.h"

namespace qbx::test {

inline std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::string Text(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

inline std::vector<uint8_t> MakePack(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<PackInput> inputs;
  for (const auto& [name, content] : files) {
    PackInput input{name, {}};
    EXPECT_TRUE(PackStoredData(reinterpret_cast<const uint8_t*>(content.data()), content.size(),
                               &input.stored));
    inputs.push_back(std::move(input));
  }
  std::vector<uint8_t> pack;
  EXPECT_TRUE(BuildPack(inputs, &pack));
  return pack;
}

class FilesTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* old_tmp = std::getenv("TMPDIR");
    had_tmpdir_ = old_tmp != nullptr;
    if (old_tmp) old_tmpdir_ = old_tmp;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd_ = cwd;
    setenv("TMPDIR", dir_.path().c_str(), 1);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    CreatePacks();
  }

  void TearDown() override {
    ReleasePacks();
    if (chdir(old_cwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << old_cwd_;
    if (had_tmpdir_) {
      setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

  std::string Path(const std::string& name) const { return dir_.File(name); }
  void Write(const std::string& name, const std::string& data) const { WriteFile(Path(name), data); }
  std::string Read(const std::string& name) const { return ReadFile(Path(name)); }
  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
    WriteFile(Path(name), Text(bytes));
  }

  TempDir dir_;

 private:
  bool had_tmpdir_ = false;
  std::string old_tmpdir_;
  std::string old_cwd_;
};

}  // namespace qbx::test
