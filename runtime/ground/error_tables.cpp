// The runtime's error texts: the dialog messages and the boxes of the critical errors.
#include <cstddef>

#include "ground/ground_internal.h"

namespace runtime {

namespace {

// Pairs an ordinary or memory-block error number with its dialog message. ErrorMessage returns the
// first row whose number matches, so if a number appeared twice, its later row would never be
// used.
struct ErrorText {
  ErrorCode number;
  const char* message;
};

// Messages of the error dialog, by error number.
constexpr ErrorText kErrorMessages[] = {
    {kNextWithoutFor, "NEXT without FOR"},
    {kSyntaxError, "Syntax error"},
    {kReturnWithoutGosub, "RETURN without GOSUB"},
    {kOutOfData, "Out of DATA"},
    {kIllegalFunctionCall, "Illegal function call"},
    {kOverflow, "Overflow"},
    {kOutOfMemory, "Out of memory"},
    {kLabelNotDefined, "Label not defined"},
    {kSubscriptOutOfRange, "Subscript out of range"},
    {kDuplicateDefinition, "Duplicate definition"},
    {kIllegalInDirectMode, "Illegal in direct mode"},
    {kTypeMismatch, "Type mismatch"},
    {kOutOfStringSpace, "Out of string space"},
    {kStringFormulaTooComplex, "String formula too complex"},
    {kCannotContinue, "Cannot continue"},
    {kFunctionNotDefined, "Function not defined"},
    {kNoResume, "No RESUME"},
    {kResumeWithoutError, "RESUME without error"},
    {kDeviceTimeout, "Device timeout"},
    {kDeviceFault, "Device fault"},
    {kForWithoutNext, "FOR without NEXT"},
    {kOutOfPaper, "Out of paper"},
    {kWhileWithoutWend, "WHILE without WEND"},
    {kWendWithoutWhile, "WEND without WHILE"},
    {kDuplicateLabel, "Duplicate label"},
    {kSubprogramNotDefined, "Subprogram not defined"},
    {kArgumentCountMismatch, "Argument-count mismatch"},
    {kArrayNotDefined, "Array not defined"},
    {kVariableRequired, "Variable required"},
    {kFieldOverflow, "FIELD overflow"},
    {kInternalError, "Internal error"},
    {kBadFileNameOrNumber, "Bad file name or number"},
    {kFileNotFound, "File not found"},
    {kBadFileMode, "Bad file mode"},
    {kFileAlreadyOpen, "File already open"},
    {kFieldStatementActive, "FIELD statement active"},
    {kDeviceIoError, "Device I/O error"},
    {kFileAlreadyExists, "File already exists"},
    {kBadRecordLength, "Bad record length"},
    {kDiskFull, "Disk full"},
    {kInputPastEndOfFile, "Input past end of file"},
    {kBadRecordNumber, "Bad record number"},
    {kBadFileName, "Bad file name"},
    {kTooManyFiles, "Too many files"},
    {kDeviceUnavailable, "Device unavailable"},
    {kCommunicationBufferOverflow, "Communication-buffer overflow"},
    {kPermissionDenied, "Permission denied"},
    {kDiskNotReady, "Disk not ready"},
    {kDiskMediaError, "Disk-media error"},
    {kFeatureUnavailable, "Feature unavailable"},
    {kRenameAcrossDisks, "Rename across disks"},
    {kPathFileAccessError, "Path/File access error"},
    {kPathNotFound, "Path not found"},
    {kInvalidHandle, "Invalid handle"},
    {kUnavailableInVapor, "Function unavailable in VAPOR"},
    // Memory-block errors: reported through the dialog, as critical.
    {kMemoryRegionOutOfRange, "Memory region out of range"},
    {kInvalidSize, "Invalid size"},
    {kSourceRegionOutOfRange, "Source memory region out of range"},
    {kDestinationRegionOutOfRange, "Destination memory region out of range"},
    {kBothRegionsOutOfRange, "Source and destination memory regions out of range"},
    {kSourceMemoryFreed, "Source memory has been freed"},
    {kDestinationMemoryFreed, "Destination memory has been freed"},
    {kMemoryAlreadyFreed, "Memory already freed"},
    {kMemoryFreed, "Memory has been freed"},
    {kMemoryNotInitialized, "Memory not initialized"},
    {kSourceNotInitialized, "Source memory not initialized"},
    {kDestinationNotInitialized, "Destination memory not initialized"},
    {kBothNotInitialized, "Source and destination memory not initialized"},
    {kBothMemoryFreed, "Source and destination memory have been freed"},
};
// A number with no row still gets a text ("Unprintable error"), so this count is what catches a
// row dropped or added by mistake. The enum has 55 ordinary numbers, and 300 to 313 add 14.
static_assert(std::size(kErrorMessages) == 69, "55 ordinary messages and 14 memory-block ones");

// Holds the caption and text that RaiseError passes to CriticalErrorExit. The out-of-memory rows
// share the same text and differ only in their numbered caption, which tells which pool or table
// ran out.
struct CriticalText {
  ErrorCode number;
  const char* caption;
  const char* text;
};

// Errors that RaiseError ends the process with at once.
constexpr CriticalText kCriticalErrors[] = {
    {kDivisionByZero, "Critical Error", "Division by zero"},
    {kOutOfStackSpace, "Critical Error", "Out of stack space"},
    {kTimerTableExhausted, "Critical Error #1", "Out of memory"},
    {kDynamicLibraryMissing, "Critical Error", "Cannot find dynamic library file"},
    {kDynamicLibraryNoFunction, "Critical Error", "Sub/Function does not exist in dynamic library"},
    {kDynamicLibraryNoSub, "Critical Error", "Sub/Function does not exist in dynamic library"},
    {kVaporPathIllegal, "Critical Error", "Paths/Filename illegal in VAPOR"},
    {kGlOutsideScope, "Critical Error", "_GL command called outside of SUB _GL's scope"},
    {kEndInsideGlScope, "Critical Error", "END/SYSTEM called within SUB _GL's scope"},
    {kImageTableExhausted, "Critical Error #2", "Out of memory"},
    {kImageMemoryExhausted, "Critical Error #3", "Out of memory"},
    {kStaticStorageExhausted, "Critical Error #4", "Out of memory"},
    {kConventionalBlockTooLarge, "Critical Error #5", "Out of memory"},
    {kConventionalAreaFull, "Critical Error #6", "Out of memory"},
    {kConventionalNodesExhausted, "Critical Error #7", "Out of memory"},
    {kFreeDescriptorsExhausted, "Critical Error #8", "Out of memory"},
    {kConventionalListExhausted, "Critical Error #9", "Out of memory"},
    {kHeapListExhausted, "Critical Error #10", "Out of memory"},
    {kTemporaryListExhausted, "Critical Error #11", "Out of memory"},
    {kTextHeapExhausted, "Critical Error #12", "Out of memory"},
    {kDataBlockFull, "Critical Error #13", "Out of memory"},
    {kStringRecordNoRoom, "Critical Error #14", "Out of memory"},
    {kFixedRecordNoRoom, "Critical Error #15", "Out of memory"},
    {kInputSnapshotExhausted, "Critical Error #16", "Out of memory"},
    {kInputSecondSnapshotExhausted, "Critical Error #17", "Out of memory"},
    {kMemoryBlocksExhausted, "Critical Error #18", "Out of memory"},
};
// The count covers the nine named critical errors plus the seventeen numbers from 502 to 518, so
// adding a critical code to the enum without a row here fails the build.
static_assert(std::size(kCriticalErrors) == 26, "9 named critical errors and 502 to 518");

}  // namespace

// Scans the message rows in order and returns the first match. Because the parameter is unsigned,
// a negative number can never match a row. Numbers 300 to 313 get their messages here even though
// ReportError treats them as critical.
const char* ErrorMessage(uint32_t n) {
  for (const ErrorText& row : kErrorMessages) {
    // Every enumerator is positive, so casting to uint32_t keeps its value and the comparison
    // happens in n's own type.
    if (static_cast<uint32_t>(row.number) == n) return row.message;
  }
  // Covers numbers with no dialog row. For example, 11 (division by zero) has only a critical box
  // and 999 matches nothing, so both get this text under "Line:" in ErrorDialogText.
  return "Unprintable error";
}

// RaiseError calls this before recording anything, so a number found here never becomes
// pendingError. For example, n = 503 fills the caption "Critical Error #3" and the text "Out of
// memory", and RaiseError then ends the process with that box.
bool FindCriticalError(int32_t n, CriticalErrorBox* box) {
  for (const CriticalText& row : kCriticalErrors) {
    // Compares as signed int32_t, so a negative n simply matches nothing. RaiseError turns zero
    // and negatives into 5 only after this lookup.
    if (row.number == n) {
      *box = CriticalErrorBox{row.caption, row.text};
      // *box is written only on a match, so on a miss the caller's zero-initialised box stays as
      // it was.
      return true;
    }
  }
  // The result is false for every ordinary number, including the memory-block errors 300 to 313.
  // RaiseError records those like any other error and leaves the dialog to treat them as critical.
  return false;
}

}  // namespace runtime
