// Window-test routine: sets the window title (_TITLE), then waits at END.
#include "core/core.h"
#include "display/display.h"
#include "values/values.h"

void ProgramMainRoutine() {
  const uint32_t mark = TemporaryMark();
  SetWindowTitle(NewLiteralString("Trevana title test"));
  STMT(10, mark);
  EndStatement();
}
