// The BASIC error numbers by name. RaiseError takes these; the dialog's message table and the
// critical-error boxes are keyed by the same names.
#pragma once

#include <cstdint>

namespace runtime {

enum ErrorCode : int32_t {
  // Ordinary errors: recorded, then reported by the statement check's dialog.
  kNextWithoutFor = 1,
  kSyntaxError = 2,
  kReturnWithoutGosub = 3,
  kOutOfData = 4,
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kLabelNotDefined = 8,
  kSubscriptOutOfRange = 9,
  kDuplicateDefinition = 10,
  kIllegalInDirectMode = 12,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kStringFormulaTooComplex = 16,
  kCannotContinue = 17,
  kFunctionNotDefined = 18,
  kNoResume = 19,
  kResumeWithoutError = 20,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kForWithoutNext = 26,
  kOutOfPaper = 27,
  kWhileWithoutWend = 29,
  kWendWithoutWhile = 30,
  kDuplicateLabel = 33,
  kSubprogramNotDefined = 35,
  kArgumentCountMismatch = 37,
  kArrayNotDefined = 38,
  kVariableRequired = 40,
  kFieldOverflow = 50,
  kInternalError = 51,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kFieldStatementActive = 56,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kBadRecordLength = 59,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kCommunicationBufferOverflow = 69,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kFeatureUnavailable = 73,
  kRenameAcrossDisks = 74,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
  kInvalidHandle = 258,
  kUnavailableInVapor = 262,

  // Critical errors raised directly: a message box at once, then the process ends.
  kDivisionByZero = 11,
  kOutOfStackSpace = 256,
  kTimerTableExhausted = 257,
  kDynamicLibraryMissing = 259,
  kDynamicLibraryNoFunction = 260,
  kDynamicLibraryNoSub = 261,
  kVaporPathIllegal = 263,
  kGlOutsideScope = 270,
  kEndInsideGlScope = 271,
  kImageTableExhausted = 502,      // the image table cannot grow
  kImageMemoryExhausted = 503,     // an image's pixels cannot be allocated
  kStaticStorageExhausted = 504,   // the static pool
  kStringStoreFirst = 505,         // 505 to 515: the string store's structures
  kStringStoreLast = 515,
  kInputSnapshotExhausted = 516,   // INPUT's first screen snapshot
  kInputSnapshotBExhausted = 517,  // INPUT's second screen snapshot
  kMemoryBlocksExhausted = 518,

  // Memory-block errors: reported through the dialog, but as critical there.
  kMemoryBlockFirst = 300,
  kMemoryBlockLast = 313,
};

}  // namespace runtime
