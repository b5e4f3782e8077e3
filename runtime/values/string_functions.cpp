// String functions: substrings, trimming, case, character codes, searching, filling, DATE$,
// TIME$, and the in-place statements MID$, LSET and RSET.
#include "values/string_functions.h"

#include <cstring>
#include <ctime>

#include "ground/error_codes.h"
#include "ground/ground.h"
#include "values/values.h"

namespace runtime {

// Null until a file layer installs a listener; LsetStatement and RsetStatement call it only for a
// destination whose fieldBinding is set, after its bytes have changed.
void (*fieldChangedHook)(BasicString* d) = nullptr;

namespace {

// A string the store lets a function change in place and hand back as its result.
inline bool IsTemporaryHeap(const BasicString* s) {
  // Only such a string may be shortened or rewritten in place and returned; a string with
  // fixedLength, readOnly or inConventional set is copied instead, even when it is a temporary.
  return s->temporary && !s->fixedLength && !s->readOnly && !s->inConventional;
}

inline BasicString* EmptyTemporary() {
  return NewString(0, true);
}

// The bytes [offset, offset + n) of s as the function's result: s itself when that is all of
// it, s shortened in place when it is a temporary heap string, otherwise a new temporary (and s
// released when it is a temporary).
BasicString* Select(BasicString* s, int32_t offset, int32_t n) {
  // The whole range hands back s itself, temporary or not, so nothing is released and nothing is
  // copied.
  if (offset == 0 && n == s->length) return s;
  if (IsTemporaryHeap(s)) {
    // Shortening in place moves the text pointer forward: RIGHT$ of a temporary "HELLO" with n 2
    // gives offset 3, text advanced by 3 and length 2, which is "LO".
    s->text += offset;
    s->length = n;
    return s;
  }
  // NewString may compact the text heap and move s's text: read it only afterwards.
  BasicString* result = NewString(static_cast<uint32_t>(n), true);
  if (n > 0) std::memcpy(result->text, s->text + offset, static_cast<size_t>(n));
  // The copy no longer refers to s, so a temporary argument is released here to keep the ownership
  // rule that the result alone survives.
  if (s->temporary) FreeString(s);
  return result;
}

// UCASE$ / LCASE$: bytes in [first, last] move by `shift`.
BasicString* ChangeCase(BasicString* s, uint8_t first, uint8_t last, int shift) {
  if (ErrorPending()) return EmptyTemporary();
  const int32_t length = s->length;
  int32_t from = 0;
  while (from < length && (s->text[from] < first || s->text[from] > last)) ++from;
  if (from == length) return s;  // nothing to change, whatever kind of string s is
  BasicString* result = s;
  // Bytes are changed only in a temporary heap string; any other string is copied first, so a
  // variable passed to UCASE$ or LCASE$ is never altered.
  if (!IsTemporaryHeap(s)) {
    result = NewString(static_cast<uint32_t>(length), true);
    std::memcpy(result->text, s->text, static_cast<size_t>(length));
    if (s->temporary) FreeString(s);
  }
  uint8_t* text = result->text;
  // The scan starts at the first byte in range, found above; bytes before it need no change.
  for (int32_t i = from; i < length; ++i) {
    if (text[i] >= first && text[i] <= last) text[i] = static_cast<uint8_t>(text[i] + shift);
  }
  return result;
}

BasicString* Filled(int32_t n, uint8_t byte) {
  if (ErrorPending()) return EmptyTemporary();
  // A negative count gives an empty string, so SPACE$(-3) is "" and raises no error.
  if (n < 0) n = 0;
  BasicString* s = NewString(static_cast<uint32_t>(n), true);
  if (n > 0) std::memset(s->text, byte, static_cast<size_t>(n));
  return s;
}

// Two decimal digits of a value 0..99.
inline void TwoDigits(char* out, int v) {
  // The "% 10" on the tens keeps one character even above 99: 123 gives "23".
  out[0] = static_cast<char>('0' + v / 10 % 10);
  out[1] = static_cast<char>('0' + v % 10);
}

// The local time now, or null when the calendar clock or the local time is not available.
const std::tm* LocalNow(std::tm* buffer) {
  const std::time_t now = std::time(nullptr);
  // std::time signals failure with -1 and localtime_r with null; either way the null reaches
  // DateText or TimeText, which raise kIllegalFunctionCall.
  if (now == static_cast<std::time_t>(-1)) return nullptr;
  return localtime_r(&now, buffer);
}

}  // namespace

// ---- Substrings, trimming, case ----------------------------------------------------------------

BasicString* LeftFunction(BasicString* s, int32_t n) {
  if (ErrorPending()) return EmptyTemporary();
  if (n < 0) n = 0;
  // n is clamped to 0..length, so LEFT$ of "ABC" with 5 takes all three bytes and Select returns s
  // itself.
  if (n > s->length) n = s->length;
  return Select(s, 0, n);
}

BasicString* RightFunction(BasicString* s, int32_t n) {
  if (ErrorPending()) return EmptyTemporary();
  if (n < 0) n = 0;
  if (n > s->length) n = s->length;
  return Select(s, s->length - n, n);
}

BasicString* MidFunction(BasicString* s, int32_t p, int32_t n, int32_t lengthPassed) {
  if (ErrorPending()) return EmptyTemporary();
  const int64_t length = s->length;
  int64_t start = p;
  // 64-bit arithmetic keeps "length - start + 1" and the adjustments below from overflowing for
  // extreme p. Without a length, MID$("HELLO", 4) gets count 5 - 4 + 1 = 2, which is "LO".
  int64_t count = lengthPassed ? int64_t{n} : length - start + 1;
  if (start < 1) {
    // Positions before 1 use up part of a passed length: MID$("HELLO", 0, 3) loses one, leaving
    // count 2 from position 1, which is "HE".
    if (lengthPassed) count -= 1 - start;
    start = 1;
    if (!lengthPassed) count = length;
  }
  // An empty result still goes through Select, so the ownership rule (release or reuse s) holds
  // for it too.
  if (count < 1 || start > length) return Select(s, 0, 0);
  if (count > length - start + 1) count = length - start + 1;
  return Select(s, static_cast<int32_t>(start - 1), static_cast<int32_t>(count));
}

BasicString* LtrimFunction(BasicString* s) {
  if (ErrorPending()) return EmptyTemporary();
  int32_t k = 0;
  while (k < s->length && s->text[k] == ' ') ++k;
  return Select(s, k, s->length - k);
}

BasicString* RtrimFunction(BasicString* s) {
  if (ErrorPending()) return EmptyTemporary();
  int32_t n = s->length;
  while (n > 0 && s->text[n - 1] == ' ') --n;
  return Select(s, 0, n);
}

BasicString* UcaseFunction(BasicString* s) {
  return ChangeCase(s, 'a', 'z', 'A' - 'a');
}

BasicString* LcaseFunction(BasicString* s) {
  return ChangeCase(s, 'A', 'Z', 'a' - 'A');
}

// ---- Strings made from numbers -----------------------------------------------------------------

BasicString* ChrFunction(int32_t code) {
  if (ErrorPending()) return EmptyTemporary();
  if (code < 0 || code > 255) {
    RaiseError(kIllegalFunctionCall);
    return EmptyTemporary();
  }
  BasicString* s = NewString(1, true);
  s->text[0] = static_cast<uint8_t>(code);
  return s;
}

BasicString* SpaceFunction(int32_t n) {
  return Filled(n, ' ');
}

BasicString* StringFunction(int32_t n, int32_t code) {
  // Only the low byte of the code is used, so 321 becomes 65.
  return Filled(n, static_cast<uint8_t>(code & 255));
}

BasicString* VarptrFunction(int32_t type, int32_t offset) {
  if (ErrorPending()) return EmptyTemporary();
  BasicString* s = NewString(3, true);
  // Three bytes: the type, then the low and high bytes of offset; bits of offset above 16 are
  // dropped.
  s->text[0] = static_cast<uint8_t>(type);
  s->text[1] = static_cast<uint8_t>(offset);
  s->text[2] = static_cast<uint8_t>(offset >> 8);
  return s;
}

// ---- Calendar clock
// ------------------------------------------------------------------------------

BasicString* DateText(const std::tm* local) {
  if (ErrorPending()) return EmptyTemporary();
  if (local == nullptr) {
    RaiseError(kIllegalFunctionCall);
    return EmptyTemporary();
  }
  char text[10];
  // tm_mon counts from 0 and tm_year from 1900; the four-digit year is written as two pairs, the
  // hundreds and then the last two digits.
  TwoDigits(text, local->tm_mon + 1);
  text[2] = '-';
  TwoDigits(text + 3, local->tm_mday);
  text[5] = '-';
  const int year = local->tm_year + 1900;
  TwoDigits(text + 6, year / 100);
  TwoDigits(text + 8, year % 100);
  // The buffer holds exactly the ten characters and no terminator; the length is passed
  // explicitly.
  return NewStringCopy(text, 10, true);
}

BasicString* TimeText(const std::tm* local) {
  if (ErrorPending()) return EmptyTemporary();
  if (local == nullptr) {
    RaiseError(kIllegalFunctionCall);
    return EmptyTemporary();
  }
  char text[8];
  TwoDigits(text, local->tm_hour);
  text[2] = ':';
  TwoDigits(text + 3, local->tm_min);
  text[5] = ':';
  TwoDigits(text + 6, local->tm_sec);
  return NewStringCopy(text, 8, true);
}

BasicString* DateFunction() {
  std::tm buffer{};
  // While an error is pending the clock is not read, and DateText returns its empty temporary at
  // once.
  return DateText(ErrorPending() ? &buffer : LocalNow(&buffer));
}

BasicString* TimeFunction() {
  std::tm buffer{};
  return TimeText(ErrorPending() ? &buffer : LocalNow(&buffer));
}

// ---- Reading strings ---------------------------------------------------------------------------

int32_t LenFunction(const BasicString* s) {
  return s->length;
}

int32_t AscFunction(const BasicString* s, int32_t p, int32_t positionPassed) {
  if (ErrorPending()) return 0;
  if (!positionPassed) p = 1;
  if (p < 1 || p > s->length) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  return s->text[p - 1];
}

int32_t InstrFunction(int32_t p, const BasicString* s, const BasicString* f, int32_t startPassed) {
  if (ErrorPending()) return 0;
  if (!startPassed) p = 1;
  const int32_t length = s->length;
  const int32_t wanted = f->length;
  // An empty s gives 0 for any p and any f, even an empty f.
  if (length == 0) return 0;
  if (p < 1) {
    // A start before 1 is clamped to 1, except that an empty f then gives 0.
    if (wanted == 0) return 0;
    p = 1;
  }
  if (p > length) return 0;
  // An empty f is found at the start position itself: INSTR(3, "HELLO", "") is 3.
  if (wanted == 0) return p;
  // A search that cannot fit f before the end of s fails early; the 64-bit sum cannot overflow.
  if (int64_t{p} + wanted - 1 > length) return 0;
  const uint8_t* from = s->text + (p - 1);
  const void* found =
      memmem(from, static_cast<size_t>(length - (p - 1)), f->text, static_cast<size_t>(wanted));
  if (found == nullptr) return 0;
  // The byte offset from the start of s is made 1-based, so a match at the first byte gives 1.
  return static_cast<int32_t>(static_cast<const uint8_t*>(found) - s->text) + 1;
}

// ---- In-place statements -----------------------------------------------------------------------

void MidStatement(BasicString* d, int32_t p, int32_t n, int32_t lengthPassed, BasicString* r) {
  if (ErrorPending() || d == EmptyString || d->readOnly) return;
  int64_t position = p;
  // Without a length, all of r is the upper bound, then clamped by d's room and r's bytes.
  int64_t count = lengthPassed ? int64_t{n} : int64_t{r->length};
  int64_t skipped = 0;
  if (position < 1) {
    // Positions before 1 skip as many bytes of r: MID$(d, -1) = "ABCDE" gives skipped 2, count 3,
    // and "CDE" written at position 1.
    skipped = 1 - position;
    count -= skipped;
    position = 1;
  }
  if (count < 1 || position > d->length) return;
  if (count > d->length - position + 1) count = d->length - position + 1;
  if (count > r->length - skipped) count = r->length - skipped;
  if (count < 1) return;
  uint8_t* to = d->text + (position - 1);
  const uint8_t* from = r->text + skipped;
  // memmove allows d and r to overlap; when the source and target bytes coincide there is nothing
  // to copy.
  if (to != from) std::memmove(to, from, static_cast<size_t>(count));
}

void LsetStatement(BasicString* d, BasicString* r) {
  if (ErrorPending() || d == EmptyString || d == SpaceString || d->readOnly) return;
  // The copy is limited to the shorter length; a longer r is cut, and d's length never changes.
  const int32_t n = r->length < d->length ? r->length : d->length;
  if (n > 0 && d->text != r->text) std::memmove(d->text, r->text, static_cast<size_t>(n));
  if (d->length > n) std::memset(d->text + n, ' ', static_cast<size_t>(d->length - n));
  if (d->fieldBinding != nullptr && fieldChangedHook != nullptr) fieldChangedHook(d);
}

void RsetStatement(BasicString* d, BasicString* r) {
  if (ErrorPending() || d == EmptyString || d == SpaceString || d->readOnly) return;
  const int32_t n = r->length < d->length ? r->length : d->length;
  // The spaces go before the copied bytes: a d of length 5 and r "AB" gives fill 3 and "   AB".
  const int32_t fill = d->length - n;
  // The bytes move before the fill, which may cover where they came from when d and r share text.
  if (n > 0) std::memmove(d->text + fill, r->text, static_cast<size_t>(n));
  if (fill > 0) std::memset(d->text, ' ', static_cast<size_t>(fill));
  // The hook is called after every change made here, even when no byte actually differs.
  if (d->fieldBinding != nullptr && fieldChangedHook != nullptr) fieldChangedHook(d);
}

}  // namespace runtime
