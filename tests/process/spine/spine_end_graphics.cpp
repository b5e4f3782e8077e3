// Process-test routine: END on the 640 x 480 graphics screen.
#include "spine_say.h"

using namespace runtime;

void ProgramMainRoutine() {
  ScreenStatement(12, 0, 0, 0, 0, 1);
  STMT_CHECK(10);
  Say("graphics");
  STMT_CHECK(20);
  EndStatement();
}
