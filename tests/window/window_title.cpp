// Window-test routine: sets the window title (_TITLE), then waits at END.
#include "display/display_internal.h"
#include "ground/ground_internal.h"
#include "lifecycle/lifecycle_internal.h"
#include "values/values_internal.h"

using namespace runtime;

void ProgramMainRoutine() {
  const uint32_t mark = TemporaryMark();
  SetWindowTitle(NewLiteralString("Trevana title test"));
  STMT(10, mark);
  EndStatement();
}
