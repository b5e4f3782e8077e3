// The runtime's error texts: the dialog messages and the boxes of the critical errors.
#include <cstddef>

#include "ground/ground_internal.h"

namespace runtime {

namespace {

struct ErrorText {
  uint32_t number;
  const char* message;
};

// Messages of the error dialog, by error number.
constexpr ErrorText kErrorMessages[] = {
    {1, "NEXT without FOR"},
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {8, "Label not defined"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {12, "Illegal in direct mode"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {17, "Cannot continue"},
    {18, "Function not defined"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {26, "FOR without NEXT"},
    {27, "Out of paper"},
    {29, "WHILE without WEND"},
    {30, "WEND without WHILE"},
    {33, "Duplicate label"},
    {35, "Subprogram not defined"},
    {37, "Argument-count mismatch"},
    {38, "Array not defined"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {258, "Invalid handle"},
    {262, "Function unavailable in VAPOR"},
    // Memory-block errors: reported through the dialog, as critical.
    {300, "Memory region out of range"},
    {301, "Invalid size"},
    {302, "Source memory region out of range"},
    {303, "Destination memory region out of range"},
    {304, "Source and destination memory regions out of range"},
    {305, "Source memory has been freed"},
    {306, "Destination memory has been freed"},
    {307, "Memory already freed"},
    {308, "Memory has been freed"},
    {309, "Memory not initialized"},
    {310, "Source memory not initialized"},
    {311, "Destination memory not initialized"},
    {312, "Source and destination memory not initialized"},
    {313, "Source and destination memory have been freed"},
};
static_assert(std::size(kErrorMessages) == 69, "55 ordinary messages and 14 memory-block ones");

struct CriticalText {
  int32_t number;
  const char* caption;
  const char* text;
};

// Errors that RaiseError ends the process with at once.
constexpr CriticalText kCriticalErrors[] = {
    {11, "Critical Error", "Division by zero"},
    {256, "Critical Error", "Out of stack space"},
    {257, "Critical Error #1", "Out of memory"},
    {259, "Critical Error", "Cannot find dynamic library file"},
    {260, "Critical Error", "Sub/Function does not exist in dynamic library"},
    {261, "Critical Error", "Sub/Function does not exist in dynamic library"},
    {263, "Critical Error", "Paths/Filename illegal in VAPOR"},
    {270, "Critical Error", "_GL command called outside of SUB _GL's scope"},
    {271, "Critical Error", "END/SYSTEM called within SUB _GL's scope"},
    {502, "Critical Error #2", "Out of memory"},
    {503, "Critical Error #3", "Out of memory"},
    {504, "Critical Error #4", "Out of memory"},
    {505, "Critical Error #5", "Out of memory"},
    {506, "Critical Error #6", "Out of memory"},
    {507, "Critical Error #7", "Out of memory"},
    {508, "Critical Error #8", "Out of memory"},
    {509, "Critical Error #9", "Out of memory"},
    {510, "Critical Error #10", "Out of memory"},
    {511, "Critical Error #11", "Out of memory"},
    {512, "Critical Error #12", "Out of memory"},
    {513, "Critical Error #13", "Out of memory"},
    {514, "Critical Error #14", "Out of memory"},
    {515, "Critical Error #15", "Out of memory"},
    {516, "Critical Error #16", "Out of memory"},
    {517, "Critical Error #17", "Out of memory"},
    {518, "Critical Error #18", "Out of memory"},
};
static_assert(std::size(kCriticalErrors) == 26, "9 named critical errors and 502 to 518");

}  // namespace

const char* ErrorMessage(uint32_t n) {
  for (const ErrorText& row : kErrorMessages) {
    if (row.number == n) return row.message;
  }
  return "Unprintable error";
}

bool FindCriticalError(int32_t n, CriticalErrorBox* box) {
  for (const CriticalText& row : kCriticalErrors) {
    if (row.number == n) {
      *box = CriticalErrorBox{row.caption, row.text};
      return true;
    }
  }
  return false;
}

}  // namespace runtime
