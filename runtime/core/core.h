// Runtime core: start-up, the four threads, END, RUN, the shutdown, the statement check
// and runtime errors.
//
// (Seed declarations; the core's owner completes this header. Names follow the shared
// glossary so that every subsystem can code against them now.)
#pragma once

#include <atomic>
#include <cstdint>

// ---- Shared flags (one writer per transition; see each comment) -------------------------
extern std::atomic<int32_t> eventPending;        // any thread sets; statement check clears
extern std::atomic<uint8_t> stopRequested;       // program/display thread set; frame thread reads
extern std::atomic<uint32_t> exitRequests;       // display thread: bit 0 close, bit 1 break
extern std::atomic<int32_t> exitIntercepted;     // program thread
extern std::atomic<uint8_t> exitInProgress;      // frame thread only
extern std::atomic<uint32_t> threadsDone;        // bit 0 program thread, bit 1 timer thread
extern std::atomic<int32_t> frameThreadStarted;  // main thread
extern std::atomic<int32_t> loopPause;           // 1 ask, 2 stopped, 0 run
extern std::atomic<int32_t> pauseFlag;           // Pause key sets, next key clears

// ---- Errors --------------------------------------------------------------------------
struct ErrorState {
  std::atomic<uint32_t> pendingError{0};  // first error of the statement; 0 when none
  uint32_t errorLine = 0;                  // line the statement check passed
};
extern ErrorState errorState;

// Records an ordinary error (first wins; 0 and negatives become 5) or ends the process
// with a message box for a critical one.
void RaiseError(int32_t n);

// True while an error is pending: every runtime operation returns at once.
inline bool ErrorPending() { return errorState.pendingError.load(std::memory_order_relaxed) != 0; }

// ---- The statement rhythm --------------------------------------------------------------
void StatementCheck(uint32_t line);
void EndStatement();        // never returns
void ParkProgramThread();   // never returns

// ---- Entry ---------------------------------------------------------------------------
// The program provides its main routine; the runtime runs it on the program thread.
void ProgramMainRoutine();
// Process entry: runs start-up steps 1 to 17 and the window's event loop.
int RuntimeMain(int argc, char** argv);

// Milliseconds since the process started (wall time, monotonic).
int64_t MillisecondClock();
