// Host services: the file-number table that END, RUN and the shutdown close.
//
// This program opens no file; the table exists so that CLOSE, END and the shutdown have the
// behaviour a BASIC program expects, and stays empty in practice.
#pragma once

#include <cstdint>

namespace runtime {

// CLOSE: with passed bit 1 clear closes every open file number; otherwise closes number n
// (n < 1 is error 52 "Bad file name or number"; a number that is not open is no error).
// Does nothing while an error is pending.
enum : uint32_t { kCloseNumberGiven = 1 };
void CloseStatement(int32_t n, uint32_t passed);
// Closes every file number, also while an error is pending (shutdown, RUN).
void CloseAllFiles();
// FREEFILE: the lowest file number that is not open.
int32_t FreeFileFunction();
// True when file number n is open (n < 1 is never open).
bool FileNumberOpen(int32_t n);

}  // namespace runtime
