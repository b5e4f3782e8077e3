// The statement helpers of the analysis program: its declarations, array elements, PRINT of
// numbers, INPUT forms, INKEY$, string assignment and GOSUB/RETURN.
#include <cmath>
#include <cstring>

#include "display/input.h"
#include "platform/platform.h"
#include "program.h"

namespace trevana {

ProgramData program;

namespace {

constexpr int32_t kUpperBound = 50;  // DIM A(50): elements 0 to 50
// The longest pause of a key loop when no key is waiting. A key, an event, Break or the
// shutdown ends the pause at once, so it only bounds how late a pause request is noticed.
constexpr uint32_t kKeyPollMs = 50;

// DIM A(50) AS SINGLE, static (RUN zeroes it).
ArrayDescriptor* DimSingleArray() {
  ArrayDescriptor* a = DimStaticArray(0, kUpperBound, sizeof(float));
  return a;
}

BasicString* DimString() {
  BasicString* s = NewString(0, false);
  RegisterProgramString(s);
  return s;
}

// The element offset of subscript s, or 0 with error 9 raised.
int32_t ElementOffset(ArrayDescriptor* array, float subscript, bool* inRange) {
  // A subscript that is not a number or lies beyond 32 bits has no element: without this test
  // its conversion would wrap to an arbitrary element (0 for most such values) without error 9.
  if (!(std::fabs(subscript) < 2147483648.0f)) {
    *inRange = false;
    return CheckSubscript(-1, int32_t(array->count));
  }
  // Nearest integer, ties to even (the default rounding mode), as every subscript is rounded.
  const int64_t offset = int64_t(std::lrintf(subscript)) - int64_t(array->lowerBound);
  const int64_t count = int64_t(array->count);
  *inRange = offset >= 0 && offset < count;
  // CheckSubscript compares as unsigned; an offset beyond 32 bits is out of range already.
  const int32_t checked = *inRange ? int32_t(offset) : -1;
  return CheckSubscript(checked, int32_t(count));
}

// One INPUT of a single, then the park check every INPUT is followed by.
void InputSingle(float* target, int32_t newlineAfter) {
  InputStatement({InputTarget::Single(target)}, newlineAfter);
  if (exitInProgress.load(std::memory_order_relaxed) != 0) ParkProgramThread();
}

int32_t lastReturnPoint = 0;  // the number popped by the latest RETURN

}  // namespace

void DeclareProgramData() {
  if (program.created) return;
  program.v = reinterpret_cast<ProgramVariables*>(StaticAlloc(sizeof(ProgramVariables)));
  std::memset(program.v, 0, sizeof(ProgramVariables));
  RegisterProgramNumbers(program.v, sizeof(ProgramVariables));
  program.axleX = DimSingleArray();
  program.axleP = DimSingleArray();
  program.axlePos = DimSingleArray();
  program.axleOrd = DimSingleArray();
  program.ilX = DimSingleArray();
  program.ilY = DimSingleArray();
  program.ilDefined = DimString();
  program.optionKey = DimString();
  program.created = true;
}

float Read(ArrayDescriptor* array, float subscript) {
  bool inRange = false;
  const int32_t offset = ElementOffset(array, subscript, &inRange);
  return reinterpret_cast<const float*>(array->data)[offset];
}

void Store(ArrayDescriptor* array, float subscript, float value) {
  bool inRange = false;
  const int32_t offset = ElementOffset(array, subscript, &inRange);
  if (!inRange) return;
  reinterpret_cast<float*>(array->data)[offset] = value;
}

float* ElementTarget(ArrayDescriptor* array, float subscript) {
  bool inRange = false;
  const int32_t offset = ElementOffset(array, subscript, &inRange);
  return reinterpret_cast<float*>(array->data) + offset;
}

void InputQuestion(float* target) {
  PrintString(NewLiteralString("? "), false);
  InputSingle(target, 1);
}

void InputInline(float* target) {
  InputSingle(target, 0);
}

void InputRowEnd(float* target) {
  InputSingle(target, 1);
}

BasicString* Inkey() {
  // Read before the look: a key that arrives after it ends the pause below at once.
  const int32_t seen = programWake.load(std::memory_order_acquire);
  BasicString* key = ReadInkey();
  if (key->length == 0) WaitForProgramWake(seen, kKeyPollMs);
  return key;
}

void AssignText(BasicString* s, const char* literal) {
  AssignString(s, NewLiteralString(literal));
}

void AssignValue(BasicString* s, BasicString* value) {
  AssignString(s, value);
}

bool Equals(BasicString* s, const char* literal) {
  const size_t n = std::strlen(literal);
  return size_t(s->length) == n && std::memcmp(s->text, literal, n) == 0;
}

void Gosub(int32_t returnPoint, void (*subroutine)()) {
  GosubPush(returnPoint);
  lastReturnPoint = 0;
  subroutine();
  // RETURN continues after the GOSUB that owns the popped number; this program's GOSUBs and
  // RETURNs always pair, so any other number means the stack was disturbed.
  if (lastReturnPoint != returnPoint && !ErrorPending()) RaiseError(kReturnWithoutGosub);
}

void ReturnStatement() {
  lastReturnPoint = GosubPop();
}

}  // namespace trevana
