// Process start-up (RuntimeMain) and the program thread's entry work.
#include <string>

#include "lifecycle/lifecycle_internal.h"
#include "display/display.h"
#include "display/input.h"
#include "screen/screen.h"
#include "host/host.h"
#include "platform/platform.h"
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
  mainRoutine = routine;
  SetMessageBoxHandler(window.messageBox);
  // Step 1, the runtime's tables, is static initialisation. Step 2: an empty frame ring.
  ResetFrameRing();
  // Step 3: timer 0 (the KEY trap defaults are filled by KeyboardStartup below).
  TimerTableStartup();
  // Step 4: the program's folder becomes the current directory; a failure keeps the
  // inherited one.
  ChangeToProgramFolder();
  // Step 5.
  EnvironmentStartup();
  // Step 6: font metrics (the image table is set up by ScreenStartup with the screen).
  FontStartup();
  // Step 7: conventional memory, the string store, EmptyString and SpaceString.
  StringStoreStartup();
  // Step 8: COMMAND$.
  std::string arguments = JoinArguments(argc, argv);
  commandLine = NewStringCopy(arguments.data(), static_cast<int32_t>(arguments.size()), false);
  // Step 9: the clock reference, taken on a second boundary of the wall clock.
  int64_t day = 0;
  bool haveTime = LocalTimeOfDayMs(true, &day);
  clockBase = MillisecondClock();
  dayStartMs = haveTime ? day : 0;
  // Step 10: lock and modifier keys, the empty BIOS keyboard buffer.
  KeyboardStartup();
  // Steps 11 and 12: palettes, mode tables, the image table and SCREEN 0.
  ScreenStartup();
  // Step 13: the program thread, the timer thread, then the frame thread.
  // A refused thread means the system is out of resources: the program cannot run.
  timerThreadRunning.store(1, std::memory_order_release);
  if (!StartThread(RunProgramThread)) CriticalErrorExit("Out of memory", "Critical Error");
  if (!StartThread(RunTimerThread)) CriticalErrorExit("Out of memory", "Critical Error");
  frameThreadStarted.store(1, std::memory_order_release);
  if (!StartThread(RunFrameThread)) CriticalErrorExit("Out of memory", "Critical Error");
  // Step 14: this program always has a window.
  windowAllowed.store(1, std::memory_order_relaxed);
  // Steps 15 to 17: the window, its callbacks and the event loop (the display thread).
  window.run(argc, argv);
  return 0;
}

}  // namespace runtime
