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
  kImageTableExhausted = 502,           // the image table cannot grow
  kImageMemoryExhausted = 503,          // an image's pixels cannot be allocated
  kStaticStorageExhausted = 504,        // the static pool
  kConventionalBlockTooLarge = 505,     // a conventional-memory block over 64 KB
  kConventionalAreaFull = 506,          // the conventional dynamic area has no room
  kConventionalNodesExhausted = 507,    // the conventional area's block records
  kFreeDescriptorsExhausted = 508,      // the free-descriptor stack cannot grow
  kConventionalListExhausted = 509,     // the conventional string list cannot grow
  kHeapListExhausted = 510,             // the heap string list cannot grow
  kTemporaryListExhausted = 511,        // the temporary list cannot grow
  kTextHeapExhausted = 512,             // the text heap cannot grow
  kDataBlockFull = 513,                 // the data block is still too small after compaction
  kStringRecordNoRoom = 514,            // no room for a conventional string's descriptor record
  kFixedRecordNoRoom = 515,             // no room for a fixed string's record in the data block
  kInputSnapshotExhausted = 516,        // INPUT's first screen snapshot
  kInputSecondSnapshotExhausted = 517,  // INPUT's second screen snapshot
  kMemoryBlocksExhausted = 518,

  // Memory-block errors: reported through the dialog, but as critical there.
  kMemoryRegionOutOfRange = 300,
  kInvalidSize = 301,
  kSourceRegionOutOfRange = 302,
  kDestinationRegionOutOfRange = 303,
  kBothRegionsOutOfRange = 304,
  kSourceMemoryFreed = 305,
  kDestinationMemoryFreed = 306,
  kMemoryAlreadyFreed = 307,
  kMemoryFreed = 308,
  kMemoryNotInitialized = 309,
  kSourceNotInitialized = 310,
  kDestinationNotInitialized = 311,
  kBothNotInitialized = 312,
  kBothMemoryFreed = 313,
};

}  // namespace runtime
