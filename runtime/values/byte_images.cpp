// HEX$ and OCT$, the byte images of numbers (MKI$/CVI and their family for every type) and the
// MBF conversions (the binary floating-point format of early PC BASICs).
//
// MBF layout: SINGLE in 4 bytes, DOUBLE in 8; the last byte is the exponent (0 means the value
// 0), the byte before it holds the sign in its top bit, the rest is the mantissa without its
// leading 1. An MBF value is 1.m x 2^(E - 129): the SINGLE exponent is E - 2, the DOUBLE
// exponent E + 894.
#include <bit>
#include <cmath>
#include <cstring>

#include "ground/error_codes.h"
#include "ground/ground.h"
#include "values/string_functions.h"
#include "values/values.h"

namespace runtime {

namespace {

inline BasicString* EmptyTemporary() {
  return NewString(0, true);
}

BasicString* Image(const void* bytes, int32_t length) {
  if (ErrorPending()) return EmptyTemporary();
  return NewStringCopy(bytes, length, true);
}

// The first `length` bytes of s into out; error 5 when s is shorter (out left zero).
bool ReadImage(const BasicString* s, void* out, int32_t length) {
  if (ErrorPending()) return false;
  if (s->length < length) {
    RaiseError(kIllegalFunctionCall);
    return false;
  }
  std::memcpy(out, s->text, static_cast<size_t>(length));
  return true;
}

inline bool ValidBitWidth(int32_t bits) {
  return bits >= 1 && bits <= 64;
}
inline uint64_t LowBitsMask(int32_t bits) {
  return bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
}

// The low `count` digits of u in base 2^shift, most significant first.
int32_t WriteDigits(uint64_t u, int32_t count, int32_t shift, char* out) {
  static constexpr char digits[] = "0123456789ABCDEF";
  const uint64_t mask = (uint64_t{1} << shift) - 1;
  for (int32_t i = 0; i < count; ++i) {
    out[count - 1 - i] = digits[(u >> (shift * i)) & mask];
  }
  return count;
}

// Digits needed for a non-negative value in base 2^shift (at least 1).
int32_t DigitCount(uint64_t u, int32_t shift) {
  int32_t count = 1;
  while (count * shift < 64 && (u >> (count * shift)) != 0) ++count;
  return count;
}

BasicString* NumberText(const char* text, int32_t length) {
  return NewStringCopy(text, length, true);
}

// A floating-point argument of HEX$ / OCT$ as a 64-bit integer; false (error 6) when it does
// not fit.
bool FloatArgument(long double value, int64_t* out) {
  if (!(std::fabs(value) < 0x1p63L)) {
    RaiseError(kOverflow);
    return false;
  }
  *out = RoundToInteger64(value);
  return true;
}

}  // namespace

// ---- HEX$ and OCT$
// -------------------------------------------------------------------------------

int32_t FormatHex(int64_t value, int32_t digits, char* out) {
  const auto u = static_cast<uint64_t>(value);
  if (value >= 0) return WriteDigits(u, DigitCount(u, 4), 4, out);
  // The digits that keep the sign: up to the highest digit that is not F, and one more when
  // that digit would read as positive (below 8) and is not already the top one.
  int32_t needed = 0;
  for (int32_t position = 16; position >= 1; --position) {
    const uint64_t digit = (u >> (4 * (position - 1))) & 15;
    if (digit != 15) {
      needed = position + ((digit < 8 && position != 16) ? 1 : 0);
      break;
    }
  }
  int32_t width = digits;
  if (needed > digits) width = needed <= 4 ? 4 : needed <= 8 ? 8 : 16;
  return WriteDigits(u, width, 4, out);
}

int32_t FormatOct(int64_t value, int32_t bits, char* out) {
  const auto u = static_cast<uint64_t>(value);
  if (value >= 0) return WriteDigits(u, DigitCount(u, 3), 3, out);
  int32_t highestZero = 0;
  for (int32_t position = 64; position >= 1; --position) {
    if (((u >> (position - 1)) & 1) == 0) {
      highestZero = position;
      break;
    }
  }
  int32_t width = bits;
  if (highestZero >= bits) width = highestZero <= 15 ? 16 : highestZero <= 31 ? 32 : 64;
  const uint64_t kept = u & LowBitsMask(width);
  return WriteDigits(kept, (width + 2) / 3, 3, out);
}

BasicString* HexFunction(int64_t value, int32_t digits) {
  if (ErrorPending()) return EmptyTemporary();
  char text[24];
  return NumberText(text, FormatHex(value, digits, text));
}

BasicString* OctFunction(int64_t value, int32_t bits) {
  if (ErrorPending()) return EmptyTemporary();
  char text[24];
  return NumberText(text, FormatOct(value, bits, text));
}

BasicString* HexFloatFunction(long double value) {
  if (ErrorPending()) return EmptyTemporary();
  int64_t v = 0;
  if (!FloatArgument(value, &v)) return EmptyTemporary();
  return HexFunction(v, 8);
}

BasicString* OctFloatFunction(long double value) {
  if (ErrorPending()) return EmptyTemporary();
  int64_t v = 0;
  if (!FloatArgument(value, &v)) return EmptyTemporary();
  return OctFunction(v, 32);
}

// ---- MK forms ----------------------------------------------------------------------------------

BasicString* MkByteFunction(int8_t v) {
  return Image(&v, 1);
}
BasicString* MkiFunction(int16_t v) {
  return Image(&v, 2);
}
BasicString* MklFunction(int32_t v) {
  return Image(&v, 4);
}
BasicString* Mk64Function(int64_t v) {
  return Image(&v, 8);
}
BasicString* MksFunction(float v) {
  return Image(&v, 4);
}
BasicString* MkdFunction(double v) {
  return Image(&v, 8);
}

BasicString* MkExtendedFunction(long double v) {
  uint8_t bytes[extendedImageLength] = {};
  static_assert(sizeof(long double) >= 10);
  std::memcpy(bytes, &v, 10);
  return Image(bytes, extendedImageLength);
}

BasicString* MkBitsFunction(uint64_t v, int32_t bits) {
  if (ErrorPending()) return EmptyTemporary();
  if (!ValidBitWidth(bits)) {
    RaiseError(kIllegalFunctionCall);
    return EmptyTemporary();
  }
  const uint64_t kept = v & LowBitsMask(bits);
  uint8_t bytes[8];
  std::memcpy(bytes, &kept, 8);
  return Image(bytes, (bits + 7) / 8);
}

// ---- CV forms ----------------------------------------------------------------------------------

int8_t CvByteFunction(const BasicString* s) {
  int8_t v = 0;
  return ReadImage(s, &v, 1) ? v : 0;
}

int16_t CviFunction(const BasicString* s) {
  int16_t v = 0;
  return ReadImage(s, &v, 2) ? v : 0;
}

int32_t CvlFunction(const BasicString* s) {
  int32_t v = 0;
  return ReadImage(s, &v, 4) ? v : 0;
}

int64_t Cv64Function(const BasicString* s) {
  int64_t v = 0;
  return ReadImage(s, &v, 8) ? v : 0;
}

float CvsFunction(const BasicString* s) {
  float v = 0;
  return ReadImage(s, &v, 4) ? v : 0.0f;
}

double CvdFunction(const BasicString* s) {
  double v = 0;
  return ReadImage(s, &v, 8) ? v : 0.0;
}

long double CvExtendedFunction(const BasicString* s) {
  if (ErrorPending()) return 0;
  if (s->length < extendedImageLength) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  long double v = 0;
  std::memset(&v, 0, sizeof v);
  std::memcpy(&v, s->text, 10);
  return v;
}

uint64_t CvUnsignedBitsFunction(const BasicString* s, int32_t bits) {
  if (ErrorPending()) return 0;
  if (!ValidBitWidth(bits)) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  uint64_t v = 0;
  if (!ReadImage(s, &v, (bits + 7) / 8)) return 0;
  return v & LowBitsMask(bits);
}

int64_t CvBitsFunction(const BasicString* s, int32_t bits) {
  const uint64_t v = CvUnsignedBitsFunction(s, bits);
  if (bits >= 1 && bits < 64 && ((v >> (bits - 1)) & 1) != 0) {
    return static_cast<int64_t>(v | ~LowBitsMask(bits));
  }
  return static_cast<int64_t>(v);
}

// ---- MBF
// -----------------------------------------------------------------------------------------

bool SingleToMbf(float v, uint8_t out[4]) {
  const auto u = std::bit_cast<uint32_t>(v);
  const uint32_t exponent = (u >> 23) & 0xFF;
  // 254 would wrap to the MBF zero exponent; infinities and NaN (255) have no MBF form.
  if (exponent >= 254) return false;
  const uint32_t mantissa = u & 0x7FFFFF;
  out[0] = static_cast<uint8_t>(mantissa);
  out[1] = static_cast<uint8_t>(mantissa >> 8);
  out[2] = static_cast<uint8_t>((u >> 31) << 7 | (mantissa >> 16));
  out[3] = static_cast<uint8_t>(exponent + 2);  // zero and subnormals give 2
  return true;
}

float MbfToSingle(const uint8_t in[4]) {
  const uint32_t exponent = in[3];
  if (exponent == 0) return 0.0f;
  const uint32_t sign = uint32_t{in[2]} >> 7;
  const uint32_t mantissa = (uint32_t{in[2]} & 0x7F) << 16 | uint32_t{in[1]} << 8 | in[0];
  uint32_t bits = 0;
  if (exponent == 1) {
    // 1.m x 2^-128 lies below the smallest normal SINGLE: the nearest subnormal (ties to even)
    // of (2^23 + m) x 2^-151, in units of 2^-149.
    const uint32_t full = 0x800000 | mantissa;
    uint32_t units = full >> 2;
    const uint32_t rest = full & 3;
    if (rest > 2 || (rest == 2 && (units & 1) != 0)) ++units;
    bits = units;
  } else {
    // Exponent byte 2 is what MKSMBF$ writes for zero and subnormals: it reads back as them.
    bits = (exponent - 2) << 23 | mantissa;
  }
  return std::bit_cast<float>(sign << 31 | bits);
}

bool DoubleToMbf(double v, uint8_t out[8]) {
  const auto u = std::bit_cast<uint64_t>(v);
  if ((u << 1) == 0) {  // +0 and -0: the MBF zero
    std::memset(out, 0, 8);
    return true;
  }
  const int32_t exponent = static_cast<int32_t>((u >> 52) & 0x7FF) - 894;
  if (exponent < 1 || exponent > 255) return false;
  const uint64_t mantissa = (u & ((uint64_t{1} << 52) - 1)) << 3;
  const uint64_t image = (u >> 63) << 55 | mantissa | uint64_t(exponent) << 56;
  std::memcpy(out, &image, 8);
  return true;
}

bool MbfToDouble(const uint8_t in[8], double* v) {
  uint64_t image = 0;
  std::memcpy(&image, in, 8);
  const uint64_t exponent = image >> 56;
  if (exponent == 0) {
    *v = 0.0;
    return true;
  }
  const uint64_t mantissa = image & ((uint64_t{1} << 55) - 1);
  if ((mantissa & 7) != 0) {  // the DOUBLE cannot hold the value exactly
    *v = 0.0;
    return false;
  }
  const uint64_t sign = (image >> 55) & 1;
  *v = std::bit_cast<double>(sign << 63 | (exponent + 894) << 52 | mantissa >> 3);
  return true;
}

BasicString* MksmbfFunction(float v) {
  if (ErrorPending()) return EmptyTemporary();
  uint8_t bytes[4];
  if (!SingleToMbf(v, bytes)) {
    RaiseError(kIllegalFunctionCall);
    return EmptyTemporary();
  }
  return Image(bytes, 4);
}

float CvsmbfFunction(const BasicString* s) {
  uint8_t bytes[4];
  if (!ReadImage(s, bytes, 4)) return 0.0f;
  return MbfToSingle(bytes);
}

BasicString* MkdmbfFunction(double v) {
  if (ErrorPending()) return EmptyTemporary();
  uint8_t bytes[8];
  if (!DoubleToMbf(v, bytes)) {
    RaiseError(kIllegalFunctionCall);
    return EmptyTemporary();
  }
  return Image(bytes, 8);
}

double CvdmbfFunction(const BasicString* s) {
  uint8_t bytes[8];
  if (!ReadImage(s, bytes, 8)) return 0.0;
  double v = 0.0;
  if (!MbfToDouble(bytes, &v)) {
    RaiseError(kIllegalFunctionCall);
    return 0.0;
  }
  return v;
}

}  // namespace runtime
