// Process start-up (RuntimeMain) and the program thread's entry work.
#include <string>

#include "display/display.h"
#include "display/input.h"
#include "host/host.h"
#include "lifecycle/lifecycle_internal.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "values/values.h"

namespace runtime {

namespace {
// The program's main routine, handed to RuntimeMain; written before the program thread starts.
void (*mainRoutine)() = nullptr;
}  // namespace

void RunProgramThread() {
  SetExtendedPrecision();
  InstallArithmeticFaultHandler();
  ChainHandOverCheck();
  mainRoutine();
  // A main routine that runs off its end ends as END does.
  EndStatement();
}

int RuntimeMain(int argc, char** argv, void (*routine)(), const WindowLayer& window) {
  // Boxes can be needed from the first step on (a critical error ends the process at once).
  mainRoutine = routine;
  SetMessageBoxHandler(window.messageBox);
  // The runtime's tables are static data; the frame ring starts empty and timer 0 exists (the
  // KEY trap defaults are filled by KeyboardStartup below).
  ResetFrameRing();
  TimerTableStartup();
  // The program's folder becomes the current directory; a failure keeps the inherited one.
  ChangeToProgramFolder();
  // Font metrics (the image table is set up by ScreenStartup with the screen), then the
  // conventional memory, the string store, EmptyString and SpaceString, then COMMAND$.
  FontStartup();
  StringStoreStartup();
  std::string arguments = JoinArguments(argc, argv);
  commandLine = NewStringCopy(arguments.data(), static_cast<int32_t>(arguments.size()), false);
  // The clock reference, taken on a second boundary of the wall clock, so that TIMER and the
  // BIOS tick count step with the wall clock's seconds.
  int64_t day = 0;
  bool haveTime = LocalTimeOfDayMs(true, &day);
  clockBase = MillisecondClock();
  dayStartMs = haveTime ? day : 0;
  // Lock and modifier keys and the empty BIOS keyboard buffer; then the palettes, mode
  // tables, the image table and SCREEN 0.
  KeyboardStartup();
  ScreenStartup();
  // The program thread, the timer thread, then the frame thread: the frame thread comes last
  // so that screen changes only start waiting for its pause handshake once it exists. A
  // refused thread means the system is out of resources: the program cannot run.
  timerThreadRunning.store(1, std::memory_order_release);
  if (!StartThread(RunProgramThread)) CriticalErrorExit("Out of memory", "Critical Error");
  if (!StartThread(RunTimerThread)) CriticalErrorExit("Out of memory", "Critical Error");
  frameThreadStarted.store(1, std::memory_order_release);
  if (!StartThread(RunFrameThread)) CriticalErrorExit("Out of memory", "Critical Error");
  // This program always has a window: create it, register its callbacks and run its event
  // loop on this thread, which becomes the display thread.
  windowAllowed.store(1, std::memory_order_relaxed);
  window.run(argc, argv);
  return 0;
}

}  // namespace runtime
