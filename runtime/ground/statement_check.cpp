// The statement check, the dispatch of event traps and the program thread's park.
#include "ground/ground_internal.h"
#include "platform/platform.h"

namespace runtime {

KeyTrap keyTraps[kKeyTrapCount];

namespace {

// A trap's handler does not run again while it is running (its statements run their own
// checks); program thread only.
bool keyTrapRunning[kKeyTrapCount] = {};

}  // namespace

void (*programParkHook)() = nullptr;

void ParkProgramThread() {
  // Once only: a hook that itself ends up here must not run again.
  static bool parked = false;
  if (!parked && programParkHook != nullptr) {
    parked = true;
    programParkHook();
  }
  threadsDone.fetch_or(1u, std::memory_order_release);
  while (exitInProgress.load(std::memory_order_relaxed) == 0) Sleep(16);
  for (;;) Sleep(16);  // the shutdown ends the process under this loop
}

void RequestBreak() {
  if (exitIntercepted.load(std::memory_order_relaxed) != 0) {
    exitRequests.fetch_or(2, std::memory_order_relaxed);
  } else {
    stopRequested.store(1, std::memory_order_relaxed);
  }
  WakeProgram();
}

void StatementCheck(uint32_t line) {
  // Cleared first: a request that arrives during the check is seen after the next statement.
  eventPending.store(0, std::memory_order_relaxed);
  for (;;) {
    if (exitInProgress.load(std::memory_order_relaxed) != 0) ParkProgramThread();
    if (pauseFlag.load(std::memory_order_relaxed) == 0) break;
    Sleep(10);
  }
  if (errorState.pendingError.load(std::memory_order_relaxed) != 0) {
    errorState.errorLine = line;
    ReportError();
    return;
  }
  DispatchEventTraps();
}

void DispatchKeyTraps() {
  for (int n = 1; n < kKeyTrapCount; ++n) {
    KeyTrap& trap = keyTraps[n];
    void (*handler)() = trap.handler.load(std::memory_order_acquire);
    if (handler == nullptr || keyTrapRunning[n]) continue;
    if (trap.state.load(std::memory_order_relaxed) != 1) continue;
    if (trap.pendingCount.load(std::memory_order_relaxed) == 0) continue;
    trap.pendingCount.fetch_sub(1, std::memory_order_relaxed);
    keyTrapRunning[n] = true;
    handler();
    keyTrapRunning[n] = false;
  }
}

void ClearKeyTrapHandlers() {
  // Trap 0 is never used; the keys that trigger the others stay as start-up set them.
  for (int n = 1; n < kKeyTrapCount; ++n) {
    keyTraps[n].handler.store(nullptr, std::memory_order_relaxed);
    keyTraps[n].state.store(0, std::memory_order_relaxed);
    keyTraps[n].pendingCount.store(0, std::memory_order_relaxed);
  }
}

void DispatchEventTraps() {
  // No device-button traps exist in this runtime (no game controllers are listed).
  DispatchKeyTraps();
  DispatchTimerTraps();
}

}  // namespace runtime
