// Process-test routine: two ordinary errors; the first dialog is answered Yes, the second No.
#include "spine_say.h"

using namespace runtime;

void ProgramMainRoutine() {
  Say("first");
  STMT_CHECK(100);
  RaiseError(9);
  Say("skipped with the error pending");  // the rest of the statement does nothing
  STMT_CHECK(206);
  Say("after yes");
  STMT_CHECK(207);
  RaiseError(6);
  STMT_CHECK(300);
  Say("after no");  // never reached: No ends the program
  STMT_CHECK(301);
  EndStatement();
}
