// The ground of the runtime: the words every layer shares and the statement rhythm.
//
// How the pieces meet:
// - shared_flags.cpp holds the words that end, pause and check the program (eventPending,
//   stopRequested, exitRequests, exitInProgress, threadsDone, ...), the clock reference taken
//   at start-up, and the time of day derived from it.
// - errors.cpp and error_tables.cpp: RaiseError records an ordinary error (the first of a
//   statement wins) or ends the process with a critical error's box; ReportError shows the
//   dialog from the statement check.
// - statement_check.cpp: StatementCheck, run after a statement when eventPending is set,
//   pauses for the Pause key, parks the program thread once the shutdown has begun, reports a
//   pending error and runs event traps. The KEY(n) and ON TIMER tables live here, so that the
//   keyboard above can fire a trap and RUN above can clear them, each through words of this
//   layer.
// - gosub.cpp: the GOSUB stack; timers.cpp: ON TIMER and the timer thread's body.
//
// Every subsystem may include this header; this layer includes only the platform.
//
// Invariants:
// - No locks: every shared word has one writer per transition and is read and written whole.
// - exitInProgress is only ever set by the shutdown; once set it stays set.
// - StatementCheck, ReportError, GOSUB and the trap handlers run on the program thread only.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "ground/error_codes.h"

namespace runtime {

struct BasicString;

// ============================================================================================
// Shared flags
// ============================================================================================

// Any thread sets (RaiseError, Pause/Break keys, timer events, shutdown); the statement check
// clears it on entry. Relaxed: it only asks for a check; the data behind it is read through
// its own atomics. A stale read delays the check by one statement.
extern std::atomic<int32_t> eventPending;
// The program thread (END, the error dialog's No) or the display thread (Break) sets it; the
// frame thread reads it once per pass and shuts down. Relaxed; a stale read costs one pass.
extern std::atomic<uint8_t> stopRequested;
// Display thread sets bits (bit 0 close request, bit 1 Break while intercepted); the frame
// thread reads it each pass. Relaxed; a stale read costs one pass.
extern std::atomic<uint32_t> exitRequests;
// Program thread (the exit-query function sets it, END clears it); the frame thread reads it
// with exitRequests. Relaxed; a stale read costs one pass.
extern std::atomic<int32_t> exitIntercepted;
// Frame thread only (shutdown); program thread (statement check, INPUT, END, park) and timer
// thread read it. Relaxed; a stale read delays parking by one poll.
extern std::atomic<uint8_t> exitInProgress;
// Bit 0 program thread (parked), bit 1 timer thread (finished), set with fetch_or release;
// the frame thread's shutdown waits (acquire) until it equals 3.
extern std::atomic<uint32_t> threadsDone;
// Main thread sets 1 just before starting the frame thread; screen changes read it (acquire)
// to know whether the displayPause handshake has a partner.
extern std::atomic<int32_t> frameThreadStarted;
// 1 set by a program-thread operation that wants the frame loop to stand still; 2 stored by
// the frame thread (acknowledged, and at the shutdown); 0 run. Release/acquire.
extern std::atomic<int32_t> loopPause;
// Bit 0: paused by the Pause key (display thread sets and clears); the statement check waits
// while it is set. Relaxed; a stale read costs one 10 ms poll.
extern std::atomic<int32_t> pauseFlag;
// Main thread: the window may be created (set at once at start-up). Relaxed; nobody waits.
extern std::atomic<int32_t> windowAllowed;
// Set by the window layer (display thread) right after the window exists (release); anyone
// reads it (acquire). A stale 0 only means the window is not there yet.
extern std::atomic<int32_t> windowCreated;
// Counts up whenever something a waiting program thread must see has happened: a key reached
// the keyboard buffer, an event was posted, Break, the shutdown. The program thread's idle
// waits (a key loop, END) sleep on it through WaitForProgramWake, so they can sleep long and
// still answer at once. Read it before checking for the thing awaited, then wait with what was
// read: a change in between ends the wait at once.
extern std::atomic<int32_t> programWake;
// Counts programWake up and wakes the program thread's wait (any thread).
void WakeProgram();
// Sleeps until programWake differs from `seen` or timeoutMs has passed (program thread).
void WaitForProgramWake(int32_t seen, uint32_t timeoutMs);

// ============================================================================================
// Clock reference (set once at start-up, before any thread starts)
// ============================================================================================

extern int64_t clockBase;   // MillisecondClock at start-up (on a second boundary)
extern int64_t dayStartMs;  // local time of day at start-up in ms since midnight, or 0

// The runtime's time of day: (MillisecondClock - clockBase + dayStartMs) mod 86,400,000.
int64_t TimeOfDayMs();
// The BIOS tick count (18.2 per second) for a time of day, cut toward zero, low 24 bits.
uint32_t BiosTicksFor(int64_t timeOfDayMs);

// ============================================================================================
// The statement rhythm (program thread)
// ============================================================================================

// Runs when eventPending was set: pause, park, report the pending error, dispatch traps.
void StatementCheck(uint32_t line);
// Break (Ctrl+Break, or the Break key) from any thread: a request to the program's exit query
// when one is installed (exitRequests bit 1), otherwise the end of the program
// (stopRequested), which the frame thread turns into the shutdown.
void RequestBreak();
// Acknowledges the shutdown (threadsDone bit 0) and sleeps until the process ends. Every wait
// of the program thread calls it once it sees exitInProgress. Never returns.
[[noreturn]] void ParkProgramThread();
// Called once by ParkProgramThread on the program thread before it acknowledges the shutdown,
// while the pages are still as the user last saw them. Set at start-up before the threads
// start (the transcript's last rows); null when nobody needs it.
extern void (*programParkHook)();

// ---- GOSUB stack --------------------------------------------------------------------------
// GOSUB pushes its return-point number (1 upward; 0 means RETURN leaves the routine); RETURN
// pops it and the routine continues after the GOSUB that owns it (a number the routine does
// not know is error 3 too). Capacity starts at 16,384 and doubles; failure is critical 256.
void GosubPush(int32_t returnPoint);
// The top return point, or 0 with error 3 ("RETURN without GOSUB") when the stack is empty.
int32_t GosubPop();
int32_t GosubDepth();
// Pure: the capacity after growth (double), or -1 when it cannot grow (critical 256).
int32_t GrownGosubCapacity(int32_t capacity);
int32_t GosubCapacity();
void GosubClear();

// ============================================================================================
// Event traps: ON TIMER and KEY(n)
// ============================================================================================

// Timer 0 is the classic ON TIMER(n) timer; TimerNew allocates further ones (program thread).
int32_t TimerNew();
// ON TIMER(seconds) GOSUB handler for timer number `timer`. seconds must be > 0 (else error
// 5); an unknown timer is error 5. The handler runs on the program thread from the
// statement check.
void OnTimerStatement(int32_t timer, double seconds, void (*handler)());
// TIMER ON / OFF / STOP for a timer: on fires and runs the handler; stop remembers one event
// and runs it at the next TIMER ON; off forgets it.
void TimerOn(int32_t timer);
void TimerOff(int32_t timer);
void TimerStop(int32_t timer);
// Frees a timer made by TimerNew (timer 0 cannot be freed: error 5).
void TimerFree(int32_t timer);

// One KEY(n) trap: trap 1-10 F1-F10, 11-14 the arrows, 15-29 keys the program defines, 30 and
// 31 F11 and F12. The keyboard fires a trap by counting pendingCount up; the statement check
// runs its handler.
struct KeyTrap {
  std::atomic<void (*)()> handler{nullptr};  // ON KEY(n) handler; program thread writes
  std::atomic<uint8_t> state{0};             // 0 off, 1 on, other stopped; program thread
  std::atomic<uint8_t> pendingCount{0};      // display thread counts, statement check takes
  std::atomic<int32_t> trigger{0};           // key-hit value that fires it
  std::atomic<int32_t> alternative{0};       // another KeyCode that fires it
  std::atomic<uint8_t> scanCode{0};          // user-defined keys: scan code (0 none)
  std::atomic<uint8_t> shiftFlags{0};  // 3 Shift, 4 Ctrl, 8 Alt, 0x20 Num, 0x40 Caps, 0x80 ext
  // Function-key text typed in place of the key. Published with release by the program
  // thread; the string is never changed or freed while published (nullptr = none).
  std::atomic<BasicString*> text{nullptr};
};
constexpr int kKeyTrapCount = 32;
// Written by the program thread (ON KEY, KEY(n) ON/OFF/STOP) and the statement check; read
// by the display thread. Each field is one atomic word; a stale read fires or misses one key.
extern KeyTrap keyTraps[kKeyTrapCount];
// RUN forgets the program's KEY(n) handlers, states and pending events; the keys that trigger
// them stay as start-up set them. Program thread.
void ClearKeyTrapHandlers();

// Start-up: timer 0 exists, allocated, off and not pending.
void TimerTableStartup();
// Wakes the timer thread when it sleeps with no timer active (timer statements, the growth
// handshake and the shutdown call it).
void WakeTimerThread();
// 1 stored by the program thread to move the timer table, 2 stored by the timer thread to
// acknowledge (it then stands still), 0 stored by the program thread to release.
// Release/acquire: the table's new pointer and count are visible once 0 is read.
extern std::atomic<int32_t> timerPause;
// Main thread stores 1 (release) just before the threads start: a timer thread exists that
// will answer the growth handshake. 0 in unit tests, where the table moves freely.
extern std::atomic<int32_t> timerThreadRunning;
// The timer thread's body: times ON TIMER events; returns when the shutdown begins.
void RunTimerThread();

// ============================================================================================
// Errors
// ============================================================================================

struct ErrorState {
  // The first error of the statement; 0 when none. Written by RaiseError (any thread, first
  // wins through compare-exchange) and cleared by ReportError; relaxed.
  std::atomic<uint32_t> pendingError{0};
  uint32_t errorLine = 0;  // line the statement check passed; program thread only
};
extern ErrorState errorState;

// Records an ordinary error (first wins; 0 and negatives become 5) and sets eventPending, or
// ends the process with a message box for a critical one.
void RaiseError(int32_t n);

// True while an error is pending: every runtime operation returns at once.
inline bool ErrorPending() {
  return errorState.pendingError.load(std::memory_order_relaxed) != 0;
}

// Statement check, error pending: shows the error dialog. No ends the program; Yes (or a
// failed box) clears the error and the routine continues with the next statement.
void ReportError();

// Shows a critical error's box (OK, system modal) and ends the process with exit code 0.
[[noreturn]] void CriticalErrorExit(const char* text, const char* caption);
// Routes SIGFPE (integer division by zero) to critical error 11.
void InstallArithmeticFaultHandler();

}  // namespace runtime
