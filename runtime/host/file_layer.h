// The file layer beneath the file-number statements: the open-file records and their
// operations with result codes, the file-number table, and the pure pieces (file names,
// serial device names, system errors to result codes) that tests drive in tables.
//
// Invariants:
// - A record index r is open exactly when records[r].isOpen is set; its handle is then a
//   valid descriptor, and its file number (if bound) maps back to r in the number table.
// - The number table holds at most kMaxFileNumber entries; only OPEN grows it.
// - Program thread only (and the shutdown on the frame thread once the program has parked).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform_serial.h"

namespace runtime {

struct BasicString;

// Result codes of the file layer.
enum FileResult : int32_t {
  kSlotOk = 0,
  kSlotShortWrite = -1,         // a write wrote fewer bytes than asked
  kSlotBadSlot = -2,            // not an open record
  kSlotNotAllowed = -3,         // no access of that kind, or no size or position here
  kSlotNegative = -4,           // a negative position or length
  kSlotNotFound = -5,           // also every system error not named below
  kSlotPathNotFound = -6,       // a folder of the path is missing
  kSlotDenied = -7,             // permission, sharing or lock conflict
  kSlotDeviceUnavailable = -8,  // a device that cannot be opened or configured
  kSlotSystemError = -9,        // too many open files, read or write fault
  kSlotEnded = -10,             // a read reached the end of the file
  kSlotBadDeviceName = -11,     // a malformed serial device name
};

// File modes as the record stores them.
enum FileMode : uint8_t {
  kModeRandom = 1,
  kModeBinary = 2,
  kModeInput = 3,
  kModeOutput = 4,  // APPEND too
};

// The largest file number the table holds. OPEN of a larger number is error 52; every other
// operation finds such a number not open without growing the table.
constexpr int32_t kMaxFileNumber = 65535;

// One byte range locked through a record, first to last byte (-1: to the end).
struct LockedRange {
  int64_t first = 0;
  int64_t last = 0;
};

// One open of a file or device.
struct OpenFileRecord {
  uint64_t fileId = 0;              // identity of this open; never reused
  uint8_t isOpen = 0;               // the record is in use
  uint8_t canRead = 0;              // the handle was opened with read access
  uint8_t canWrite = 0;             // ... with write access
  uint8_t denyRead = 0;             // share bit 1: other opens may not read
  uint8_t denyWrite = 0;            // share bit 2: other opens may not write
  int64_t filePosition = 0;         // byte offset of the next read or write
  int32_t fileNumber = 0;           // the BASIC file number bound to this record, 0 none
  uint8_t fileMode = 0;             // FileMode
  int64_t recordLength = 0;         // RANDOM: bytes per record
  uint8_t* recordBuffer = nullptr;  // RANDOM: zeroed buffer of recordLength bytes
  void* fieldList = nullptr;        // strings bound to the record buffer by FIELD (none yet)
  uint8_t shortRead = 0;            // the last read came up short (or INPUT file starts with 26)
  int64_t printColumn = 1;          // output column of PRINT #
  SerialSettings serial;            // port 0 for a file
  uint64_t device = 0;              // device and inode of the file, for the sharing check
  uint64_t inode = 0;
  std::vector<LockedRange> locks;  // ranges this open holds locked
};

// ---- Records ------------------------------------------------------------------------------

// Opens a file or serial device. access: bit 1 read, bit 2 write. share: bit 1 refuses
// other opens that read, bit 2 other opens that write. kind: 0 existing only, 1 open or
// create, 2 open or create then truncate (OUTPUT), 3 like 1 but falling back to read-only,
// then write-only. Record index, or -5, -6, -7, -8, -9, -11.
int32_t FileSlotOpen(const BasicString* name, uint32_t access, uint32_t share, int32_t kind);
// Frees the record index and unbinds its file number. 0 or -2.
int32_t FileSlotRelease(int32_t r);
// Release, then frees the record buffer and closes the handle. 0 or -2.
int32_t FileSlotClose(int32_t r);
// Size in bytes, -2 or -3.
int64_t FileSlotSize(int32_t r);
// Sets the position: 0, -2, -3 (a serial device has none) or -4.
int32_t FileSlotSeek(int32_t r, int64_t offset);
// The position, or -2.
int64_t FileSlotPosition(int32_t r);
// Reads count bytes at offset (-1: the current position); *done gets the bytes read. A short
// read zero-fills the rest, sets shortRead and gives -10. 0, -2, -3, -4, -7, -9, -10.
int32_t FileSlotRead(int32_t r, int64_t offset, void* buffer, uint64_t count, uint64_t* done);
// Writes count bytes at offset (-1: the current position). 0, -1, -2, -3, -4, -7, -9.
int32_t FileSlotWrite(int32_t r, int64_t offset, const void* bytes, uint64_t count);
// Locks or unlocks bytes first to last (-1: to the end of the addressable range).
// 0, -2, -4, -7 (held by another open, overlapping a range of this open, or for unlock not
// a range this open holds), -9.
int32_t FileSlotLock(int32_t r, int64_t first, int64_t last);
int32_t FileSlotUnlock(int32_t r, int64_t first, int64_t last);
// The record of an open index, or null.
OpenFileRecord* FileSlotRecord(int32_t r);
// The descriptor of an open index, or -1.
int FileSlotHandle(int32_t r);

// ---- File numbers -------------------------------------------------------------------------

// The record bound to number n, or -1 when n is not open (also for n < 1 or beyond the table).
int32_t FileNumberRecord(int32_t n);
// OPEN: binds n (1 to kMaxFileNumber) to record r, growing the table; false beyond the limit.
bool BindFileNumber(int32_t n, int32_t r);
// Marks n closed.
void UnbindFileNumber(int32_t n);

// ---- Pure pieces --------------------------------------------------------------------------

// The system's name for a BASIC file name: "\" becomes "/", every other byte is kept.
// False when the name holds a zero byte (the system would cut it there).
bool SystemFileName(std::string_view name, std::string* path);

enum SerialNameKind : int32_t { kNotSerialDevice = 0, kSerialDevice = 1, kSerialMalformed = 2 };
// Reads "COMn:options". An ordinary file name gives kNotSerialDevice; a device name fills *s.
SerialNameKind ParseSerialName(std::string_view name, SerialSettings* s);

// The result code of a failed open's errno; folderExists tells whether the folder part of
// the path exists (Linux reports a missing file and a missing folder alike).
int32_t OpenResultForErrno(int error, bool folderExists);
// The result code of a failed read, write or lock's errno.
int32_t TransferResultForErrno(int error);

}  // namespace runtime
