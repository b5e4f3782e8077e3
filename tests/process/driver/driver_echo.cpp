// Process-test routine for the driver: text with colours, INPUT, then SCREEN 12 with lines,
// text and INPUT, then END.
#include <cstring>

#include "display/input_internal.h"
#include "ground/ground_internal.h"
#include "lifecycle/lifecycle_internal.h"
#include "screen/screen_internal.h"
#include "values/values_internal.h"

using namespace runtime;

namespace {

// Prints a NUL-terminated literal: strlen gives the byte count, and the newline flag decides
// whether the cursor moves to the next line.
void Say(const char* text, bool newline) {
  PrintBytes(reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(std::strlen(text)),
             newline);
}

// After each INPUT returns, an exit already under way parks the program thread instead of letting
// it run on to the next statement.
void AfterInput() {
  if (exitInProgress.load(std::memory_order_relaxed) != 0) ParkProgramThread();
}

}  // namespace

void ProgramMainRoutine() {
  // Every STMT below is given this one mark along with its own line number.
  const uint32_t mark = TemporaryMark();
  // The same string takes all three string answers; each INPUT overwrites the previous one.
  BasicString* name = NewString(0, false);
  float value = 0;

  ColorStatement(14, 1, 0, 3);
  STMT(10, mark);
  Say("Driver test", true);
  STMT(20, mark);
  ColorStatement(7, 0, 0, 3);
  STMT(30, mark);
  Say("Name? ", false);
  STMT(40, mark);
  InputStatement({InputTarget::String(name)}, 1);
  AfterInput();
  STMT(50, mark);
  Say("Hello, ", false);
  PrintString(name, true);
  STMT(60, mark);
  Say("Number? ", false);
  STMT(70, mark);
  InputStatement({InputTarget::Single(&value)}, 1);
  AfterInput();
  STMT(80, mark);
  Say("Twice", false);
  PrintSingle(value * 2);
  PrintEnd();
  STMT(90, mark);
  Say("Enter for graphics? ", false);
  STMT(92, mark);
  // This answer only waits for Enter before the mode switch.
  InputStatement({InputTarget::String(name)}, 1);
  AfterInput();
  STMT(94, mark);

  // SCREEN 12 comes first, so the line from (0, 0) to (639, 479) joins opposite corners of the 640
  // x 480 screen.
  ScreenStatement(12, 0, 0, 0, 0, 1);
  STMT(100, mark);
  LineStatement(0, 0, 639, 479, 14, 0, 0, 9);
  STMT(110, mark);
  LineStatement(100, 100, 199, 149, 12, 2, 0, 9);
  STMT(120, mark);
  LocateStatement(20, 30, 0, 0, 0, 3);
  STMT(130, mark);
  Say("Graphics text", true);
  STMT(140, mark);
  Say("Value? ", false);
  STMT(150, mark);
  InputStatement({InputTarget::Single(&value)}, 1);
  AfterInput();
  STMT(160, mark);
  Say("Got", false);
  PrintSingle(value);
  PrintEnd();
  STMT(170, mark);
  EndStatement();
}
