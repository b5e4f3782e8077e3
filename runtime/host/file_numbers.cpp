// The file-number table: which BASIC file numbers are open and which record each names;
// CLOSE, FREEFILE, and the close-all of END, RUN and the shutdown.
#include <vector>

#include "ground/ground.h"
#include "host/file_layer.h"
#include "host/host.h"

namespace runtime {

namespace {

// Open-file record index by file number - 1; -1 when closed. Program thread, and the frame
// thread's shutdown once the program thread has parked.
struct FileNumberTable {
  std::vector<int32_t> slots;  // grows (OPEN only) to the highest number opened
};
FileNumberTable fileNumbers;

}  // namespace

int32_t FileNumberRecord(int32_t n) {
  if (n < 1 || static_cast<size_t>(n) > fileNumbers.slots.size()) return -1;
  return fileNumbers.slots[static_cast<size_t>(n) - 1];
}

bool BindFileNumber(int32_t n, int32_t r) {
  if (n < 1 || n > kMaxFileNumber) return false;
  if (static_cast<size_t>(n) > fileNumbers.slots.size())
    fileNumbers.slots.resize(static_cast<size_t>(n), -1);
  fileNumbers.slots[static_cast<size_t>(n) - 1] = r;
  return true;
}

void UnbindFileNumber(int32_t n) {
  if (n >= 1 && static_cast<size_t>(n) <= fileNumbers.slots.size())
    fileNumbers.slots[static_cast<size_t>(n) - 1] = -1;
}

bool FileNumberOpen(int32_t n) {
  return FileNumberRecord(n) >= 0;
}

void CloseAllFiles() {
  for (size_t i = 0; i < fileNumbers.slots.size(); ++i) {
    const int32_t r = fileNumbers.slots[i];
    if (r >= 0) FileSlotClose(r);
    fileNumbers.slots[i] = -1;
  }
}

void CloseStatement(int32_t n, uint32_t passed) {
  if (ErrorPending()) return;
  if ((passed & kCloseNumberGiven) == 0) {
    CloseAllFiles();  // (this runtime has no network connections to close with them)
    return;
  }
  if (n < 0) return;  // a network connection: this runtime has none
  if (n == 0) {
    RaiseError(kBadFileNameOrNumber);
    return;
  }
  const int32_t r = FileNumberRecord(n);
  if (r >= 0) FileSlotClose(r);
}

int32_t FreeFileFunction() {
  if (ErrorPending()) return 0;
  int32_t n = 1;
  while (FileNumberOpen(n)) ++n;
  return n;
}

}  // namespace runtime
