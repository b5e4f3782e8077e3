// The shared flags of the runtime, the clock reference and the BIOS tick arithmetic.
#include "ground/ground_internal.h"
#include "platform/platform.h"

namespace runtime {

std::atomic<int32_t> eventPending{0};
std::atomic<uint8_t> stopRequested{0};
std::atomic<uint32_t> exitRequests{0};
std::atomic<int32_t> exitIntercepted{0};
std::atomic<uint8_t> exitInProgress{0};
std::atomic<uint32_t> threadsDone{0};
std::atomic<int32_t> frameThreadStarted{0};
std::atomic<int32_t> loopPause{0};
std::atomic<int32_t> pauseFlag{0};
std::atomic<int32_t> windowAllowed{0};
std::atomic<int32_t> windowCreated{0};
std::atomic<int32_t> programWake{0};

int64_t clockBase = 0;
int64_t dayStartMs = 0;

namespace {
constexpr int64_t kDayMs = 86400000;
}

int64_t TimeOfDayMs() {
  int64_t t = (MillisecondClock() - clockBase + dayStartMs) % kDayMs;
  return t < 0 ? t + kDayMs : t;
}

void WakeProgram() {
  programWake.fetch_add(1, std::memory_order_release);
  WakeWord(&programWake);
}

void WaitForProgramWake(int32_t seen, uint32_t timeoutMs) {
  WaitOnWord(&programWake, seen, timeoutMs);
}

uint32_t BiosTicksFor(int64_t timeOfDayMs) {
  // 18.2 ticks per second, cut toward zero; the BIOS counter holds 24 bits.
  double ticks = static_cast<double>(timeOfDayMs) * 0.0182;
  return static_cast<uint32_t>(static_cast<int64_t>(ticks)) & 0xFFFFFFu;
}

}  // namespace runtime
