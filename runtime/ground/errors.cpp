// Raising and reporting runtime errors, critical-error boxes and the SIGFPE route.
#include <signal.h>
#include <ucontext.h>

#include <csignal>
#include <string>

#include "ground/ground_internal.h"
#include "platform/platform.h"

namespace runtime {

ErrorState errorState;

void CriticalErrorExit(const char* text, const char* caption) {
  ShowMessageBox(text, caption, MessageBoxOk | MessageBoxSystemModal);
  EndProcess(0);
}

void RaiseError(int32_t n) {
  CriticalErrorBox box{};
  if (FindCriticalError(n, &box)) CriticalErrorExit(box.text, box.caption);
  uint32_t number = n <= 0 ? 5u : static_cast<uint32_t>(n);
  // First error of the statement wins, also when two threads raise at once.
  uint32_t expected = 0;
  if (!errorState.pendingError.compare_exchange_strong(expected, number,
                                                       std::memory_order_relaxed)) {
    return;
  }
  eventPending.store(1, std::memory_order_relaxed);
}

bool IsReportCritical(uint32_t n) {
  return n >= kMemoryRegionOutOfRange && n <= kBothMemoryFreed;
}

std::string ErrorDialogText(uint32_t n, uint32_t line) {
  std::string text = "Line:" + std::to_string(line) + "\n" + ErrorMessage(n);
  if (!IsReportCritical(n)) text += "\nContinue?";
  return text;
}

std::string ErrorDialogCaption(uint32_t n) {
  return (IsReportCritical(n) ? "Critical Error #" : "Unhandled Error #") + std::to_string(n);
}

void ReportError() {
  uint32_t n = errorState.pendingError.load(std::memory_order_relaxed);
  if (n == 0) return;
  std::string text = ErrorDialogText(n, errorState.errorLine);
  std::string caption = ErrorDialogCaption(n);
  if (IsReportCritical(n)) {
    ShowMessageBox(text.c_str(), caption.c_str(), MessageBoxOk);
    EndProcess(0);
  }
  int answer =
      ShowMessageBox(text.c_str(), caption.c_str(), MessageBoxYesNo | MessageBoxSystemModal);
  if (answer == MessageBoxAnswerNo) {
    stopRequested.store(1, std::memory_order_relaxed);
    ParkProgramThread();
  }
  // Yes, or a box that could not be shown: the program goes on with the next statement.
  errorState.pendingError.store(0, std::memory_order_relaxed);
}

namespace {

// Runs in the faulting thread's normal context (not inside the signal handler), so the
// message box may allocate, lock and talk to the window system.
[[noreturn]] void ArithmeticFaultExit() {
  RaiseError(kDivisionByZero);
  EndProcess(0);  // not reached: error 11 is critical
}

// An integer division by zero traps synchronously in the program's own code. Instead of
// showing the box from inside the handler (where allocation and Xlib are unsafe), the handler
// makes the thread resume in ArithmeticFaultExit, on its own stack below the red zone.
void OnArithmeticFault(int, siginfo_t*, void* context) {
#if defined(__x86_64__)
  auto* uc = static_cast<ucontext_t*>(context);
  greg_t sp = uc->uc_mcontext.gregs[REG_RSP];
  sp = ((sp - 128) & ~static_cast<greg_t>(15)) - 8;  // as if called: rsp + 8 16-aligned
  uc->uc_mcontext.gregs[REG_RSP] = sp;
  uc->uc_mcontext.gregs[REG_RIP] = reinterpret_cast<greg_t>(&ArithmeticFaultExit);
#else
  (void)context;
  ArithmeticFaultExit();
#endif
}

}  // namespace

void InstallArithmeticFaultHandler() {
  struct sigaction action {};
  action.sa_sigaction = OnArithmeticFault;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  sigaction(SIGFPE, &action, nullptr);
}

}  // namespace runtime
