// Process-test routine: a counter printed one statement at a time, then "done" and END.
#include <cstdio>

#include "spine_say.h"

using namespace runtime;

void ProgramMainRoutine() {
  for (int32_t n = 1; n <= 400; ++n) {
    char text[16];
    std::snprintf(text, sizeof text, "n=%d", static_cast<int>(n));
    LocateStatement(1, 1, 0, 0, 0, 3);
    Say(text, false);
    STMT_CHECK(100);
    Sleep(10);
    STMT_CHECK(110);
  }
  Say("");
  Say("done");
  STMT_CHECK(200);
  EndStatement();
}
