// Internals of the keyboard and INPUT that their files and tests share: the key table and
// the line editor's number rules (pure). Other layers use input.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "display/input.h"

namespace runtime {

// The key table: per key its scan code and its translation for each modifier variant
// (0 none, 1 Shift, 2 Ctrl, 3 Alt, 4 keypad, 5 and 6 unused, 7 keypad with Shift). A
// translation below 256 is a character, one with bits 8-15 set an extended key (value / 256
// is its scan), 0 means the combination gives nothing. Index: characters 0-255, extended
// codes 256 + code / 256, keypad codes 256 + (code - 100000) or 512 + (code - 200000).
struct KeyTableEntry {
  int32_t base;        // the key's unshifted value (informational)
  int32_t scan;        // PC scan code, 0 when the key has none
  int32_t variant[8];  // translations per modifier variant
};
constexpr int kKeyTableSize = 528;
extern const KeyTableEntry keyTable[kKeyTableSize];

// ---- Number rules of the line editor (pure; text = one field as typed) ----------------------

// &H / &O literal: returns 0 when the text is not one, 1 hexadecimal, 2 octal; value out.
// "" and "&" give 1 with value 0.
int32_t ParseHexOctal(std::string_view text, uint64_t* value);

// Result of checking one field against a numeric type.
struct InputNumber {
  bool accepted = false;     // false: the keystroke that made this text is taken back
  uint64_t integerBits = 0;  // integer targets: the value's bits (low `bits` bits stored)
  long double value = 0;     // floating targets: the value to store
};
// Integer of 8, 16, 32 or 64 bits, signed or unsigned.
InputNumber CheckIntegerField(std::string_view text, int32_t bits, bool isUnsigned);
// Floating point: bits 32 single, 64 double, 256 extended. A D exponent letter counts as E
// for double and extended fields and is refused for single.
InputNumber CheckFloatField(std::string_view text, int32_t bits);

}  // namespace runtime
