// STR$: the text of every numeric type (integers with a sign position; SINGLE with 7 and DOUBLE
// with 16 significant digits, in fixed or exponent notation).
//
// The floating-point forms start from the value written in scientific notation, correctly
// rounded to nearest (std::to_chars gives the same digits as the C library's "%.*E", faster).
// The fixed notation is then built from those digits: rounding the value to the number of
// significant digits that remain after the trailing zeros are dropped gives exactly those
// digits, so a second conversion is never needed.
#include <charconv>
#include <cmath>
#include <cstring>

#include "values/values_internal.h"

namespace runtime {

namespace {

// The value's first `precision` + 1 significant digits (correctly rounded) and the decimal
// exponent of the first one. v is finite and not zero.
void ScientificDigits(double v, int precision, char* digits, int* exponent) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(v),
                              std::chars_format::scientific, precision);
  const char* p = buffer;
  digits[0] = *p++;
  if (precision > 0) ++p;  // the "."
  for (int i = 1; i <= precision; ++i) digits[i] = *p++;
  ++p;  // "e"
  const bool negative = *p++ == '-';
  int e = 0;
  while (p < result.ptr) e = e * 10 + (*p++ - '0');
  *exponent = negative ? -e : e;
}

int32_t NonFiniteText(double v, char* out) {
  const char* text = std::isnan(v) ? " NAN" : (v < 0 ? "-INF" : " INF");
  std::memcpy(out, text, 4);
  return 4;
}

// Writes sign, digits and exponent in the fixed or exponent form.
// digits holds `count` significant digits (no trailing zeros), count >= 1.
int32_t BuildText(bool negative, const char* digits, int count, int e, bool fixed, char letter,
                  char* out) {
  char* p = out;
  *p++ = negative ? '-' : ' ';
  if (fixed) {
    if (e >= 0) {
      for (int i = 0; i <= e; ++i) *p++ = i < count ? digits[i] : '0';
      if (count > e + 1) {
        *p++ = '.';
        for (int i = e + 1; i < count; ++i) *p++ = digits[i];
      }
    } else {
      // Below 1: the "0" before the point is left out.
      *p++ = '.';
      for (int i = 0; i < -e - 1; ++i) *p++ = '0';
      for (int i = 0; i < count; ++i) *p++ = digits[i];
    }
  } else {
    *p++ = digits[0];
    if (count > 1) {
      *p++ = '.';
      for (int i = 1; i < count; ++i) *p++ = digits[i];
    }
    *p++ = letter;
    *p++ = e < 0 ? '-' : '+';
    int magnitude = e < 0 ? -e : e;
    if (magnitude > 99) *p++ = static_cast<char>('0' + magnitude / 100);
    *p++ = static_cast<char>('0' + magnitude / 10 % 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
  }
  return static_cast<int32_t>(p - out);
}

inline int SignificantCount(const char* digits, int count) {
  while (count > 0 && digits[count - 1] == '0') --count;
  return count;
}

int32_t ZeroText(char* out) {
  out[0] = ' ';
  out[1] = '0';
  return 2;
}

// Writes the decimal digits of v into out, returns their count.
int32_t Digits(uint64_t v, char* out) {
  auto result = std::to_chars(out, out + 20, v);
  return static_cast<int32_t>(result.ptr - out);
}

BasicString* TextString(const char* text, int32_t length, uint32_t room) {
  BasicString* s = NewString(room, true);
  std::memcpy(s->text, text, static_cast<size_t>(length));
  s->length = length;
  return s;
}

}  // namespace

int32_t FormatSingle(float value, char* out) {
  const double v = value;  // widened exactly
  if (!std::isfinite(v)) return NonFiniteText(v, out);
  if (v == 0) return ZeroText(out);
  char digits[8];
  int e;
  ScientificDigits(v, 6, digits, &e);
  const int count = SignificantCount(digits, 7);
  const bool fixed = e <= 6 && e - count >= -8;
  return BuildText(std::signbit(v), digits, count, e, fixed, 'E', out);
}

int32_t FormatDouble(double v, char* out) {
  if (!std::isfinite(v)) return NonFiniteText(v, out);
  if (v == 0) return ZeroText(out);
  char digits[17];
  int e;
  ScientificDigits(v, 15, digits, &e);
  if (digits[15] == '9') {
    // A 16th digit 9 is representation noise (434.99999999999994): use 15 digits instead.
    char sixteen[16];
    std::memcpy(sixteen, digits, sizeof sixteen);
    const int sixteenExponent = e;
    ScientificDigits(v, 14, digits, &e);
    digits[15] = '0';
    if (e == 15 && sixteenExponent == 15) {
      // Sixteen integer digits: the fixed notation shows the units digit, which is the 16th
      // significant digit rounded, so the 16-digit form is the one printed.
      std::memcpy(digits, sixteen, sizeof sixteen);
    }
  }
  const int count = SignificantCount(digits, 16);
  const bool fixed = e <= 15 && e - count >= -17;
  return BuildText(std::signbit(v), digits, count, e, fixed, 'D', out);
}

int32_t FormatInteger(int64_t v, char* out) {
  out[0] = v < 0 ? '-' : ' ';
  const uint64_t magnitude = v < 0 ? uint64_t(0) - static_cast<uint64_t>(v) : uint64_t(v);
  return 1 + Digits(magnitude, out + 1);
}

int32_t FormatUnsigned(uint64_t v, char* out) {
  out[0] = ' ';
  return 1 + Digits(v, out + 1);
}

BasicString* StrSingle(float v) {
  char text[singleTextRoom];
  return TextString(text, FormatSingle(v, text), singleTextRoom);
}

BasicString* StrDouble(double v) {
  char text[doubleTextRoom];
  return TextString(text, FormatDouble(v, text), doubleTextRoom);
}

BasicString* StrExtended(long double v) {
  return StrDouble(static_cast<double>(v));
}

BasicString* StrInteger(int16_t v) {
  char text[24];
  return TextString(text, FormatInteger(v, text), 6);
}

BasicString* StrLong(int32_t v) {
  char text[24];
  return TextString(text, FormatInteger(v, text), 11);
}

BasicString* StrInteger64(int64_t v) {
  char text[24];
  return TextString(text, FormatInteger(v, text), 20);
}

BasicString* StrUnsigned(uint64_t v) {
  char text[24];
  return TextString(text, FormatUnsigned(v, text), 21);
}

}  // namespace runtime
