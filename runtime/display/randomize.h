// RANDOMIZE: the one numeric statement that may ask the user (through INPUT) for its seed.
#pragma once

#include <cstdint>

namespace runtime {

enum : int32_t {
  RandomizeNoValue = 0,    // RANDOMIZE: prompts for a seed
  RandomizeValue = 1,      // RANDOMIZE v
  RandomizeUsingValue = 2  // RANDOMIZE USING v: the same v restarts the same sequence
};

// RANDOMIZE [USING] [v]. Without a value it prints "Random-number seed (-32768 to 32767)? "
// and reads a 16-bit integer with INPUT. Nothing while an error is pending. Program thread.
void RandomizeStatement(double value, int32_t kind);

}  // namespace runtime
