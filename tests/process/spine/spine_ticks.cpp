// Process-test routine: the frame thread keeps the BIOS tick count at 0000:046C.
#include <cstdlib>

#include "spine_say.h"
#include "values/values_internal.h"

using namespace runtime;

namespace {

int32_t ReadTicks() {
  DefSegStatement(0, 1);
  int32_t ticks = Peek(0x46C) | (Peek(0x46D) << 8) | (Peek(0x46E) << 16);
  DefSegStatement(0, 0);
  return ticks;
}

}  // namespace

void ProgramMainRoutine() {
  WaitInStatements(100, 10);
  int32_t first = ReadTicks();
  WaitInStatements(500, 20);
  int32_t second = ReadTicks();
  int32_t expected = static_cast<int32_t>(BiosTicksFor(TimeOfDayMs()));
  // 18.2 ticks a second: about 9 in half a second; the count lags at most one frame pass.
  Say(second > first ? "ticks advance" : "ticks stand still");
  Say(std::abs(expected - second) <= 2 ? "ticks follow the clock" : "ticks are off");
  STMT_CHECK(30);
  EndStatement();
}
