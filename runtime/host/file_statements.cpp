// The file-number statements and functions: OPEN in both forms, LOF, EOF, LOC, SEEK,
// LOCK, UNLOCK and PRINT #.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ground/error_codes.h"
#include "ground/ground.h"
#include "host/file_layer.h"
#include "host/host.h"
#include "platform/platform_serial.h"
#include "values/values.h"

namespace runtime {

namespace {

// The record length a RANDOM open gets when LEN is absent or given as -1.
constexpr int64_t kDefaultRecordLength = 128;
// A record buffer is allocated whole; longer records are refused rather than exhausting memory.
constexpr int64_t kMaxRecordLength = INT32_MAX;
// PRINT # sends an item, its spacing and its line end in one write when they fit here.
constexpr size_t kPrintBlock = 512;

// The open record of file number n, or null after raising error 52.
OpenFileRecord* RecordOf(int32_t n, int32_t* r) {
  *r = FileNumberRecord(n);
  // r may be -1 here, for a number that is not open; either way a null record raises error 52 and
  // r stays set for the caller's slot calls.
  OpenFileRecord* rec = FileSlotRecord(*r);
  if (rec == nullptr) RaiseError(kBadFileNameOrNumber);
  return rec;
}

// Maps a negative FileSlotOpen result to the runtime error OPEN raises; any result not listed
// becomes "File not found".
int32_t OpenErrorFor(int32_t result) {
  switch (result) {
    case kSlotPathNotFound:
      return kPathNotFound;
    case kSlotDenied:
      return kPermissionDenied;
    case kSlotDeviceUnavailable:
      return kDeviceUnavailable;
    case kSlotBadDeviceName:
      return kBadFileName;
    default:
      return kFileNotFound;
  }
}

// The runtime error of a failed write, seek or lock.
int32_t TransferErrorFor(int32_t result) {
  switch (result) {
    case kSlotBadSlot:
      return kInvalidHandle;
    case kSlotNotAllowed:
      return kBadFileMode;
    case kSlotNegative:
      return kIllegalFunctionCall;
    case kSlotDenied:
      return kPermissionDenied;
    default:
      return kPathFileAccessError;
  }
}

// Checked a * b for non-negative operands; false on overflow.
bool Multiply(int64_t a, int64_t b, int64_t* product) {
  // The GCC/Clang builtin returns true on overflow, so the negation reports success; the product
  // is stored either way.
  return !__builtin_mul_overflow(a, b, product);
}

// Builds an inclusive byte range start..end for the slot lock; the default 0..-1 is what goes down
// when no range applies. Example, RANDOM with length 128, LOCK #1, 3 TO 5: start = 2*128 = 256,
// end = 256+127 = 383, then last gives end = 5*128-1 = 639, so bytes 256..639. First alone locks
// one record (256..383); last alone locks 0..639.
void LockOrUnlock(int32_t n, int64_t first, int64_t last, uint32_t passed, bool unlock) {
  if (ErrorPending()) return;
  int32_t r = -1;
  OpenFileRecord* rec = RecordOf(n, &r);
  if (rec == nullptr) return;
  int64_t start = 0;
  int64_t end = -1;
  const bool sequential = rec->fileMode == kModeInput || rec->fileMode == kModeOutput;
  const bool random = rec->fileMode == kModeRandom;
  const int64_t length = random ? rec->recordLength : 1;
  // INPUT and OUTPUT files ignore any given range and pass the default range; BINARY uses length
  // 1, so LOCK #1, 10 covers byte 9 only.
  if (!sequential && (passed & (kLockFirstGiven | kLockLastGiven)) != 0) {
    if ((passed & kLockFirstGiven) != 0) {
      if (first < 1 || !Multiply(first - 1, length, &start) ||
          __builtin_add_overflow(start, length - 1, &end)) {
        RaiseError(kIllegalFunctionCall);
        return;
      }
    }
    if ((passed & kLockLastGiven) != 0) {
      if (last < 1 || !Multiply(last, length, &end)) {
        RaiseError(kIllegalFunctionCall);
        return;
      }
      end -= 1;
    }
  }
  // Slot errors map as in TransferErrorFor, except kSlotNotAllowed falls to "Path/File access
  // error" here.
  const int32_t result = unlock ? FileSlotUnlock(r, start, end) : FileSlotLock(r, start, end);
  if (result == kSlotOk) return;
  switch (result) {
    case kSlotDenied:
      RaiseError(kPermissionDenied);
      break;
    case kSlotNegative:
      RaiseError(kIllegalFunctionCall);
      break;
    case kSlotBadSlot:
      RaiseError(kInvalidHandle);
      break;
    default:
      RaiseError(kPathFileAccessError);
      break;
  }
}

}  // namespace

void OpenStatement(const BasicString* name, int32_t mode, int32_t access, int32_t lock, int32_t n,
                   int64_t recordLength, uint32_t lengthPassed) {
  if (ErrorPending()) return;
  // No FOR clause means RANDOM.
  if (mode == 0) mode = kModeRandom;
  if (mode < 1 || mode > 5 || access < 0 || access > 3 || lock < 0 || lock > 4) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  // A length of -1 counts as not given, even with the flag set.
  const bool lengthGiven = (lengthPassed & kOpenLengthGiven) != 0 && recordLength != -1;
  if (lengthGiven && recordLength <= 0) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  if (n < 1 || n > kMaxFileNumber) {
    RaiseError(kBadFileNameOrNumber);
    return;
  }
  if (FileNumberOpen(n)) {
    RaiseError(kFileAlreadyOpen);
    return;
  }
  // Only RANDOM allocates a buffer of this size, so other modes accept any positive length and
  // never use it.
  if (mode == kModeRandom && lengthGiven && recordLength > kMaxRecordLength) {
    RaiseError(kBadRecordLength);
    return;
  }

  // Tables indexed by mode, ACCESS clause and LOCK clause; the range check above keeps every index
  // in bounds.
  static constexpr uint32_t kModeAccess[6] = {0, 3, 3, 1, 2, 2};
  static constexpr int32_t kModeKind[6] = {0, 3, 3, 0, 2, 1};
  static constexpr uint32_t kClauseAccess[4] = {0, 3, 1, 2};
  static constexpr uint32_t kLockShare[5] = {0, 0, 3, 1, 2};
  uint32_t accessBits = kModeAccess[mode];
  int32_t kind = kModeKind[mode];
  // An ACCESS clause replaces the mode's access bits, and kind 3 (RANDOM and BINARY) becomes 1,
  // the kind APPEND has.
  if (access != 0) {
    accessBits = kClauseAccess[access];
    if (kind == 3) kind = 1;
  }
  // A negative r is a slot error code, not a record index.
  const int32_t r = FileSlotOpen(name, accessBits, kLockShare[lock], kind);
  if (r < 0) {
    RaiseError(OpenErrorFor(r));
    return;
  }
  // The number is bound only after the slot opened, so a failed open leaves it free; n was
  // range-checked above.
  BindFileNumber(n, r);
  OpenFileRecord* rec = FileSlotRecord(r);
  rec->fileNumber = n;
  // APPEND is stored as OUTPUT so PRINT # and EOF treat it as output; the seek to the end below is
  // what makes it append.
  rec->fileMode = static_cast<uint8_t>(mode == 5 ? kModeOutput : mode);
  rec->printColumn = 1;

  if (mode == kModeRandom) {
    rec->recordLength = lengthGiven ? recordLength : kDefaultRecordLength;
    rec->recordBuffer =
        static_cast<uint8_t*>(std::calloc(static_cast<size_t>(rec->recordLength), 1));
    if (rec->recordBuffer == nullptr) {
      FileSlotClose(r);
      RaiseError(kOutOfMemory);
      return;
    }
  }
  const int64_t size = FileSlotSize(r);
  // APPEND starts writing after the existing bytes; an empty file needs no seek.
  if (mode == 5 && size > 0) FileSlotSeek(r, size);
  // INPUT peeks at the first byte: a 26 there sets shortRead, so EOF gives -1 at once. The seek
  // back to 0 lets the first read start at the beginning.
  if (mode == kModeInput && size > 0) {
    uint8_t first = 0;
    uint64_t done = 0;
    const int32_t result = FileSlotRead(r, 0, &first, 1, &done);
    if (result != kSlotOk && result != kSlotEnded) {
      FileSlotClose(r);  // no half-opened number is left behind
      RaiseError(result == kSlotDenied ? kPermissionDenied : kPathFileAccessError);
      return;
    }
    rec->shortRead = first == 26 ? 1 : 0;
    FileSlotSeek(r, 0);
  }
}

void OpenLegacyStatement(const BasicString* mode, int32_t n, const BasicString* name,
                         int64_t recordLength, uint32_t lengthPassed) {
  if (ErrorPending()) return;
  if (mode == nullptr || mode->length <= 0) {
    RaiseError(kBadFileMode);
    return;
  }
  int32_t m = 0;
  // Clearing bit 5 folds an ASCII lower-case letter to upper case; only the first byte counts, so
  // "Rx" still opens RANDOM.
  switch (mode->text[0] & 0xDF) {  // upper case
    case 'R':
      m = kModeRandom;
      break;
    case 'B':
      m = kModeBinary;
      break;
    case 'I':
      m = kModeInput;
      break;
    case 'O':
      m = kModeOutput;
      break;
    case 'A':
      m = 5;
      break;
    default:
      RaiseError(kBadFileMode);
      return;
  }
  // The legacy form has no ACCESS or LOCK clause, so both go as 0.
  OpenStatement(name, m, 0, 0, n, recordLength, lengthPassed);
}

int64_t LofFunction(int32_t n) {
  if (ErrorPending() || n < 0) return 0;  // negative: a network connection, none here
  int32_t r = -1;
  if (RecordOf(n, &r) == nullptr) return 0;
  const int64_t size = FileSlotSize(r);
  // A negative size is a slot error code rather than a length.
  if (size < 0) {
    RaiseError(size == kSlotBadSlot ? kInvalidHandle : kPathFileAccessError);
    return 0;
  }
  return size;
}

int32_t EofFunction(int32_t n) {
  if (ErrorPending() || n < 0) return 0;  // negative: a network connection, none here
  int32_t r = -1;
  OpenFileRecord* rec = RecordOf(n, &r);
  if (rec == nullptr) return 0;
  // A serial port is at its end while no bytes are waiting.
  if (rec->serial.port != 0) return PlatformSerialWaiting(FileSlotHandle(r)) == 0 ? -1 : 0;
  if (rec->shortRead) return -1;
  // Only INPUT files compare the position with the size; other modes give 0 unless the last read
  // came up short.
  if (rec->fileMode == kModeInput && rec->filePosition >= FileSlotSize(r)) return -1;
  return 0;
}

int64_t LocFunction(int32_t n) {
  if (ErrorPending()) return 0;
  int32_t r = -1;
  OpenFileRecord* rec = RecordOf(n, &r);
  if (rec == nullptr) return 0;
  if (rec->serial.port != 0) return PlatformSerialWaiting(FileSlotHandle(r));
  const int64_t position = rec->filePosition;
  switch (rec->fileMode) {
    case kModeRandom:
      // Example: length 128 and byte position 256 give record 3.
      return position / rec->recordLength + 1;
    case kModeBinary:
      return position;
    default:
      // Sequential files count 128-byte blocks: position 0 and 128 give 1, position 129 gives 2.
      return position == 0 ? 1 : (position - 1) / 128 + 1;
  }
}

int64_t SeekFunction(int32_t n) {
  if (ErrorPending()) return 0;
  int32_t r = -1;
  OpenFileRecord* rec = RecordOf(n, &r);
  if (rec == nullptr) return 0;
  // Example: RANDOM with length 128 at byte 256 gives 3; BINARY at byte 256 gives 257.
  if (rec->fileMode == kModeRandom) return rec->filePosition / rec->recordLength + 1;
  return rec->filePosition + 1;
}

void SeekStatement(int32_t n, int64_t position) {
  if (ErrorPending()) return;
  int32_t r = -1;
  OpenFileRecord* rec = RecordOf(n, &r);
  if (rec == nullptr) return;
  if (position < 1) {
    RaiseError(kBadRecordNumber);
    return;
  }
  // Turns the 1-based position into a byte offset; for RANDOM, record 3 of length 128 becomes byte
  // 256, and an overflowing product is "Bad record number".
  int64_t offset = position - 1;
  if (rec->fileMode == kModeRandom && !Multiply(position - 1, rec->recordLength, &offset)) {
    RaiseError(kBadRecordNumber);
    return;
  }
  const int32_t result = FileSlotSeek(r, offset);
  if (result != kSlotOk) RaiseError(TransferErrorFor(result));
}

void LockStatement(int32_t n, int64_t first, int64_t last, uint32_t passed) {
  LockOrUnlock(n, first, last, passed, false);
}

void UnlockStatement(int32_t n, int64_t first, int64_t last, uint32_t passed) {
  LockOrUnlock(n, first, last, passed, true);
}

void PrintFileStatement(int32_t n, const BasicString* item, bool spaceAfter, bool commaAfter,
                        bool endLine) {
  if (ErrorPending() || n < 0) return;  // negative: a network connection, none here
  int32_t r = -1;
  OpenFileRecord* rec = RecordOf(n, &r);
  if (rec == nullptr) return;
  // A serial port takes PRINT # in every mode (OPEN "COM1:..." AS #n opens it RANDOM).
  if (rec->fileMode != kModeOutput && rec->serial.port == 0) {
    RaiseError(kBadFileMode);
    return;
  }
  // Mode alone does not prove writing is allowed; the slot's own flag, set when it opened,
  // decides.
  if (!rec->canWrite) {
    RaiseError(kPathFileAccessError);
    return;
  }
  const uint8_t* bytes = item != nullptr ? item->text : nullptr;
  const size_t length = item != nullptr && item->length > 0 ? static_cast<size_t>(item->length) : 0;
  int64_t column = rec->printColumn;
  // Tracks the print column: CR returns it to 1, LF leaves it, and every other byte moves it one
  // on.
  for (size_t i = 0; i < length; ++i) {
    if (bytes[i] == 13) {
      column = 1;
    } else if (bytes[i] != 10) {
      ++column;
    }
  }
  size_t spaces = 0;
  if (spaceAfter) ++spaces, ++column;
  if (commaAfter) {
    ++spaces, ++column;
    // Comma zones are 14 columns wide and start at 1, 15, 29. Example: an item ending at column 5
    // takes one space to 6, over = 5, then 9 more, reaching column 15 with 10 spaces in all.
    const int64_t over = (column - 1) % 14;
    if (over != 0) {
      spaces += static_cast<size_t>(14 - over);
      column += 14 - over;
    }
  }
  const size_t lineEnd = endLine ? 2 : 0;
  if (endLine) column = 1;
  // The column is stored before any write, so it moves on even when the write below fails.
  rec->printColumn = column;

  int32_t result = kSlotOk;
  const size_t total = length + spaces + lineEnd;
  // The item, spaces and CR LF go out in one write when they fit the block; otherwise in up to
  // three writes, stopping at the first failure.
  if (total <= kPrintBlock) {
    uint8_t block[kPrintBlock];
    if (length != 0) std::memcpy(block, bytes, length);
    std::memset(block + length, ' ', spaces);
    if (endLine) block[length + spaces] = 13, block[length + spaces + 1] = 10;
    // An empty item with no spacing or line end writes nothing.
    if (total != 0) result = FileSlotWrite(r, -1, block, total);
  } else {
    static constexpr uint8_t kCrLf[2] = {13, 10};
    // A long item is written straight from the string's own bytes.
    if (length != 0) result = FileSlotWrite(r, -1, bytes, length);
    // At most 15 spaces: one for the space, up to 14 for the comma.
    static constexpr uint8_t kSpaces[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                            ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    if (result == kSlotOk && spaces != 0) result = FileSlotWrite(r, -1, kSpaces, spaces);
    if (result == kSlotOk && endLine) result = FileSlotWrite(r, -1, kCrLf, 2);
  }
  if (result != kSlotOk) RaiseError(TransferErrorFor(result));
}

}  // namespace runtime
