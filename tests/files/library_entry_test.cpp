// Library calls: the module cache ignores letter case but keeps two files
// apart, the two reports, declared functions bound by the start-up pass,
// and the release in load order. Two small libraries built for the tests
// (test_library.cpp) stand for a program's own modules.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "files/library_entry.h"

namespace qbx::test {
namespace {

using Names = std::vector<std::string>;
using IdFunction = int (*)();

const std::string kLibraryA = std::string(QBX_LIB_DIR) + "/libqbx_test_library_a.so";
const std::string kLibraryB = std::string(QBX_LIB_DIR) + "/libqbx_test_library_b.so";

std::string g_reports;

class Libraries : public testing::Test {
 protected:
  void SetUp() override {
    g_reports.clear();
    SetLibraryLogSink([](const char* text) { g_reports += text; });
    setenv("QBX_UNLOAD_LOG", dir_.File("unloaded").c_str(), 1);
  }
  void TearDown() override {
    ReleaseLibraries();
    SetLibraryLogSink(nullptr);
    unsetenv("QBX_UNLOAD_LOG");
  }
  int Id(const std::string& module) {
    auto entry = reinterpret_cast<IdFunction>(LibraryEntry(module.c_str(), "qbx_library_id"));
    return entry ? entry() : 0;
  }
  std::string Unloaded() const { return ReadFile(dir_.File("unloaded")); }
  TempDir dir_;
};

TEST_F(Libraries, TwoSpellingsOfOneModuleLoadItOnce) {
  void* cosine = LibraryEntry("libm.so.6", "cos");
  ASSERT_NE(cosine, nullptr);
  EXPECT_EQ(reinterpret_cast<double (*)(double)>(cosine)(0.0), 1.0);
  EXPECT_EQ(LibraryEntry("LIBM.SO.6", "cos"), cosine);
  EXPECT_EQ(LibraryEntry("libm.so.6", "sin"), dlsym(RTLD_DEFAULT, "sin"));
  EXPECT_EQ(LoadedLibraries(), Names{"libm.so.6"});
  EXPECT_EQ(g_reports, "");
}

TEST_F(Libraries, MissingModulesAndEntriesAreReported) {
  EXPECT_EQ(LibraryEntry("no-such-module.so", "f"), nullptr);
  EXPECT_EQ(LibraryEntry("libm.so.6", "no_such_entry"), nullptr);
  EXPECT_EQ(LibraryEntry("", "f"), nullptr);
  EXPECT_EQ(LibraryEntry(nullptr, nullptr), nullptr);
  EXPECT_EQ(g_reports,
            "DECLARE module not found: no-such-module.so\n\n"
            "DECLARE entry not found: no_such_entry\n\n"
            "DECLARE module not found: \n\n"
            "DECLARE module not found: \n\n");
  EXPECT_EQ(LoadedLibraries(), Names{"libm.so.6"});
}

// Where names differ only in case, files on this file system can be two;
// then they are two modules. A spelling that names no file finds the module
// of the first spelling, as on a case-blind file system.
TEST_F(Libraries, NamesDifferingInCaseCanBeTwoFiles) {
  std::filesystem::copy_file(kLibraryA, dir_.File("Twin.so"));
  std::filesystem::copy_file(kLibraryB, dir_.File("twin.so"));
  std::filesystem::create_symlink("twin.so", dir_.File("TWIN.so"));
  EXPECT_EQ(Id(dir_.File("Twin.so")), 1);
  EXPECT_EQ(Id(dir_.File("twin.so")), 2);
  EXPECT_EQ(Id(dir_.File("TWIN.so")), 2);  // a link to a loaded file
  EXPECT_EQ(Id(dir_.File("tWiN.so")), 1);  // no such file
  EXPECT_EQ(LoadedLibraries(), (Names{dir_.File("Twin.so"), dir_.File("twin.so")}));
  EXPECT_EQ(g_reports, "");
}

TEST_F(Libraries, ModulesBesideTheProgramComeFirst) {
  // A bare name is looked for in the test program's folder.
  const std::string beside = std::string(QBX_BIN_DIR) + "/qbx-beside-test.so";
  std::filesystem::copy_file(kLibraryB, beside, std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(Id("qbx-beside-test.so"), 2);
  std::filesystem::remove(beside);
}

TEST_F(Libraries, ReleasedInLoadOrderWithTheirAddressesCleared) {
  void* a_id = nullptr;
  void* b_id = nullptr;
  void* missing = &a_id;
  const std::string a = kLibraryA, b = kLibraryB;
  const ForeignFunction table[] = {{b.c_str(), "qbx_library_id", &b_id},
                                   {a.c_str(), "qbx_library_id", &a_id},
                                   {a.c_str(), "qbx_missing", &missing},
                                   {nullptr, nullptr, nullptr}};
  DeclareForeignFunctions(table);
  EXPECT_EQ(b_id, nullptr);  // bound by the start-up pass, not before
  BindForeignFunctions();
  ASSERT_NE(a_id, nullptr);
  ASSERT_NE(b_id, nullptr);
  EXPECT_EQ(reinterpret_cast<IdFunction>(a_id)(), 1);
  EXPECT_EQ(reinterpret_cast<IdFunction>(b_id)(), 2);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(g_reports, "DECLARE entry not found: qbx_missing\n\n");

  // A table declared after the pass is bound at once.
  void* late = nullptr;
  const ForeignFunction later[] = {{"libm.so.6", "floor", &late}, {nullptr, nullptr, nullptr}};
  DeclareForeignFunctions(later);
  EXPECT_EQ(late, dlsym(RTLD_DEFAULT, "floor"));

  EXPECT_EQ(LoadedLibraries(), (Names{b, a, "libm.so.6"}));
  EXPECT_EQ(Unloaded(), "");
  ReleaseLibraries();
  EXPECT_EQ(Unloaded(), "2 1 ");
  EXPECT_EQ(a_id, nullptr);
  EXPECT_EQ(b_id, nullptr);
  EXPECT_EQ(late, nullptr);
  EXPECT_EQ(LoadedLibraries(), Names{});
  EXPECT_EQ(dlopen(a.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

}  // namespace
}  // namespace qbx::test
