// Raising and reporting runtime errors, critical-error boxes and the SIGFPE route.
#include <csignal>
#include <string>

#include "core/core.h"
#include "platform/platform.h"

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

bool IsReportCritical(uint32_t n) { return n >= 300 && n <= 313; }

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
  if (IsReportCritical(n)) CriticalErrorExit(text.c_str(), caption.c_str());
  int answer = ShowMessageBox(text.c_str(), caption.c_str(),
                              MessageBoxYesNo | MessageBoxSystemModal);
  if (answer == MessageBoxAnswerNo) {
    stopRequested.store(1, std::memory_order_relaxed);
    ParkProgramThread();
  }
  // Yes, or a box that could not be shown: the program goes on with the next statement.
  errorState.pendingError.store(0, std::memory_order_relaxed);
}

namespace {

void OnArithmeticFault(int) { RaiseError(11); }

}  // namespace

void InstallArithmeticFaultHandler() {
  struct sigaction action {};
  action.sa_handler = OnArithmeticFault;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGFPE, &action, nullptr);
}
