// Window-test routine: two runtime errors, so that two error boxes appear; the first answered
// Yes continues, the second answered No ends the program.
#include <cstring>

#include "core/core.h"
#include "platform/platform.h"
#include "screen/screen.h"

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
  RaiseError(9);
  STMT_CHECK(140);
  Say("after no");  // never reached
  STMT_CHECK(150);
  EndStatement();
}
