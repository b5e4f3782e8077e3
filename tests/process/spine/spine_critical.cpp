// Process-test routine: a critical error (an exhausted store) ends the program at once.
#include "spine_say.h"

using namespace runtime;

void ProgramMainRoutine() {
  Say("before");
  STMT_CHECK(10);
  RaiseError(503);
  Say("never");
  STMT_CHECK(20);
  EndStatement();
}
