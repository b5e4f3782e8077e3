// Internals of the ground layer that its own files and its tests share: the timer table's
// pass, trap dispatch, the error texts and the critical-error boxes.
#pragma once

#include <string>

#include "ground/ground.h"

namespace runtime {

// Runs the handlers of traps that are on and have a pending event: KEY(1..31), then timers.
void DispatchEventTraps();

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

}  // namespace runtime
