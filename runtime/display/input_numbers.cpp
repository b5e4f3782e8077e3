// The INPUT editor's number rules: whether a field typed so far is a valid number of a
// given type, and its value.
#include <cmath>
#include <cstdlib>
#include <string>

#include "display/input_internal.h"

namespace runtime {

namespace {

// Accepts only the ASCII digits '0' to '9', whatever the locale.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Number of digits of v in the given base.
int32_t DigitCount(uint64_t v, uint64_t base) {
  // The count starts at 1, so v = 0 still has one digit. For example, 255 in base 16 divides once
  // (255 to 15), which gives 2.
  int32_t n = 1;
  while (v >= base) {
    v /= base;
    ++n;
  }
  return n;
}

// Compares digits with a reference of the same place values, digit by digit over at most
// `limit` digits: -1 the digits are smaller, 1 greater, 0 equal as far as compared.
int CompareDigits(const std::string& digits, const char* reference, size_t limit) {
  // The loop stops at the first of three ends: the text, `limit`, or the reference's terminator. A
  // shorter text that matches a prefix therefore compares equal; for example "34" against
  // "3402823" gives 0.
  for (size_t k = 0; k < digits.size() && k < limit && reference[k] != 0; ++k) {
    if (digits[k] < reference[k]) return -1;
    if (digits[k] > reference[k]) return 1;
  }
  return 0;
}

// The default InputNumber: not accepted, with both values zero.
InputNumber Rejected() {
  return InputNumber{};
}

InputNumber AcceptedBits(uint64_t bits) {
  InputNumber r;
  r.accepted = true;
  r.integerBits = bits;
  r.value = 0;
  return r;
}

InputNumber AcceptedValue(long double v) {
  InputNumber r;
  r.accepted = true;
  r.value = v;
  return r;
}

}  // namespace

// The value is zeroed before any return, so the caller always reads a defined value, even when the
// result is 0.
int32_t ParseHexOctal(std::string_view text, uint64_t* value) {
  *value = 0;
  if (text.empty()) return 1;
  if (text[0] != '&') return 0;
  if (text.size() == 1) return 1;
  char kind = text[1];
  uint64_t v = 0;
  if (kind == 'H' || kind == 'h') {
    // "&H" plus at most 16 hex digits is 18 characters. Sixteen hex digits fill 64 bits, so `v`
    // cannot overflow.
    if (text.size() > 18) return 0;
    for (size_t i = 2; i < text.size(); ++i) {
      char c = text[i];
      int d;
      if (IsDigit(c)) {
        d = c - '0';
      } else if (c >= 'A' && c <= 'F') {
        d = c - 'A' + 10;
      } else if (c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
      } else {
        return 0;
      }
      v = v * 16 + static_cast<uint64_t>(d);
    }
    *value = v;
    return 1;
  }
  if (kind == 'O' || kind == 'o') {
    if (text.size() > 24) return 0;
    // Twenty-two octal digits carry 66 bits. With 22 digits the first may only be 0 or 1, which
    // keeps the value within 64 bits.
    if (text.size() == 24 && text[2] != '0' && text[2] != '1') return 0;
    for (size_t i = 2; i < text.size(); ++i) {
      char c = text[i];
      if (c < '0' || c > '7') return 0;
      v = v * 8 + static_cast<uint64_t>(c - '0');
    }
    *value = v;
    // "&O" with no digits still returns 2 with value 0, just as "&H" returns 1, so a half-typed
    // prefix is kept.
    return 2;
  }
  // An '&' followed by any other letter is not a literal. The callers then read the text as
  // decimal, where the '&' fails.
  return 0;
}

InputNumber CheckIntegerField(std::string_view text, int32_t bits, bool isUnsigned) {
  if (text.empty()) return AcceptedBits(0);
  uint64_t hexValue = 0;
  int32_t kind = ParseHexOctal(text, &hexValue);
  // 64-bit targets take their own path because `1 << 64` in the mask below would be undefined.
  if (bits >= 64) {
    // Hex and octal fill all 64 bits as typed: "&HFFFFFFFFFFFFFFFF" stores -1 in a signed target.
    if (kind != 0) return AcceptedBits(hexValue);
    size_t i = 0;
    bool negative = false;
    if (!isUnsigned && text[0] == '-') {
      negative = true;
      i = 1;
      // A lone "-" is accepted as 0 so the user can go on typing digits.
      if (text.size() == 1) return AcceptedBits(0);
    }
    std::string digits(text.substr(i));
    // Leading zeros are refused: "0" and "-0" pass, "01" fails.
    if (digits.size() > 1 && digits[0] == '0') return Rejected();
    for (char c : digits) {
      if (!IsDigit(c)) return Rejected();
    }
    if (isUnsigned) {
      if (digits.size() > 20) return Rejected();
      // Comparing strings is valid here because both sides have 20 digits.
      if (digits.size() == 20 && digits > std::string("18446744073709551615")) return Rejected();
      return AcceptedBits(std::strtoull(digits.c_str(), nullptr, 10));
    }
    if (digits.size() > 19) return Rejected();
    const char* limit = negative ? "9223372036854775808" : "9223372036854775807";
    // The negative limit is one larger, so "-9223372036854775808" passes and "9223372036854775808"
    // fails.
    if (digits.size() == 19 && digits > std::string(limit)) return Rejected();
    std::string whole = (negative ? "-" : "") + digits;
    return AcceptedBits(static_cast<uint64_t>(std::strtoll(whole.c_str(), nullptr, 10)));
  }

  // Here bits < 64, so the shift is defined. For example, 16 bits give max = 65535.
  uint64_t max = (uint64_t{1} << bits) - 1;
  if (kind != 0) {
    if (hexValue > max) return Rejected();
    int32_t digitsOfMax = DigitCount(max, kind == 1 ? 16 : 8);
    // The typed width is capped as well as the value. For 8 bits, max 255 has 2 hex digits, so
    // "&H00F" (5 characters, more than 2 + 2) is refused although its value is 15.
    if (static_cast<int32_t>(text.size()) > digitsOfMax + 2) return Rejected();
    // `hexValue` is already at most max, so the mask changes nothing. "&HFF" into a signed 8-bit
    // target stores bits 0xFF, that is -1.
    return AcceptedBits(hexValue & max);
  }
  uint64_t positiveLimit = max;
  uint64_t negativeLimit = 0;
  if (!isUnsigned) {
    // For 16 signed bits: positiveLimit 32767, negativeLimit 32768.
    positiveLimit = max / 2;
    negativeLimit = positiveLimit + 1;
  }
  size_t i = 0;
  bool negative = false;
  if (!isUnsigned && text[0] == '-') {
    negative = true;
    i = 1;
    if (text.size() == 1) return AcceptedBits(0);
  }
  if (text.size() - i > 1 && text[i] == '0') return Rejected();
  uint64_t magnitude = 0;
  uint64_t limit = negative ? negativeLimit : positiveLimit;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return Rejected();
    magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
    // The check runs after every digit, and limit is below 2^32 here, so `magnitude * 10 + 9`
    // never overflows.
    if (magnitude > limit) return Rejected();
  }
  int64_t v = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  // Negation happens in 64 bits and then the mask is applied. For example, "-1" into 8 bits gives
  // 0xFF...FF & 0xFF = 0xFF.
  return AcceptedBits(static_cast<uint64_t>(v) & max);
}

InputNumber CheckFloatField(std::string_view text, int32_t bits) {
  if (text.empty()) return AcceptedValue(0);
  uint64_t hexValue = 0;
  int32_t kind = ParseHexOctal(text, &hexValue);
  if (kind != 0) {
    // The cast rounds to the target's precision. For example, &HFFFFFFFF as single becomes the
    // nearest float.
    if (bits == 32) return AcceptedValue(static_cast<float>(hexValue));
    if (bits == 64) return AcceptedValue(static_cast<double>(hexValue));
    return AcceptedValue(static_cast<long double>(hexValue));
  }

  // The field is copied because a D exponent letter is rewritten to E below, for strtod.
  std::string field(text);
  const size_t length = field.size();
  size_t i = 0;
  if (field[0] == '-') {
    i = 1;
    if (length == 1) return AcceptedValue(0);
  }
  int32_t integerDigits = 0;
  int32_t fractionDigits = 0;
  int32_t leadingZeros = 0;  // fraction zeros before the first non-zero fraction digit
  bool nonZeroFraction = false;
  char firstFractionDigit = 0;
  std::string significant;  // significant digits in order
  int64_t exponent = 0;
  bool exponentNegative = false;
  bool inExponent = false;
  bool inFraction = false;

  // Integer part.
  if (field[i] == '0') {
    // A leading 0 may only be followed by a point. "0", "0." and "0.5" pass; "05" and "0E5" fail.
    if (i + 1 < length && field[i + 1] != '.') return Rejected();
    ++i;
    if (i < length) inFraction = true;  // field[i] is '.'
  } else {
    while (i < length && IsDigit(field[i])) {
      ++integerDigits;
      significant += field[i];
      ++i;
    }
    if (i < length) {
      char c = field[i];
      if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
        // An exponent needs digits before it, so "E5" and "-E5" fail. ".5" reaches the fraction
        // with no integer digits.
        if (integerDigits == 0) return Rejected();
        inExponent = true;
      } else if (c == '.') {
        inFraction = true;
      } else {
        return Rejected();
      }
    }
  }
  // Fraction.
  if (inFraction) {
    ++i;  // the point
    size_t fractionStart = i;
    while (i < length && IsDigit(field[i])) {
      char c = field[i];
      if (fractionDigits == 0) firstFractionDigit = c;
      ++fractionDigits;
      if (!nonZeroFraction && c == '0') {
        ++leadingZeros;
        // Fraction zeros before the first non-zero digit are significant only after integer
        // digits. "1.05" keeps "105"; "0.05" counts one leading zero and keeps "5".
        if (!significant.empty()) significant += c;
      } else {
        nonZeroFraction = true;
        significant += c;
      }
      ++i;
    }
    if (i < length) {
      char c = field[i];
      bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
      // An exponent after a point needs at least one fraction digit and some significant digit.
      // "1.E5" fails (no digit after the point), and "0.0E5" fails (nothing significant).
      if (!letter || significant.empty() || i == fractionStart) return Rejected();
      inExponent = true;
    }
  }
  // Exponent.
  if (inExponent) {
    char letter = field[i];
    if (letter == 'D' || letter == 'd') {
      if (bits == 32) return Rejected();
      field[i] = 'E';
    }
    ++i;
    if (i < length && (field[i] == '-' || field[i] == '+')) {
      exponentNegative = field[i] == '-';
      ++i;
    }
    // Exponent leading zeros are refused: "1E0" passes, "1E05" fails.
    if (i < length && field[i] == '0' && i + 1 < length) return Rejected();
    for (; i < length; ++i) {
      if (!IsDigit(field[i])) return Rejected();
      // Accumulation stops at 100000 so the int64 cannot overflow. Such an exponent lies far past
      // every position limit below.
      if (exponent < 100000) exponent = exponent * 10 + (field[i] - '0');
    }
  }
  if (exponentNegative) exponent = -exponent;

  // Range and digit checks.
  if (bits == 32 || bits == 64) {
    const bool single = bits == 32;
    // A position is the number of digits before the point, or minus the zeros after it. The max
    // and min digit strings are compared only when a value sits at the limit position.
    const int32_t maxLeadingZeros = single ? 43 : 322;
    const int64_t maxPosition = single ? 39 : 309;
    const char* maxDigits = single ? "3402823" : "17976931";
    const size_t maxCompare = single ? 7 : 8;
    const int64_t minPosition = single ? -44 : -323;
    const char* minDigits = single ? "1401298" : "4940656";
    const int32_t maxDigitCount = single ? 8 : 16;
    int32_t fd = fractionDigits;
    int32_t lz = leadingZeros;
    // A single fraction digit of 0, as in "5.0" or "0.0", counts as no fraction, so it adds
    // nothing to the digit and zero limits.
    if (fractionDigits == 1 && firstFractionDigit == '0') {
      fd = 0;
      lz = 0;
    }
    if (lz > maxLeadingZeros) return Rejected();
    if (integerDigits > 0 || nonZeroFraction) {
      // For example, "123E2" has position 3 + 2 = 5, and "0.005" has position -2.
      int64_t position = (integerDigits > 0 ? integerDigits : -lz) + exponent;
      if (position > maxPosition) return Rejected();
      // At the top position the leading digits decide. For single, "3E38" has position 39 and "3"
      // ties the prefix of "3402823", so it passes; "4E38" fails.
      if (position == maxPosition && CompareDigits(significant, maxDigits, maxCompare) > 0) {
        return Rejected();
      }
      if (fd > 0) {
        // Only typed fraction digits count toward the limit. For single, "1.2345678" (8 digits)
        // passes and "1.23456789" fails; "0.001234567890" has 12 - 2 = 10 significant digits and
        // fails.
        if (integerDigits == 0 && fd - lz > maxDigitCount) return Rejected();
        if (integerDigits > 0 && integerDigits + fd > maxDigitCount) return Rejected();
      }
      if (position < minPosition) return Rejected();
      // "1E-45" for single has position -44 and ties "1401298", so it passes; "1E-46" (position
      // -45) fails.
      if (position == minPosition && CompareDigits(significant, minDigits, 7) < 0) {
        return Rejected();
      }
    }
  }

  // Conversion of the longest valid beginning ("1E-" converts as 1, "-." as 0).
  if (bits == 32) {
    float v = std::strtof(field.c_str(), nullptr);
    // Any overflow missed by the digit checks is caught after conversion.
    if (!std::isfinite(v)) return Rejected();
    return AcceptedValue(v);
  }
  if (bits == 64) {
    double v = std::strtod(field.c_str(), nullptr);
    if (!std::isfinite(v)) return Rejected();
    return AcceptedValue(v);
  }
  // Extended precision: read as a DOUBLE and widened, so 1.1 stores the DOUBLE nearest 1.1;
  // a text past the DOUBLE range would overflow and is refused like the other types.
  const double v = std::strtod(field.c_str(), nullptr);
  if (!std::isfinite(v)) return Rejected();
  return AcceptedValue(static_cast<long double>(v));
}

}  // namespace runtime
