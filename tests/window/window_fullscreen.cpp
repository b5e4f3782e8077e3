// Window-test routine: some text, then full screen keeping the frame's aspect; waits at END.
#include <cstring>

#include "display/display_internal.h"
#include "ground/ground_internal.h"
#include "lifecycle/lifecycle_internal.h"
#include "screen/screen_internal.h"

using namespace runtime;

namespace {
void Say(const char* text) {
  PrintBytes(reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(std::strlen(text)), true);
}
}  // namespace

void ProgramMainRoutine() {
  ColorStatement(14, 1, 0, 3);
  STMT_CHECK(10);
  Say("Full screen with a letterbox");
  STMT_CHECK(20);
  SetFullScreen(3, 0);
  STMT_CHECK(30);
  EndStatement();
}
