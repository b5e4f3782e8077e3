// Host services: files and serial ports by file number.
//
// OPEN binds a file number to an open file or serial port (the file layer, file_layer.h, over
// the platform's Linux calls); the other statements find the number's open record. END, RUN
// and the shutdown close every file. The application opens no file.
//
// On Linux:
// - File names: "\" and "/" both separate folders ("\" becomes "/"); every other byte is kept;
//   a name holding a zero byte is "Bad file name".
// - Sharing (the LOCK clause of OPEN) is enforced between the opens of this process (same
//   device and inode); other processes are not bound by it. A serial port is opened
//   exclusively (TIOCEXCL) and a second open of it is "Device unavailable".
// - LOCK and UNLOCK are open-file-description locks: they hold between two opens even inside
//   one process, and go with CLOSE. A read-only open takes a shared lock.
// - Serial port n is /dev/ttyS(n-1); 1.5 stop bits ask termios for two (a UART sends 1.5 for
//   5-bit words when asked for two).
// - File numbers run from 1 to kMaxFileNumber (65,535); OPEN of a larger one is error 52. A
//   number that is not open is simply not open: no check grows the table.
// - Negative file numbers name network connections, which this runtime does not have: CLOSE
//   of one does nothing, LOF and EOF give 0, PRINT # does nothing.
#pragma once

#include <cstdint>

namespace runtime {

struct BasicString;

// CLOSE: with kCloseNumberGiven clear closes every open file number; otherwise closes number
// n (0 is error 52 "Bad file name or number"; a number that is not open is no error; a
// negative number does nothing).
// Does nothing while an error is pending.
enum : uint32_t { kCloseNumberGiven = 1 };
void CloseStatement(int32_t n, uint32_t passed);
// Closes every file number, also while an error is pending (shutdown, RUN).
void CloseAllFiles();
// FREEFILE: the lowest file number that is not open.
int32_t FreeFileFunction();
// True when file number n is open (n < 1 is never open).
bool FileNumberOpen(int32_t n);

// OPEN name FOR mode ACCESS access LOCK lock AS #n LEN = recordLength.
// mode: 0 none (RANDOM), 1 RANDOM, 2 BINARY, 3 INPUT, 4 OUTPUT, 5 APPEND. access: 0 none,
// 1 READ WRITE, 2 READ, 3 WRITE. lock: 0 none, 1 SHARED, 2 LOCK READ WRITE, 3 LOCK READ,
// 4 LOCK WRITE. lengthPassed: kOpenLengthGiven when recordLength was given (-1 counts as not
// given).
enum : uint32_t { kOpenLengthGiven = 1 };
void OpenStatement(const BasicString* name, int32_t mode, int32_t access, int32_t lock, int32_t n,
                   int64_t recordLength, uint32_t lengthPassed);
// OPEN mode$, #n, name$, len: the first letter of mode$ (R, B, I, O, A) picks the mode.
void OpenLegacyStatement(const BasicString* mode, int32_t n, const BasicString* name,
                         int64_t recordLength, uint32_t lengthPassed);
// LOF: the size of the file in bytes.
int64_t LofFunction(int32_t n);
// EOF: -1 when an INPUT file is at or past its end or its last read came up short.
int32_t EofFunction(int32_t n);
// LOC: the record (RANDOM), byte (BINARY) or 128-byte block (sequential) last used.
int64_t LocFunction(int32_t n);
// SEEK(n): the next record (RANDOM) or byte (others), counted from 1.
int64_t SeekFunction(int32_t n);
// SEEK #n, p: the next record or byte is p (from 1).
void SeekStatement(int32_t n, int64_t position);
// LOCK / UNLOCK #n, first TO last. passed: which of first and last were given.
enum : uint32_t { kLockFirstGiven = 1, kLockLastGiven = 2 };
void LockStatement(int32_t n, int64_t first, int64_t last, uint32_t passed);
void UnlockStatement(int32_t n, int64_t first, int64_t last, uint32_t passed);
// One item of PRINT #n: the item's bytes, then one space (spaceAfter), the comma's move to
// the next 14-column zone (commaAfter), and CR LF (endLine).
void PrintFileStatement(int32_t n, const BasicString* item, bool spaceAfter, bool commaAfter,
                        bool endLine);

}  // namespace runtime
