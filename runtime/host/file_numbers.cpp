// The file-number table: which BASIC file numbers are open. Nothing in this program opens a
// file, so CLOSE, END, RUN and the shutdown find the table empty; the operations keep their
// BASIC behaviour for the numbers they are given.
#include <vector>

#include "ground/ground.h"
#include "host/host.h"

namespace runtime {

namespace {

// Open-file record index by file number - 1; -1 when closed. Program thread, and the frame
// thread's shutdown once the program thread has parked.
struct FileNumberTable {
  std::vector<int32_t> slots;  // grows to the highest number checked
};
FileNumberTable fileNumbers;

}  // namespace

bool FileNumberOpen(int32_t n) {
  if (n < 1 || static_cast<size_t>(n) > fileNumbers.slots.size()) return false;
  return fileNumbers.slots[static_cast<size_t>(n) - 1] >= 0;
}

void CloseAllFiles() {
  for (int32_t& slot : fileNumbers.slots) slot = -1;
}

void CloseStatement(int32_t n, uint32_t passed) {
  if (ErrorPending()) return;
  if ((passed & kCloseNumberGiven) == 0) {
    CloseAllFiles();
    return;
  }
  if (n < 1) {
    RaiseError(kBadFileNameOrNumber);
    return;
  }
  if (static_cast<size_t>(n) > fileNumbers.slots.size()) {
    fileNumbers.slots.resize(static_cast<size_t>(n), -1);
  }
  fileNumbers.slots[static_cast<size_t>(n) - 1] = -1;
}

int32_t FreeFileFunction() {
  int32_t n = 1;
  while (FileNumberOpen(n)) ++n;
  return n;
}

}  // namespace runtime
