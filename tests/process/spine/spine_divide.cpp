// Process-test routine: an integer division by zero is critical error 11.
#include "spine_say.h"

using namespace runtime;

namespace {
volatile int32_t zero = 0;  // read at run time, so the division happens

// The hardware trap is what is tested, so the sanitizer's own check stays out of the way.
__attribute__((no_sanitize("integer-divide-by-zero"))) void Divide() {
  volatile int32_t quotient = 7 / zero;
  (void)quotient;
}
}  // namespace

void ProgramMainRoutine() {
  Say("dividing");
  STMT_CHECK(10);
  Divide();
  Say("never");
  STMT_CHECK(20);
  EndStatement();
}
