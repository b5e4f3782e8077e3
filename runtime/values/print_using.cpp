// PRINT USING: number preparation, the field scanner, the formatting of one field, and the item
// operations on BasicStrings.
#include "values/print_using.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ground/error_codes.h"
#include "ground/ground.h"

namespace runtime {

// ================================================================================================
// Preparation
// ================================================================================================

namespace {

// Digits of a magnitude into out (no terminator); returns their count.
int32_t MagnitudeDigits(uint64_t v, char* out) {
  const auto result = std::to_chars(out, out + 20, v);
  return static_cast<int32_t>(result.ptr - out);
}

// The scientific text with 255 decimals (the "% .255E" form: 256 significant digits, correctly
// rounded) of a finite double: D = the 256 mantissa digits, E = written exponent - 255.
void PrepareScientific(double v, char letter, PreparedNumber* out) {
  char text[300];
  const auto result =
      std::to_chars(text, text + sizeof text, std::fabs(v), std::chars_format::scientific, 255);
  out->digits[0] = text[0];
  std::memcpy(out->digits + 1, text + 2, 255);  // after "d."
  const char* p = text + 257;                   // "e"
  const bool negativeExponent = p[1] == '-';
  int32_t e = 0;
  for (p += 2; p < result.ptr; ++p) e = e * 10 + (*p - '0');
  out->count = 256;
  out->exponent = (negativeExponent ? -e : e) - 255;
  out->negative = std::signbit(v);
  out->letter = letter;
}

}  // namespace

void PrepareInteger(int64_t value, PreparedNumber* out) {
  const uint64_t magnitude =
      value < 0 ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  out->count = MagnitudeDigits(magnitude, out->digits);
  out->exponent = 0;
  out->negative = value < 0;
  out->letter = 'E';
}

void PrepareUnsigned(uint64_t value, PreparedNumber* out) {
  out->count = MagnitudeDigits(value, out->digits);
  out->exponent = 0;
  out->negative = false;
  out->letter = 'E';
}

bool PrepareSingle(float value, PreparedNumber* out) {
  if (!std::isfinite(value)) return false;
  PrepareScientific(static_cast<double>(value), 'E', out);
  return true;
}

bool PrepareDouble(double value, PreparedNumber* out) {
  if (!std::isfinite(value)) return false;
  PrepareScientific(value, 'D', out);
  return true;
}

bool PrepareExtended(long double value, PreparedNumber* out) {
  if (!std::isfinite(value)) return false;
  // Sign position, up to 4,933 integer digits, the point, 255 decimals.
  char text[5300];
  const int written = std::snprintf(text, sizeof text, "% .255Lf", value);
  if (written < 258 || written >= static_cast<int>(sizeof text)) return false;
  const char* digits = text + 1;
  const char* point = std::strchr(digits, '.');
  if (point == nullptr) return false;
  const int32_t integerDigits = static_cast<int32_t>(point - digits);
  out->negative = text[0] == '-';
  out->letter = 'F';
  // All integer and fraction digits, E = -255; past 1,024 digits (values above about 10^768,
  // which have no fraction) the first 1,024 are kept and E rises by the number left out: the
  // digits after the first twenty of an extended value are not significant anyway.
  const int32_t total = integerDigits + 255;
  const int32_t kept = total < usingDigitLimit ? total : usingDigitLimit;
  const int32_t fromInteger = integerDigits < kept ? integerDigits : kept;
  std::memcpy(out->digits, digits, static_cast<size_t>(fromInteger));
  std::memcpy(out->digits + fromInteger, point + 1, static_cast<size_t>(kept - fromInteger));
  out->count = kept;
  out->exponent = -255 + (total - kept);
  // A value below 1 drops the integer "0" and the zeros after the point, as the scientific
  // forms of SINGLE and DOUBLE do; a zero keeps them (its digits are all "0").
  int32_t lead = 0;
  while (lead < kept && out->digits[lead] == '0') ++lead;
  if (lead > 0 && lead < kept) {
    std::memmove(out->digits, out->digits + lead, static_cast<size_t>(kept - lead));
    out->count = kept - lead;
  }
  return true;
}

// ================================================================================================
// The engine
// ================================================================================================

namespace {

struct Field {
  int64_t places = 0;         // P: integer places
  int64_t decimals = 0;       // F: decimal places
  int32_t exponentWidth = 0;  // X: 0, 2 or 3 exponent digits
  bool leadingPlus = false;
  bool trailingPlus = false;
  bool trailingMinus = false;
  bool comma = false;
  bool dollar = false;
  bool asterisk = false;
  bool point = false;
};

// True when `text` starts at format[i] (all of it before the end of the format).
inline bool At(const uint8_t* format, int32_t length, int32_t i, const char* text) {
  for (; *text; ++text, ++i)
    if (i >= length || format[i] != static_cast<uint8_t>(*text)) return false;
  return true;
}

// Scans for a numeric field from `start`; *end is the first character after what the scan
// took. True when the scan is a numeric field.
bool ScanNumericField(const uint8_t* format, int32_t length, int32_t start, Field* field,
                      int32_t* end) {
  Field f;
  int state = 0;
  int32_t i = start;
  while (i < length) {
    const uint8_t c = format[i];
    if (state <= 1) {
      if (c == '#') {
        ++f.places;
        state = 2;
        ++i;
      } else if (c == '.') {
        f.point = true;
        state = 3;
        ++i;
      } else if (At(format, length, i, "**$")) {
        f.asterisk = f.dollar = true;
        f.places = 2;
        state = 2;
        i += 3;
      } else if (At(format, length, i, "**")) {
        f.asterisk = true;
        f.places = 2;
        state = 2;
        i += 2;
      } else if (At(format, length, i, "$$")) {
        f.dollar = true;
        f.places = 1;
        state = 2;
        i += 2;
      } else if (state == 0 && c == '+') {
        f.leadingPlus = true;
        state = 1;
        ++i;
      } else {
        break;
      }
      continue;
    }
    if (state == 2 && (c == '#' || c == ',')) {
      ++f.places;
      if (c == ',') f.comma = true;
      ++i;
      continue;
    }
    if (state == 2 && c == '.') {
      f.point = true;
      state = 3;
      ++i;
      continue;
    }
    if (state == 3 && c == '#') {
      ++f.decimals;
      ++i;
      continue;
    }
    if (state <= 3 && At(format, length, i, "^^^^^")) {
      f.exponentWidth = 3;
      state = 4;
      i += 5;
      continue;
    }
    if (state <= 3 && At(format, length, i, "^^^^")) {
      f.exponentWidth = 2;
      state = 4;
      i += 4;
      continue;
    }
    if (c == '+' || c == '-') {  // the sign belongs to the field and ends it
      (c == '+' ? f.trailingPlus : f.trailingMinus) = true;
      ++i;
    }
    break;
  }
  *end = i;
  *field = f;
  return state >= 2 && (f.places > 0 || f.decimals > 0);
}

// A string field at `start`: "&" (width -1: the whole string), "!" or "\ ... \" with only
// spaces between. False when the character starts none.
bool ScanStringField(const uint8_t* format, int32_t length, int32_t start, int64_t* width,
                     int32_t* end) {
  const uint8_t c = format[start];
  if (c == '&' || c == '!') {
    *width = c == '&' ? -1 : 1;
    *end = start + 1;
    return true;
  }
  if (c != '\\') return false;
  int32_t i = start + 1;
  while (i < length && format[i] == ' ') ++i;
  if (i >= length || format[i] != '\\') return false;
  *width = i - start + 1;
  *end = i + 1;
  return true;
}

// The digit string incremented at its last used digit: the digits from `used` on become zero,
// a carry runs through nines and may add a new leading digit (n grows, E stays).
void RoundUp(PreparedNumber* d, int64_t used) {
  for (int64_t i = used; i < d->count; ++i) d->digits[i] = '0';
  int64_t i = used - 1;
  while (i >= 0 && d->digits[i] == '9') d->digits[i--] = '0';
  if (i >= 0) {
    ++d->digits[i];
    return;
  }
  if (d->count <= usingDigitLimit) {
    std::memmove(d->digits + 1, d->digits, static_cast<size_t>(d->count));
    ++d->count;
  } else {
    // Full: the last digit (a zero by now) makes room, and the exponent keeps the value.
    std::memmove(d->digits + 1, d->digits, static_cast<size_t>(d->count - 1));
    ++d->exponent;
  }
  d->digits[0] = '1';
}

inline int32_t DecimalDigitCount(int64_t v) {
  uint64_t m = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
  int32_t n = 1;
  while (m >= 10) {
    m /= 10;
    ++n;
  }
  return n;
}

// Formats a prepared number into a numeric field, appending to out.
void FormatNumber(const Field& f, const PreparedNumber& prepared, std::string* out) {
  PreparedNumber d;
  d.count = prepared.count;
  d.exponent = prepared.exponent;
  d.negative = prepared.negative;
  d.letter = prepared.letter;
  std::memcpy(d.digits, prepared.digits, static_cast<size_t>(prepared.count));
  const bool signSpec = f.leadingPlus || f.trailingPlus || f.trailingMinus;
  const size_t mark = out->size();
  bool rounded = false;
  for (;;) {
    out->resize(mark);
    int64_t places = f.places, decimals = f.decimals, total = 0;
    int64_t exponentWidth = f.exponentWidth;
    bool point = f.point, signFlag = false, overflow = false, signZero = false;
    int64_t e = d.exponent;
    const int64_t n = d.count;
    // 1. Sign place.
    if (exponentWidth == 0) {
      if (d.negative && !signSpec) {
        --places;
        signFlag = true;
      }
      total = places;
      if (f.comma) places -= places / 4;
    } else if (!signSpec) {
      if (--places == -1) {
        places = 0;
        if (--decimals <= 0) {
          decimals = 0;
          point = false;
          places = 1;
        }
      }
      signFlag = true;
    }
    // 2. A zero shown without integer places needs no integer digit.
    if (places == 0 && e + n == 1 && d.digits[0] == '0') --e;
    const int64_t integerDigits = e + n;  // L
    int64_t used = 0;                     // digits of D placed
    bool nextIsPositionalZero = false;    // the next place lies among the zeros after the point
    const auto nextDigit = [&]() -> char { return used < n ? d.digits[used++] : (++used, '0'); };
    if (exponentWidth == 0) {
      // 3. Overflow: the integer digits do not fit. A negative value whose sign found no
      // place (no integer place at all) does not fit either.
      if (places < integerDigits || places < 0) {
        overflow = true;
        places = integerDigits > 0 ? integerDigits : 0;
        total = f.comma && places > 0 ? places + (places - 1) / 3 : places;
      }
      // 4.
      if (overflow) out->push_back('%');
      if (f.leadingPlus) out->push_back(d.negative ? '-' : '+');
      // 5.
      int64_t shown = integerDigits;  // L'
      if (f.comma && shown > 0) shown += (shown - 1) / 3;
      if (shown < 0) shown = 0;
      int64_t zeros = integerDigits < 0 ? -integerDigits : 0;
      int64_t pad = total - shown;
      bool leadingZero = false;
      if (shown == 0 && pad > 0) {
        leadingZero = true;
        --pad;
      }
      if (pad > 0) out->append(static_cast<size_t>(pad), f.asterisk ? '*' : ' ');
      if (signFlag) out->push_back('-');
      if (f.dollar) out->push_back('$');
      if (leadingZero) out->push_back('0');
      for (int64_t k = shown; k >= 1; --k)
        out->push_back(f.comma && k % 4 == 0 ? ',' : nextDigit());
      if (point) out->push_back('.');
      for (int64_t k = 0; k < decimals; ++k) {
        if (zeros > 0) {
          out->push_back('0');
          --zeros;
        } else {
          out->push_back(nextDigit());
        }
      }
      nextIsPositionalZero = zeros > 0;
    } else {
      // 3. The sign place given back, the exponent shown, and its overflow.
      if (signFlag && !d.negative && places < 1) {
        if (places + 1 == 1 && decimals > 0)
          signZero = true;
        else
          ++places;
      }
      if (places == 0 && decimals == 0) {
        overflow = true;
        places = 1;
      }
      const int64_t shownExponent = places == 0 ? e + n : (e + n - 1) - (places - 1);
      const int32_t exponentDigits = DecimalDigitCount(shownExponent);
      if (exponentDigits > exponentWidth) {
        overflow = true;
        exponentWidth = exponentDigits;
      }
      // 4.
      if (overflow) out->push_back('%');
      if (f.leadingPlus) out->push_back(d.negative ? '-' : '+');
      // 6.
      if (f.dollar) out->push_back('$');
      if (signFlag) out->push_back(d.negative ? '-' : (signZero ? '0' : ' '));
      for (int64_t k = 0; k < places; ++k) out->push_back(nextDigit());
      if (point) out->push_back('.');
      for (int64_t k = 0; k < decimals; ++k) out->push_back(nextDigit());
      // 7. (before the exponent part)
      if (!rounded && used < n && d.digits[used] >= '5') {
        RoundUp(&d, used);
        rounded = true;
        continue;
      }
      out->push_back(d.letter);
      out->push_back(shownExponent < 0 ? '-' : '+');
      char digits[24];
      const uint64_t magnitude =
          shownExponent < 0 ? uint64_t(-shownExponent) : uint64_t(shownExponent);
      const int32_t count = MagnitudeDigits(magnitude, digits);
      out->append(static_cast<size_t>(exponentWidth - count), '0');
      out->append(digits, static_cast<size_t>(count));
    }
    // 7. Rounding half away from zero on the digits (fixed fields).
    if (exponentWidth == 0 && !rounded && !nextIsPositionalZero && used < n &&
        d.digits[used] >= '5') {
      RoundUp(&d, used);
      rounded = true;
      continue;
    }
    // 8.
    if (f.trailingPlus) out->push_back(d.negative ? '-' : '+');
    if (f.trailingMinus) out->push_back(d.negative ? '-' : ' ');
    return;
  }
}

}  // namespace

UsingResult UsingFormatItem(const uint8_t* format, int32_t formatLength, int32_t position,
                            const UsingItem& item, std::string* out) {
  if (position < 0 || position > formatLength) position = 0;
  const bool fromStart = position == 0;
  bool formatted = false, wrapped = false;
  int32_t i = position;
  for (;;) {
    if (i >= formatLength) {
      if (formatted) return {0, 0};
      if (fromStart || wrapped) return {0, kIllegalFunctionCall};  // no field
      wrapped = true;  // the format is reused from its start
      i = 0;
      continue;
    }
    Field field;
    int64_t width = 0;
    int32_t end = i;
    const bool numeric = ScanNumericField(format, formatLength, i, &field, &end);
    if (numeric || ScanStringField(format, formatLength, i, &width, &end)) {
      if (formatted) return {i, 0};
      if (numeric != (item.number != nullptr)) return {0, kTypeMismatch};
      if (numeric) {
        FormatNumber(field, *item.number, out);
      } else {
        const int64_t length = item.text != nullptr && item.length > 0 ? item.length : 0;
        const int64_t taken = width < 0 || length < width ? length : width;
        if (taken > 0) out->append(reinterpret_cast<const char*>(item.text), size_t(taken));
        if (width > taken) out->append(static_cast<size_t>(width - taken), ' ');
      }
      formatted = true;
      i = end;
      continue;
    }
    // Literal text; "_" takes the next character literally (unless it is the last one).
    if (format[i] == '_' && i + 1 < formatLength) ++i;
    out->push_back(static_cast<char>(format[i]));
    ++i;
  }
}

// ================================================================================================
// Item operations
// ================================================================================================

namespace {

// The text of the item being formatted; reused (program thread only).
thread_local std::string usingText;

// Formats one item and appends its text to the destination; raises the engine's error.
int32_t AppendItem(BasicString* format, const UsingItem& item, int32_t position,
                   BasicString* destination) {
  std::string& text = usingText;
  text.clear();
  const UsingResult r = UsingFormatItem(format->text, format->length, position, item, &text);
  if (r.error != 0) {
    RaiseError(r.error);
    return 0;
  }
  if (!text.empty()) {
    BasicString* piece = NewStringCopy(text.data(), static_cast<int32_t>(text.size()), true);
    AssignString(destination, ConcatStrings(destination, piece));
  }
  return r.position;
}

int32_t AppendNumber(BasicString* format, const PreparedNumber& number, int32_t position,
                     BasicString* destination) {
  return AppendItem(format, UsingItem{&number, nullptr, 0}, position, destination);
}

}  // namespace

int32_t PrintUsingInteger(BasicString* format, int64_t value, int32_t position,
                          BasicString* destination) {
  if (ErrorPending()) return 0;
  PreparedNumber number;
  PrepareInteger(value, &number);
  return AppendNumber(format, number, position, destination);
}

int32_t PrintUsingUnsigned(BasicString* format, uint64_t value, int32_t position,
                           BasicString* destination) {
  if (ErrorPending()) return 0;
  PreparedNumber number;
  PrepareUnsigned(value, &number);
  return AppendNumber(format, number, position, destination);
}

int32_t PrintUsingSingle(BasicString* format, float value, int32_t position,
                         BasicString* destination) {
  if (ErrorPending()) return 0;
  PreparedNumber number;
  if (!PrepareSingle(value, &number)) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  return AppendNumber(format, number, position, destination);
}

int32_t PrintUsingDouble(BasicString* format, double value, int32_t position,
                         BasicString* destination) {
  if (ErrorPending()) return 0;
  PreparedNumber number;
  if (!PrepareDouble(value, &number)) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  return AppendNumber(format, number, position, destination);
}

int32_t PrintUsingExtended(BasicString* format, long double value, int32_t position,
                           BasicString* destination) {
  if (ErrorPending()) return 0;
  PreparedNumber number;
  if (!PrepareExtended(value, &number)) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  return AppendNumber(format, number, position, destination);
}

int32_t PrintUsingString(BasicString* format, int32_t position, BasicString* destination,
                         BasicString* item) {
  if (ErrorPending()) return 0;
  const int32_t next =
      AppendItem(format, UsingItem{nullptr, item->text, item->length}, position, destination);
  if (item->temporary) FreeString(item);
  return next;
}

}  // namespace runtime
