// The platform layer and the clock arithmetic of the core.
#include "platform/platform.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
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

// Runs body in a child process and returns its exit code: the platform opens its display
// connection once per process and keeps it, so each case needs a process of its own.
int InChild(int (*body)(const char* display), const char* display) {
  const pid_t child = fork();
  if (child == 0) _exit(body(display));
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST(PlatformTest, LockKeysAreOffWithoutADisplay) {
  auto body = [](const char*) {
    unsetenv("DISPLAY");
    return LockKeyToggled(0) || LockKeyToggled(1) || LockKeyToggled(2) ? 1 : 0;
  };
  EXPECT_EQ(InChild(body, nullptr), 0);
}

TEST(PlatformTest, CapsLockFollowsTheServersIndicator) {
  if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "Xvfb and xdotool are needed for a display of our own";
  }
  // A private X server on a display number no one else uses.
  const std::string name = ":" + std::to_string(90 + static_cast<int>(getpid() % 400));
  const std::string socket = "/tmp/.X11-unix/X" + name.substr(1);
  const pid_t server = fork();
  ASSERT_GE(server, 0);
  if (server == 0) {
    execlp("Xvfb", "Xvfb", name.c_str(), "-nolisten", "tcp", "-screen", "0", "320x200x24",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 300 && access(socket.c_str(), F_OK) != 0; ++i) Sleep(10);
  auto body = [](const char* display) {
    setenv("DISPLAY", display, 1);
    int code = 0;
    if (LockKeyToggled(1)) code |= 1;  // a new server starts with Caps Lock off
    if (std::system("xdotool key Caps_Lock") != 0) code |= 2;
    if (!LockKeyToggled(1)) code |= 4;  // on after one press
    if (LockKeyToggled(0)) code |= 8;   // Num Lock untouched
    if (std::system("xdotool key Caps_Lock") != 0) code |= 2;
    if (LockKeyToggled(1)) code |= 16;  // off again
    return code;
  };
  EXPECT_EQ(InChild(body, name.c_str()), 0);
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
}

}  // namespace
