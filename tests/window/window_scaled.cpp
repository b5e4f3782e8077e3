// Window-test routine: allows resizing with nearest-pixel stretching, prints some coloured
// text and waits at END.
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
  SetResizePolicy(1, 1);
  ColorStatement(15, 4, 0, 3);
  STMT_CHECK(10);
  Say("Stretched 1:2");
  STMT_CHECK(20);
  ColorStatement(10, 0, 0, 3);
  STMT_CHECK(30);
  Say("Nearest-pixel sampling keeps every pixel whole");
  STMT_CHECK(40);
  EndStatement();
}
