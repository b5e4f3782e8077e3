// Window-test routine: three runtime errors, so that three error boxes appear; the first two
// answered Yes continue, the third answered No ends the program.
#include <cstring>

#include "ground/ground_internal.h"
#include "lifecycle/lifecycle_internal.h"
#include "platform/platform.h"
#include "screen/screen_internal.h"

using namespace runtime;

namespace {
void Say(const char* text) {
  PrintBytes(reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(std::strlen(text)), true);
}
}  // namespace

void ProgramMainRoutine() {
  Say("before the errors");
  STMT_CHECK(10);
  Sleep(300);  // let the window show its first frame
  RaiseError(5);
  STMT_CHECK(120);
  Say("after yes");
  STMT_CHECK(130);
  RaiseError(6);
  STMT_CHECK(135);
  Say("after the mouse's yes");
  STMT_CHECK(136);
  RaiseError(9);
  STMT_CHECK(140);
  Say("after no");  // never reached
  STMT_CHECK(150);
  EndStatement();
}
