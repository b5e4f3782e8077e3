// END: the "Press any key to continue" prompt and the wait for a key.
#include "display/display.h"
#include "display/input.h"
#include "host/host.h"
#include "lifecycle/lifecycle_internal.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "values/values.h"

namespace runtime {

namespace {

// END's key wait: the longest sleep between looks. A key, Break or the shutdown ends the sleep
// at once (programWake), so this only bounds how late anything else is noticed.
constexpr uint32_t kEndPollMs = 100;

// One INKEY$ read: true when a key was taken. The string is released at once.
bool TakeKey() {
  uint32_t mark = TemporaryMark();
  BasicString* key = ReadInkey();
  bool taken = key != nullptr && key->length > 0;
  CleanupTemporaries(mark);
  return taken;
}

}  // namespace

void EndStatement() {
  CloseAllFiles();
  exitIntercepted.store(0, std::memory_order_relaxed);
  // The prompt goes on the last text row of the page the user sees.
  SetWritePage(displayPage.index.load(std::memory_order_acquire));
  int32_t lastRow = TextRows(writePage.image);
  ViewPrintStatement(lastRow, lastRow, kViewPrintTopGiven | kViewPrintBottomGiven);
  PrintBytes(nullptr, 0, true);
  static const char kPrompt[] = "Press any key to continue";
  PrintBytes(reinterpret_cast<const uint8_t*>(kPrompt), sizeof kPrompt - 1, false);
  // Keys typed before END do not count.
  while (TakeKey()) {
  }
  autoDisplay.store(1, std::memory_order_relaxed);
  // The wake word is read before each look, so a key that arrives after the look ends the
  // sleep that follows it.
  for (;;) {
    const int32_t seen = programWake.load(std::memory_order_acquire);
    if (exitInProgress.load(std::memory_order_relaxed) != 0) ParkProgramThread();
    if (TakeKey()) break;
    WaitForProgramWake(seen, kEndPollMs);
  }
  stopRequested.store(1, std::memory_order_relaxed);
  ParkProgramThread();
}

}  // namespace runtime
