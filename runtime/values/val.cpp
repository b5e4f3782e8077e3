// VAL: numeric text to a number (&H / &O integers, decimal text through a state machine, exact
// integers, everything else converted with extended precision).
#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "ground/ground.h"
#include "values/values_internal.h"

namespace runtime {

namespace {

inline bool IsBlank(uint8_t c) {
  return c == ' ' || c == '\t';
}

// Significant mantissa digits kept; later ones are ignored but still counted as integer digits.
// The converted text (sign, digits, "E", exponent) must fit a 256-character buffer.
constexpr int32_t mantissaDigitLimit = 230;

ValResult RadixValue(const uint8_t* p, int32_t n, int32_t i) {
  while (i < n && IsBlank(p[i])) ++i;
  if (i >= n) return {0, 0};
  const uint8_t selector = p[i++];
  int shift;
  int32_t limit;
  if (selector == 'H' || selector == 'h') {
    shift = 4;
    limit = 16;
  } else if (selector == 'O' || selector == 'o') {
    shift = 3;
    limit = 22;
  } else {
    return {0, 0};
  }
  uint64_t value = 0;
  int32_t counted = 0;
  uint8_t first = 0;
  for (; i < n; ++i) {
    const uint8_t c = p[i];
    if (IsBlank(c)) continue;
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (shift == 4 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (shift == 4 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      break;
    }
    if (digit >= (1 << shift)) break;
    if (counted == 0 && digit == 0) continue;  // leading zeros are not counted
    if (counted == 0) first = c;
    if (++counted > limit) return {0, 6};
    value = (value << shift) | uint64_t(digit);
  }
  if (shift == 3 && counted == 22 && first != '1') return {0, 6};
  return {static_cast<long double>(static_cast<int64_t>(value)), 0};
}

}  // namespace

ValResult ValText(const uint8_t* p, int32_t n) {
  int32_t i = 0;
  while (i < n && IsBlank(p[i])) ++i;
  if (i >= n) return {0, 0};
  if (p[i] == '&') {
    if (n - (i + 1) < 2) return {0, 0};
    return RadixValue(p, n, i + 1);
  }

  enum State { Start, Mantissa, Fraction, ExponentMarker, ExponentDigits };
  State state = Start;
  char digits[256];
  int32_t digitCount = 0;     // significant digits kept
  int64_t integerDigits = 0;  // digits before the point (minus zeros right after it)
  bool significant = false;   // a significant mantissa digit has been met
  bool negative = false;
  bool exponentNegative = false;
  bool exponentSigned = false;
  int64_t exponent = 0;
  int32_t exponentDigits = 0;

  for (; i < n; ++i) {
    const uint8_t c = p[i];
    if (IsBlank(c)) continue;
    if (c >= '0' && c <= '9') {
      if (state == Start || state == Mantissa) {
        state = Mantissa;
        if (!significant && c == '0') continue;
        significant = true;
        ++integerDigits;
        if (digitCount < mantissaDigitLimit) digits[digitCount++] = static_cast<char>(c);
      } else if (state == Fraction) {
        if (!significant) {
          if (c == '0') {
            --integerDigits;
            continue;
          }
          significant = true;
        }
        if (digitCount < mantissaDigitLimit) digits[digitCount++] = static_cast<char>(c);
      } else {
        state = ExponentDigits;
        if (exponentDigits == 0 && c == '0') continue;
        if (exponentDigits == 18) break;
        exponent = exponent * 10 + (c - '0');
        ++exponentDigits;
      }
    } else if (c == '-' || c == '+') {
      if (state == Start) {
        negative = c == '-';
        state = Mantissa;
      } else if (state == ExponentMarker && !exponentSigned) {
        exponentNegative = c == '-';
        exponentSigned = true;
      } else {
        break;
      }
    } else if (c == '.') {
      if (state != Start && state != Mantissa) break;
      state = Fraction;
    } else if (c == 'D' || c == 'd' || c == 'E' || c == 'e') {
      if (state == ExponentMarker || state == ExponentDigits) break;
      state = ExponentMarker;
    } else {
      break;
    }
  }

  if (digitCount == 0) return {0, 0};
  if (exponentNegative) exponent = -exponent;

  // An integer without exponent is returned exactly when it fits 64 bits.
  if (exponent == 0 && integerDigits == digitCount && digitCount <= 19) {
    uint64_t magnitude = 0;
    auto result = std::from_chars(digits, digits + digitCount, magnitude);
    const uint64_t limit = negative ? (uint64_t(1) << 63) : (uint64_t(1) << 63) - 1;
    if (result.ec == std::errc() && magnitude <= limit) {
      const long double v = static_cast<long double>(magnitude);
      return {negative ? -v : v, 0};
    }
  }

  // The digits as an integer mantissa with a decimal exponent (no locale-dependent point).
  char text[256];
  int32_t length = 0;
  if (negative) text[length++] = '-';
  for (int32_t k = 0; k < digitCount; ++k) text[length++] = digits[k];
  text[length++] = 'E';
  const int64_t scale = integerDigits + exponent - digitCount;
  auto result = std::to_chars(text + length, text + sizeof(text) - 1, scale);
  *result.ptr = '\0';
  const int savedErrno = errno;
  const long double v = std::strtold(text, nullptr);
  errno = savedErrno;
  return {v, 0};
}

long double ValExtended(const BasicString* s) {
  ValResult r = ValText(s->text, s->length);
  if (r.error != 0) RaiseError(r.error);
  return r.value;
}

double ValString(const BasicString* s) {
  return static_cast<double>(ValExtended(s));
}

}  // namespace runtime
