// Process-test routine: an integer division by zero is critical error 11.
#include "spine_say.h"

namespace {
volatile int32_t zero = 0;  // read at run time, so the division happens
}

void ProgramMainRoutine() {
  Say("dividing");
  STMT_CHECK(10);
  volatile int32_t quotient = 7 / zero;
  (void)quotient;
  Say("never");
  STMT_CHECK(20);
  EndStatement();
}
