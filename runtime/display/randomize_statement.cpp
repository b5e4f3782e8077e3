// RANDOMIZE: a value sets the seed in the values layer; without one the seed is asked for.
#include <cstring>

#include "display/input.h"
#include "display/randomize.h"
#include "ground/ground.h"
#include "screen/screen.h"
#include "values/numeric_functions.h"

namespace runtime {

void RandomizeStatement(double value, int32_t kind) {
  if (ErrorPending()) return;
  if (kind != RandomizeNoValue) {
    RandomizeFromValue(value, kind == RandomizeUsingValue);
    return;
  }
  static constexpr char prompt[] = "Random-number seed (-32768 to 32767)? ";
  PrintBytes(reinterpret_cast<const uint8_t*>(prompt), static_cast<int32_t>(std::strlen(prompt)),
             false);
  int16_t seed = 0;
  InputStatement({InputTarget::Integer(&seed)}, 1);
  // INPUT returns early when the program is stopping: the shutdown is waiting for this thread.
  if (exitInProgress.load(std::memory_order_relaxed) != 0) ParkProgramThread();
  if (ErrorPending()) return;
  RandomizeFromInteger(seed);
}

}  // namespace runtime
