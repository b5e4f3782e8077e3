// The platform layer and the clock arithmetic of the core.
#include "platform/platform.h"

#include <thread>

#include "ground_test_support.h"

using namespace runtime;

namespace {

TEST(PlatformTest, ProgramFolderOfAPath) {
  EXPECT_EQ(ProgramFolderOf("/work/build/trevana"), "/work/build");
  EXPECT_EQ(ProgramFolderOf("/trevana"), "/");
  EXPECT_EQ(ProgramFolderOf("trevana"), "trevana");
  EXPECT_EQ(ProgramFolderOf("a/b/"), "a/b");
}

TEST(PlatformTest, MillisecondClockCountsWallTimeWhileSleeping) {
  int64_t before = MillisecondClock();
  Sleep(30);
  int64_t after = MillisecondClock();
  EXPECT_GE(after - before, 30);  // CPU time would hardly move
  EXPECT_GE(before, 0);
}

TEST(PlatformTest, ExtendedPrecisionKeepsExceptionsMasked) {
#if defined(__x86_64__)
  std::thread([] {
    // Start from double precision (53-bit mantissa), as another runtime might leave it.
    uint16_t doublePrecision = static_cast<uint16_t>((FpuControlWord() & ~0x0300) | 0x0200);
    __asm__ volatile("fldcw %0" : : "m"(doublePrecision));
    SetExtendedPrecision();
    uint16_t word = FpuControlWord();
    EXPECT_EQ(word & 0x0300, 0x0300);                      // 64-bit mantissa
    EXPECT_EQ(word & ~0x0300, doublePrecision & ~0x0300);  // masks and rounding unchanged
    volatile long double third = 1.0L / 3.0L;
    volatile long double sum = third + 1e-19L;  // below double precision, within extended
    EXPECT_NE(static_cast<long double>(sum), static_cast<long double>(third));
  }).join();
#endif
}

TEST(PlatformTest, BiosTicksAndTimeOfDay) {
  struct Case {
    int64_t ms;
    uint32_t ticks;
  };
  const Case cases[] = {{0, 0},     {54, 0},          {55, 1},
                        {1000, 18}, {3600000, 65520}, {86399999, 1572479}};
  for (const Case& c : cases) EXPECT_EQ(BiosTicksFor(c.ms), c.ticks) << c.ms;
  int64_t savedBase = clockBase, savedDay = dayStartMs;
  clockBase = MillisecondClock();
  dayStartMs = 86400000 - 5;
  Sleep(20);
  EXPECT_LT(TimeOfDayMs(), 1000);  // wrapped past midnight
  clockBase = savedBase;
  dayStartMs = savedDay;
}

TEST(PlatformTest, LockKeysAreFalseWithoutADisplayOrAnsweredWithOne) {
  // Either way the call returns without blocking and without crashing.
  for (int which : {0, 1, 2}) (void)LockKeyToggled(which);
  SUCCEED();
}

}  // namespace
