// An exhausted heap in the middle of StrValue operations: the operation
// throws std::bad_alloc, the values it worked on stay whole and unchanged,
// and nothing leaks (the sanitizer build checks that at exit).
//
// The heap is exhausted for real: a child process caps its address space a
// little above what it already uses, then asks for more than the cap allows.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>

#include "core/str_value.h"

// Let the sanitizer's allocator report a refused request the way the C
// library does (a null pointer) instead of ending the process.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace qbx {
namespace {

constexpr size_t kBig = size_t{64} << 20;       // built before the cap
constexpr size_t kHeadroom = size_t{32} << 20;  // what the capped heap can still give

void CapAddressSpace() {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + kHeadroom;
  setrlimit(RLIMIT_AS, &limit);
}

int g_faults = 0;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fault: %s\n", what);
  ++g_faults;
}

// Runs change, which must fail for want of memory.
template <typename Change>
void ExpectRefused(const char* what, Change change) {
  try {
    change();
    Check(false, what);
  } catch (const std::bad_alloc&) {
  }
}

void ExhaustAndCheck() {
  {
    StrValue big;
    std::memset(big.WritableBuffer(kBig), 'b', kBig);
    big.SyncLength();
    const char* big_buffer = big.Text();
    const uint32_t big_capacity = big.Capacity();
    StrValue small("original");
    const char* small_buffer = small.Text();
    CapAddressSpace();

    ExpectRefused("self-append", [&] { big.Append(big); });
    ExpectRefused("copy", [&] { StrValue copy(big); });
    ExpectRefused("assignment", [&] { small = big; });
    ExpectRefused("plain-text assignment", [&] { small = big.Text(); });
    ExpectRefused("concatenation", [&] { StrValue joined = big + "x"; });
    ExpectRefused("number concatenation", [&] { StrValue joined = 1 + big; });
    ExpectRefused("substring", [&] { StrValue part = big.Substring(1, static_cast<int32_t>(kBig) - 2); });
    ExpectRefused("reserve", [&] { small.Reserve(kBig, true); });
    ExpectRefused("writable buffer", [&] { small.WritableBuffer(kBig); });

    Check(big.Text() == big_buffer && big.Length() == kBig && big.Capacity() == big_capacity,
          "the large value changed");
    Check(big.Text()[kBig] == '\0' && big.Text()[kBig - 1] == 'b', "the large value's bytes changed");
    Check(small.Text() == small_buffer && small == "original" && small.Capacity() == 16,
          "the small value changed");
    // Small work still goes on.
    small.Append(" and more");
    Check(small == "original and more", "a small append after the failures");
  }
  std::exit(g_faults == 0 ? 0 : 1);
}

TEST(ExhaustedHeap, FailedGrowthLeavesValuesWholeAndLeaksNothing) {
  EXPECT_EXIT(ExhaustAndCheck(), testing::ExitedWithCode(0), "");
}

// A capacity beyond the 32-bit field is refused before any allocation.
TEST(ExhaustedHeap, CapacityBeyondThirtyTwoBitsIsRefused) {
  StrValue v("original");
  EXPECT_THROW(v.Reserve(0xFFFFFFF0u, true), std::bad_alloc);
  EXPECT_THROW(v.Reserve(size_t{1} << 40, true), std::bad_alloc);
  EXPECT_STREQ(v.Text(), "original");
  EXPECT_EQ(v.Capacity(), 16u);
}

}  // namespace
}  // namespace qbx
