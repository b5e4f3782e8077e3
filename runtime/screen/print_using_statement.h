// PRINT USING: the statement that formats its items with the values layer's engine and prints
// the text with the PRINT rules of the write page.
#pragma once

#include <cstdint>

#include "values/values.h"

namespace runtime {

// One item of the statement, as the translated code passes it.
struct UsingArgument {
  enum Kind : int32_t { kInteger, kUnsigned, kSingle, kDouble, kExtended, kString };
  Kind kind;
  int64_t integer;         // kInteger: every signed integer type
  uint64_t unsignedValue;  // kUnsigned: every unsigned integer type
  long double number;      // kSingle, kDouble, kExtended: the value (exact in each type)
  BasicString* string;     // kString (a temporary is released)
};

inline UsingArgument UsingInteger(int64_t v) {
  return {UsingArgument::kInteger, v, 0, 0, nullptr};
}
inline UsingArgument UsingUnsigned(uint64_t v) {
  return {UsingArgument::kUnsigned, 0, v, 0, nullptr};
}
inline UsingArgument UsingSingle(float v) {
  return {UsingArgument::kSingle, 0, 0, v, nullptr};
}
inline UsingArgument UsingDouble(double v) {
  return {UsingArgument::kDouble, 0, 0, v, nullptr};
}
inline UsingArgument UsingExtended(long double v) {
  return {UsingArgument::kExtended, 0, 0, v, nullptr};
}
inline UsingArgument UsingString(BasicString* s) {
  return {UsingArgument::kString, 0, 0, 0, s};
}

// PRINT USING format; items [;]: the items are formatted in order (each starting where the
// previous one left the format) into one text, which is printed as one PRINT item, followed by
// a new line unless the statement ends with ";". Errors 5 and 13 of the engine print nothing.
// A temporary format is released.
void PrintUsingStatement(BasicString* format, const UsingArgument* items, int32_t count,
                         bool newline);

}  // namespace runtime
