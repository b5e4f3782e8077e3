// Window-test routine: reads the mouse until a relative movement arrives, then shows it in
// the window title ("moved DX DY") and waits at END.
#include <cstdio>

#include "display/display_internal.h"
#include "display/input_internal.h"
#include "ground/ground_internal.h"
#include "lifecycle/lifecycle_internal.h"
#include "platform/platform.h"
#include "values/values_internal.h"

using namespace runtime;

void ProgramMainRoutine() {
  const uint32_t mark = TemporaryMark();
  for (int i = 0; i < 3000; ++i) {
    while (NextMouseEvent() != 0) {
      const int32_t dx = MouseMoveX(), dy = MouseMoveY();
      if (dx != 0 || dy != 0) {
        char title[64];
        std::snprintf(title, sizeof title, "moved %d %d", dx, dy);
        SetWindowTitle(NewLiteralString(title));
        STMT(30, mark);
        EndStatement();
      }
    }
    Sleep(10);
    STMT(20, mark);
  }
  EndStatement();
}
