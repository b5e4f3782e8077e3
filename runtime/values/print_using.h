// PRINT USING: the formatting engine that turns a format string and a list of items into the
// text the statement prints.
//
// How the pieces meet:
// - A numeric item is first prepared: its decimal digits D (at most 1,024, no sign, no point),
//   their count n, the exponent E with value = D x 10^E, the sign and the exponent letter.
// - The engine walks the format from a position: literal text is copied ("_" quotes the next
//   character), a numeric field ("#", ".", ",", "+", "-", "**", "$$", "**$", "^^^^") or a
//   string field ("&", "!", "\  \") takes the item. After the item the walk goes on through
//   the literal text behind it and stops at the next field, whose start is returned for the
//   next item; at the end of the format it returns 0 and the next item starts afresh.
// - Numbers round half away from zero on their decimal digits; a number wider than its field
//   widens it and is preceded by "%".
//
// The Using* functions are pure (they append to a std::string and return the next position
// and the error they would raise) so that tests drive them in tables; the PrintUsing*
// operations are the runtime's item operations on BasicStrings, which raise the error.
#pragma once

#include <cstdint>
#include <string>

#include "values/values.h"

namespace runtime {

// Digits of a prepared number: 1,024 at most, and room for the new leading digit of a carry.
inline constexpr int32_t usingDigitLimit = 1024;

struct PreparedNumber {
  char digits[usingDigitLimit + 2];  // D: decimal digits, no sign and no point
  int32_t count;                     // n: digits in D
  int32_t exponent;                  // E: the value is D x 10^E
  bool negative;                     // the sign position was "-"
  char letter;                       // exponent letter: 'E', 'D' (DOUBLE) or 'F' (extended)
};

// Preparation of each numeric type. False (and nothing prepared) for infinities and
// not-a-number values, which do not format as digits.
void PrepareInteger(int64_t value, PreparedNumber* out);
void PrepareUnsigned(uint64_t value, PreparedNumber* out);
bool PrepareSingle(float value, PreparedNumber* out);
bool PrepareDouble(double value, PreparedNumber* out);
// Extended values come from their fixed-notation text with 255 decimals. A value below 1 keeps
// no leading zeros in D (so that it shows what the same SINGLE or DOUBLE shows). Above about
// 10^768 the text has more than 1,024 digits: D keeps the first 1,024 significant digits and E
// rises by the number of digits left out (which show as zeros when a field is that wide).
bool PrepareExtended(long double value, PreparedNumber* out);

// One item of the pure engine: a prepared number, or a string (text, length).
struct UsingItem {
  const PreparedNumber* number;  // null for a string item
  const uint8_t* text;           // string item's text
  int32_t length;                // string item's length
};

struct UsingResult {
  int32_t position;  // where the next item's search starts
  int32_t error;     // 0, 5 (no field in the format, a number that is not finite) or 13
};

// Formats one item at `position` of the format, appending to `out`. On an error the text
// appended so far stays and the position is 0. A position outside the format counts as 0.
UsingResult UsingFormatItem(const uint8_t* format, int32_t formatLength, int32_t position,
                            const UsingItem& item, std::string* out);

// The runtime's item operations: each appends to `destination` (a string variable, never a
// temporary) and returns the position for the next item. They do nothing and return 0 while
// an error is pending; errors 5 and 13 as above, with position 0. A temporary string item is
// released; the format is only read.
int32_t PrintUsingInteger(BasicString* format, int64_t value, int32_t position,
                          BasicString* destination);  // every signed integer type
int32_t PrintUsingUnsigned(BasicString* format, uint64_t value, int32_t position,
                           BasicString* destination);  // every unsigned integer type
int32_t PrintUsingSingle(BasicString* format, float value, int32_t position,
                         BasicString* destination);
int32_t PrintUsingDouble(BasicString* format, double value, int32_t position,
                         BasicString* destination);
int32_t PrintUsingExtended(BasicString* format, long double value, int32_t position,
                           BasicString* destination);
int32_t PrintUsingString(BasicString* format, int32_t position, BasicString* destination,
                         BasicString* item);

}  // namespace runtime
