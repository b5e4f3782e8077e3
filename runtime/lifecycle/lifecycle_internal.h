// Internals of the orchestration: the bodies of the threads it starts and the shutdown.
#pragma once

#include "lifecycle/lifecycle.h"

namespace runtime {

// The frame thread's body: ~16 ms passes, a frame every second pass (BuildFrame), the BIOS
// tick count, the lock-key re-check, loopPause, and the shutdown. Never returns.
void RunFrameThread();
// The program thread's body: x87 precision, SIGFPE, the CHAIN check, the main routine.
void RunProgramThread();
// The shutdown (frame thread): exitInProgress and eventPending set, waits until
// threadsDone == 3, closes all files, ends the process with exit code 0.
[[noreturn]] void Shutdown();

}  // namespace runtime
