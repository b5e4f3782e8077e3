// Sleeps, the monotonic millisecond clock and the local time of day.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/platform.h"

namespace runtime {

namespace {

// The monotonic clock's reading when the process started; taken by the first call (static
// initialisation calls MillisecondClock below, so that is before main).
int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t ProcessStartNs() {
  static const int64_t start = MonotonicNs();
  return start;
}

// Fixes the start reading during static initialisation.
[[maybe_unused]] const int64_t startTaken = ProcessStartNs();

}  // namespace

void Sleep(uint32_t ms) {
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int64_t MillisecondClock() {
  return (MonotonicNs() - ProcessStartNs()) / 1000000;
}

bool LocalTimeOfDayMs(bool waitForNextSecond, int64_t* ms) {
  time_t now = time(nullptr);
  if (now == static_cast<time_t>(-1)) {
    *ms = 0;
    return false;
  }
  if (waitForNextSecond) {
    // Poll in 1 ms steps: start-up waits at most one second for the boundary.
    time_t first = now;
    while ((now = time(nullptr)) == first) Sleep(1);
  }
  tm local{};
  if (localtime_r(&now, &local) == nullptr) {
    *ms = 0;
    return false;
  }
  *ms = static_cast<int64_t>(local.tm_hour) * 3600000 + local.tm_min * 60000 + local.tm_sec * 1000;
  return true;
}

void WaitOnWord(std::atomic<int32_t>* word, int32_t expected, uint32_t timeoutMs) {
  static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t));
  timespec timeout{static_cast<time_t>(timeoutMs / 1000),
                   static_cast<long>(timeoutMs % 1000) * 1000000};
  // Returns at once when the word no longer holds expected; a timeout or a signal is fine.
  syscall(SYS_futex, reinterpret_cast<int32_t*>(word), FUTEX_WAIT_PRIVATE, expected, &timeout,
          nullptr, 0);
}

void WakeWord(std::atomic<int32_t>* word) {
  syscall(SYS_futex, reinterpret_cast<int32_t*>(word), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr,
          nullptr, 0);
}

}  // namespace runtime
