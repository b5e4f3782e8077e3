// Code page 437, the character set of the built-in fonts, and its Unicode equivalents: what
// each character byte looks like on the emulated screen, as text for files and terminals.
#pragma once

#include <cstdint>
#include <string>

namespace runtime {

// Appends the UTF-8 form of a code page 437 byte (0 shows as a space, like an empty cell).
void AppendCp437(std::string* out, uint8_t code);
// The code page 437 byte that shows a Unicode character, or -1 when none does.
int32_t Cp437FromUnicode(uint32_t codePoint);

}  // namespace runtime
