// Runtime core: start-up, the four threads, END, RUN, the shutdown, the statement check
// and runtime errors.
//
// How the pieces meet:
// - RuntimeMain (main thread) runs start-up, starts the program thread (the application's
//   ProgramMainRoutine), the timer thread and the frame thread, then becomes the display
//   thread inside the window layer's WindowRun.
// - Every statement of the application ends with the per-statement step (STMT below): one
//   relaxed load of eventPending and, only when it is set, StatementCheck(line), which pauses
//   for the Pause key, parks the program thread when the shutdown has begun, reports a
//   pending error through the error dialog and runs event traps.
// - Runtime operations report errors only through RaiseError: an ordinary error is recorded
//   (first of the statement wins) and reported by the next statement check; a critical one
//   shows its box and ends the process at once on the calling thread.
// - Every orderly end goes through one shutdown on the frame thread: exitInProgress is set,
//   the program thread parks and the timer thread finishes (threadsDone == 3), files are
//   closed and the process ends with exit code 0.
//
// Invariants:
// - No locks: every shared word has one writer per transition and is read and written whole.
// - exitInProgress is only ever set by the frame thread's shutdown; once set it stays set.
// - ProgramMainRoutine, StatementCheck, EndStatement, RunStatement, GOSUB and the program
//   data registry run on the program thread only.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// ============================================================================================
// Clock reference and command line (set once at start-up, before any thread starts)
// ============================================================================================

extern int64_t clockBase;   // MillisecondClock at start-up (on a second boundary)
extern int64_t dayStartMs;  // local time of day at start-up in ms since midnight, or 0

// Milliseconds since the process started (wall time, monotonic). Defined by the platform.
int64_t MillisecondClock();

// The runtime's time of day: (MillisecondClock - clockBase + dayStartMs) mod 86,400,000.
int64_t TimeOfDayMs();
// The BIOS tick count (18.2 per second) for a time of day, cut toward zero, low 24 bits.
uint32_t BiosTicksFor(int64_t timeOfDayMs);

// COMMAND$: the arguments after the program name, joined by single spaces.
extern BasicString* commandLine;
// Pure: the COMMAND$ text of an argument vector.
std::string JoinArguments(int argc, char** argv);
// COMMAND$ as a new temporary copy of commandLine.
BasicString* CommandFunction();

// The CHAIN hand-over marker: a command line that ends with
// "(unique-tag:=/@*$+-)chainNNN.tmp" (32 characters) carries the name of a hand-over file
// that holds the working directory of the program that chained.
struct ChainHandOver {
  bool present = false;   // the full marker ends the text
  std::string fileName;   // "chainNNN.tmp" when present
  std::string remaining;  // the text without the marker (and the space before it)
};
// Pure: examines a command line for the marker.
ChainHandOver CheckChainMarker(std::string_view text);
// Program thread, first work of the main routine: when the marker is present, reads the
// directory from the hand-over file, deletes the file, makes the directory current and
// removes the marker from commandLine.
void ChainHandOverCheck();

// ============================================================================================
// Entry and threads
// ============================================================================================

// The program provides its main routine; the runtime runs it on the program thread. If it
// ever returns, the runtime runs END.
void ProgramMainRoutine();
// Process entry: runs start-up steps 1 to 17 and the window's event loop. Returns 0 only if
// the event loop returns.
int RuntimeMain(int argc, char** argv);

// Start-up hooks of the other subsystems (each defined by its owner; RuntimeMain calls them
// in this order: FontStartup, StringStoreStartup, KeyboardStartup, ScreenStartup, then the
// threads, then WindowRun).
void FontStartup();         // font metric tables
void StringStoreStartup();  // conventional memory, string store, EmptyString, SpaceString
void KeyboardStartup();     // lock and modifier states, empty BIOS keyboard buffer
void ScreenStartup();       // image table slots 0/1, palettes, SCREEN 0
// The window layer: creates the 1,024 x 552 window, registers the callbacks and runs the
// event loop on the calling (main) thread. Never returns in practice.
void WindowRun(int argc, char** argv);

// The frame thread's body: ~16 ms passes, a frame every second pass (BuildFrame), the BIOS
// tick count, the lock-key re-check, loopPause, and the shutdown. Never returns.
void RunFrameThread();
// The timer thread's body: times ON TIMER events; returns when the shutdown begins.
void RunTimerThread();
// The program thread's body: x87 precision, SIGFPE, the CHAIN check, ProgramMainRoutine.
void RunProgramThread();
// The shutdown (frame thread): exitInProgress and eventPending set, waits until
// threadsDone == 3, closes all files, ends the process with exit code 0.
[[noreturn]] void Shutdown();

// ============================================================================================
// The statement rhythm (program thread)
// ============================================================================================

// Runs when eventPending was set: pause, park, report the pending error, dispatch traps.
void StatementCheck(uint32_t line);
// Runs the handlers of traps that are on and have a pending event: KEY(1..31), then timers.
void DispatchEventTraps();

// The statement's temporary strings (defined by the string store, values.h).
uint32_t TemporaryMark();
void CleanupTemporaries(uint32_t mark);

// The per-statement step, written after every statement of the application:
//   uint32_t mark = TemporaryMark();          // once, at the routine's entry
//   PrintString(...); STMT(120, mark);
// One relaxed load of eventPending; the check only when it is set; then the statement's
// temporary strings are released back to mark.
#define STMT(line, mark)                                                  \
  do {                                                                    \
    if (eventPending.load(std::memory_order_relaxed) != 0) [[unlikely]] { \
      StatementCheck(line);                                               \
    }                                                                     \
    CleanupTemporaries(mark);                                             \
  } while (0)
// The same without temporaries to release (a statement that made no strings).
#define STMT_CHECK(line)                                                  \
  do {                                                                    \
    if (eventPending.load(std::memory_order_relaxed) != 0) [[unlikely]] { \
      StatementCheck(line);                                               \
    }                                                                     \
  } while (0)

// END: closes files, prints "Press any key to continue" on the last text row, discards keys
// typed before, waits for a key, then ends the program. Never returns.
[[noreturn]] void EndStatement();
// Acknowledges the shutdown (threadsDone bit 0) and sleeps until the process ends. Call it
// after INPUT when exitInProgress is set. Never returns.
[[noreturn]] void ParkProgramThread();

// RUN without arguments: ScreenReset, then ClearProgramData. The caller then restarts its
// routine at the first statement.
void RunStatement();
// Clears every registered program variable and array (see the registry below), closes all
// files, frees the program's images and empties the GOSUB stack.
void ClearProgramData();

// ---- Program data registry ----------------------------------------------------------------
// The application registers its scalar variables once, when its static data is created on
// first entry; ClearProgramData then clears exactly these. Arrays need no registration: every
// array made by DimStaticArray / DimDynamicArray (values.h) is erased by RUN. Program thread.
//   RegisterProgramNumbers(&x, sizeof x)   any numeric variable, or a block of them
//   RegisterProgramString(name)            a string variable's record (cleared to length 0)
void RegisterProgramNumbers(void* first, size_t bytes);
void RegisterProgramString(BasicString* s);
// Forgets every registration (tests).
void ForgetProgramData();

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
// ON TIMER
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
// Start-up: timer 0 exists, allocated, off and not pending.
void TimerTableStartup();
// One timer-thread pass over the table at time nowSeconds: starts first intervals, marks
// due timers pending and sets eventPending (exposed for tests).
struct TimerPassResult {
  bool interrupted = false;  // a pause request came during the pass
  bool anyActive = false;    // some timer is on or stopped with a handler and not pending
  double secondsToNext = 0;  // time until the soonest of those is due (when anyActive)
};
TimerPassResult TimerPass(double nowSeconds);
// Statement check: runs the handlers of timers that are on and pending (pending cleared
// first; a handler does not re-enter itself).
void DispatchTimerTraps();
// The same for KEY(1..31) traps with pending events.
void DispatchKeyTraps();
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

// ---- Error texts (pure) -------------------------------------------------------------------
// The dialog's message for an ordinary error number, or "Unprintable error".
const char* ErrorMessage(uint32_t n);
// True for the numbers ReportError treats as critical (300 to 313).
bool IsReportCritical(uint32_t n);
// "Line:<line>\n<message>" and, unless critical, "\nContinue?".
std::string ErrorDialogText(uint32_t n, uint32_t line);
// "Critical Error #<n>" or "Unhandled Error #<n>".
std::string ErrorDialogCaption(uint32_t n);
// The box of an error that RaiseError treats as critical, or false for an ordinary number.
struct CriticalErrorBox {
  const char* caption;
  const char* text;
};
bool FindCriticalError(int32_t n, CriticalErrorBox* box);
// Shows a critical error's box (OK, system modal) and ends the process with exit code 0.
[[noreturn]] void CriticalErrorExit(const char* text, const char* caption);
// Routes SIGFPE (integer division by zero) to critical error 11.
void InstallArithmeticFaultHandler();
