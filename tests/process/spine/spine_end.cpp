// Process-test routine: a prompt, a short wait in statements, then END.
#include "spine_say.h"

using namespace runtime;

void ProgramMainRoutine() {
  Say("waiting");
  STMT_CHECK(10);
  WaitInStatements(800, 20);
  EndStatement();
}
