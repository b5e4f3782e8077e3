// ON TIMER: the timer table, its statements, the timer thread and the growth handshake.
#include <cmath>
#include <new>

#include "ground/ground_internal.h"
#include "platform/platform.h"

namespace runtime {

std::atomic<int32_t> timerPause{0};
std::atomic<int32_t> timerThreadRunning{0};

namespace {

// Bumped (release) by whoever changes what the idle timer thread waits for: the timer
// statements, the dispatch of an event, the growth handshake and the shutdown. The timer
// thread sleeps on it until the next event is due; a stale read only costs one more pass.
std::atomic<int32_t> timerWake{0};
// The longest sleep of the timer thread: only a safety net, since every change wakes it.
constexpr uint32_t kIdleTimerWaitMs = 1000;

// One ON TIMER timer. The program thread writes the settings; the timer thread writes
// lastFiring and sets pending; the statement check clears pending. Every field another
// thread reads is one atomic word (relaxed: a stale read fires one pass early or late).
struct TimerRecord {
  std::atomic<uint8_t> allocated{0};         // in use (timer 0 always)
  std::atomic<void (*)()> handler{nullptr};  // ON TIMER handler; null when none
  std::atomic<uint8_t> state{0};             // 0 off, 1 on, 2 stopped
  std::atomic<uint8_t> pending{0};           // an event waits for the statement check
  std::atomic<double> interval{0};           // seconds between events
  std::atomic<double> lastFiring{0};         // seconds; 0 until the first interval starts
  bool running = false;                      // handler running (program thread only)
};

// The table moves only while the timer thread stands still (timerPause handshake): the
// program thread stores the new pointer and count, then releases timerPause; the timer
// thread reads both after loading timerPause == 0 with acquire.
struct TimerTable {
  std::atomic<TimerRecord*> records{nullptr};  // count records
  std::atomic<int32_t> count{0};               // records in the table (1 after start-up)
};
TimerTable timers;

// Waits until the timer thread has acknowledged a pause request, or has finished.
void PauseTimerThread() {
  if (timerThreadRunning.load(std::memory_order_acquire) == 0) return;
  timerPause.store(1, std::memory_order_release);
  WakeTimerThread();
  while (timerPause.load(std::memory_order_acquire) != 2 &&
         (threadsDone.load(std::memory_order_acquire) & 2u) == 0) {
    Sleep(0);  // the timer thread answers within one pass (at most about 1 ms)
  }
}

void ResumeTimerThread() {
  timerPause.store(0, std::memory_order_release);
}

// Grows the table by one record (under the handshake); critical error 257 when no memory.
void GrowTimerTable() {
  int32_t count = timers.count.load(std::memory_order_relaxed);
  TimerRecord* grown = new (std::nothrow) TimerRecord[count + 1];
  if (grown == nullptr) {
    RaiseError(kTimerTableExhausted);  // critical: ends the process
    return;
  }
  PauseTimerThread();
  TimerRecord* old = timers.records.load(std::memory_order_relaxed);
  for (int32_t i = 0; i < count; ++i) {
    grown[i].allocated.store(old[i].allocated.load(std::memory_order_relaxed));
    grown[i].handler.store(old[i].handler.load(std::memory_order_relaxed));
    grown[i].state.store(old[i].state.load(std::memory_order_relaxed));
    grown[i].pending.store(old[i].pending.load(std::memory_order_relaxed));
    grown[i].interval.store(old[i].interval.load(std::memory_order_relaxed));
    grown[i].lastFiring.store(old[i].lastFiring.load(std::memory_order_relaxed));
    grown[i].running = old[i].running;
  }
  timers.records.store(grown, std::memory_order_relaxed);
  timers.count.store(count + 1, std::memory_order_relaxed);
  ResumeTimerThread();
  delete[] old;
}

// The record of a timer number, or null (error 5) when it is not allocated.
TimerRecord* FindTimer(int32_t timer) {
  int32_t count = timers.count.load(std::memory_order_relaxed);
  TimerRecord* records = timers.records.load(std::memory_order_relaxed);
  if (timer < 0 || timer >= count || records[timer].allocated.load() == 0) {
    RaiseError(kIllegalFunctionCall);
    return nullptr;
  }
  return &records[timer];
}

}  // namespace

void WakeTimerThread() {
  timerWake.fetch_add(1, std::memory_order_release);
  WakeWord(&timerWake);
}

void TimerTableStartup() {
  if (timers.records.load() == nullptr) GrowTimerTable();
  TimerRecord& zero = timers.records.load()[0];
  zero.allocated.store(1);
  zero.handler.store(nullptr);
  zero.state.store(0);
  zero.pending.store(0);
  zero.interval.store(0);
  zero.lastFiring.store(0);
}

int32_t TimerNew() {
  if (ErrorPending()) return 0;
  int32_t count = timers.count.load(std::memory_order_relaxed);
  TimerRecord* records = timers.records.load(std::memory_order_relaxed);
  int32_t timer = 1;
  while (timer < count && records[timer].allocated.load() != 0) ++timer;
  if (timer == count) GrowTimerTable();
  TimerRecord& record = timers.records.load(std::memory_order_relaxed)[timer];
  record.handler.store(nullptr);
  record.state.store(0);
  record.pending.store(0);
  record.interval.store(0);
  record.lastFiring.store(0);
  record.running = false;
  record.allocated.store(1, std::memory_order_release);
  return timer;
}

void TimerFree(int32_t timer) {
  if (ErrorPending()) return;
  if (timer == 0) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  TimerRecord* record = FindTimer(timer);
  if (record == nullptr) return;
  record->state.store(0);
  record->allocated.store(0);
  record->handler.store(nullptr);
  record->pending.store(0);
}

void OnTimerStatement(int32_t timer, double seconds, void (*handler)()) {
  if (ErrorPending()) return;
  if (!(seconds > 0) || !std::isfinite(seconds)) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  TimerRecord* record = FindTimer(timer);
  if (record == nullptr) return;
  record->interval.store(seconds);
  record->lastFiring.store(0);
  record->handler.store(handler, std::memory_order_release);
  WakeTimerThread();
}

void TimerOn(int32_t timer) {
  if (ErrorPending()) return;
  TimerRecord* record = FindTimer(timer);
  if (record == nullptr) return;
  // From off the interval starts anew; from stop a remembered event runs now.
  if (record->state.load() == 0) record->lastFiring.store(0);
  record->state.store(1);
  if (record->pending.load() != 0) eventPending.store(1, std::memory_order_relaxed);
  WakeTimerThread();
}

void TimerOff(int32_t timer) {
  if (ErrorPending()) return;
  TimerRecord* record = FindTimer(timer);
  if (record == nullptr) return;
  record->state.store(0);
  record->pending.store(0);
}

void TimerStop(int32_t timer) {
  if (ErrorPending()) return;
  TimerRecord* record = FindTimer(timer);
  if (record == nullptr) return;
  record->state.store(2);
}

TimerPassResult TimerPass(double nowSeconds) {
  TimerPassResult result;
  int32_t count = timers.count.load(std::memory_order_relaxed);
  TimerRecord* records = timers.records.load(std::memory_order_relaxed);
  for (int32_t i = 0; i < count; ++i) {
    TimerRecord& record = records[i];
    if (record.allocated.load() != 0 && record.handler.load() != nullptr &&
        record.state.load() != 0 && record.pending.load() == 0) {
      double interval = record.interval.load();
      double last = record.lastFiring.load();
      if (last == 0) {
        // The first interval starts now.
        record.lastFiring.store(nowSeconds);
        last = nowSeconds;
      } else if (nowSeconds - last > interval) {
        last += interval;
        // Fell behind by more than an interval: start again from now instead of catching up.
        if (std::fabs(nowSeconds - last) >= interval) last = nowSeconds;
        record.lastFiring.store(last);
        record.pending.store(1);
        eventPending.store(1, std::memory_order_relaxed);
        WakeProgram();
      }
      if (record.pending.load() == 0) {
        double due = last + interval - nowSeconds;
        if (!result.anyActive || due < result.secondsToNext) result.secondsToNext = due;
        result.anyActive = true;
      }
    }
    if (timerPause.load(std::memory_order_acquire) == 1) {
      result.interrupted = true;
      return result;
    }
  }
  return result;
}

void DispatchTimerTraps() {
  for (int32_t i = 0; i < timers.count.load(std::memory_order_relaxed); ++i) {
    // Re-read each time: a handler may grow the table.
    TimerRecord& record = timers.records.load(std::memory_order_relaxed)[i];
    void (*handler)() = record.handler.load(std::memory_order_acquire);
    if (handler == nullptr || record.running || record.allocated.load() == 0) continue;
    if (record.state.load() != 1 || record.pending.load() == 0) continue;
    record.pending.store(0);
    WakeTimerThread();  // the timer counts again from here
    record.running = true;
    handler();
    timers.records.load(std::memory_order_relaxed)[i].running = false;
  }
}

void RunTimerThread() {
  for (;;) {
    int32_t pause = timerPause.load(std::memory_order_acquire);
    if (pause == 1) {
      timerPause.store(2, std::memory_order_release);
      pause = 2;
    }
    if (pause != 0) {
      Sleep(0);  // the table is being moved; that takes microseconds
    } else {
      int32_t wake = timerWake.load(std::memory_order_acquire);
      TimerPassResult pass = TimerPass(static_cast<double>(MillisecondClock()) * 0.001);
      if (!pass.interrupted) {
        // Between events the thread sleeps; a timer statement, the growth handshake or the
        // shutdown wakes it at once (timerWake), so the sleeps can be long.
        if (!pass.anyActive) {
          WaitOnWord(&timerWake, wake, kIdleTimerWaitMs);
        } else if (pass.secondsToNext < 0.002) {
          Sleep(0);  // an event is due within 2 ms: only yield, so it fires on time
        } else {
          // Wake 2 ms early and finish with yields.
          const double ms = (pass.secondsToNext - 0.002) * 1000.0;
          const uint32_t wait = ms >= kIdleTimerWaitMs ? kIdleTimerWaitMs
                                : ms < 1.0             ? 1u
                                                       : static_cast<uint32_t>(ms);
          WaitOnWord(&timerWake, wake, wait);
        }
      }
    }
    if (exitInProgress.load(std::memory_order_relaxed) != 0) {
      threadsDone.fetch_or(2u, std::memory_order_release);
      return;
    }
  }
}

}  // namespace runtime
