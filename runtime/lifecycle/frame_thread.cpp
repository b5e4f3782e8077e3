// The frame thread's loop (frames, the BIOS tick count, lock keys) and the shutdown.
#include <atomic>

#include "display/display.h"
#include "display/input.h"
#include "host/host.h"
#include "lifecycle/lifecycle_internal.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "values/values.h"

namespace runtime {

namespace {

constexpr uint32_t kBiosTickAddress = 0x46C;

// Stores the 24-bit tick count, low byte first. The program thread may PEEK these bytes,
// so each is one relaxed atomic store; a reader may see the count mid-update by one tick.
void StoreBiosTicks(uint32_t ticks) {
  for (uint32_t i = 0; i < 3; ++i) {
    std::atomic_ref<uint8_t>(conventionalMemory[kBiosTickAddress + i])
        .store(static_cast<uint8_t>(ticks >> (8 * i)), std::memory_order_relaxed);
  }
}

}  // namespace

void Shutdown() {
  exitInProgress.store(1, std::memory_order_relaxed);
  eventPending.store(1, std::memory_order_relaxed);
  WakeProgram();
  WakeTimerThread();
  while (threadsDone.load(std::memory_order_acquire) != 3) Sleep(16);
  // No printer page exists in this runtime (LPRINT is not provided), so nothing to print.
  CloseAllFiles();
  EndProcess(0);
}

namespace {
constexpr uint32_t kFramePassMs = 16;  // the frame thread's pass
}  // namespace

void RunFrameThread() {
  bool toggle = false;
  for (;;) {
    if (loopPause.load(std::memory_order_acquire) == 1) {
      loopPause.store(2, std::memory_order_release);
      while (loopPause.load(std::memory_order_acquire) == 2) Sleep(1);
    }
    if (exitRequests.load(std::memory_order_relaxed) != 0 &&
        exitIntercepted.load(std::memory_order_relaxed) == 0) {
      Shutdown();
    }
    StoreBiosTicks(BiosTicksFor(TimeOfDayMs()));
    // One pass every 16 ms: a frame every second pass (about 30 a second, well above what the
    // text cursor and blinking need), the lock-key re-check on the others.
    Sleep(kFramePassMs);
    if (stopRequested.load(std::memory_order_relaxed) != 0) {
      loopPause.store(2, std::memory_order_release);
      Shutdown();
    }
    toggle = !toggle;
    if (toggle) {
      if (autoDisplay.load(std::memory_order_relaxed) != 0) BuildFrame();
      frameCounter.fetch_add(1, std::memory_order_relaxed);
    } else {
      RecheckLockKeys();
    }
  }
}

}  // namespace runtime
