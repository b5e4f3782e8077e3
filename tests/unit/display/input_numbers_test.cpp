// The INPUT editor's number rules, driven as tables of field texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "display/input_internal.h"

using namespace runtime;

namespace {

// One ParseHexOctal row: the text, the kind returned (1 for &H, 2 for &O, 0 for a refused text, as
// the rows pair them) and the value it yields.
struct HexCase {
  const char* text;
  int32_t kind;
  uint64_t value;
};

TEST(ParseHexOctalTest, Table) {
  // A prefix typed so far, even "" or "&", is accepted with value 0. The long rows mark the 64-bit
  // edge. After &H, 16 digits fit and a 17th is refused. After &O, 22 digits fit only when the
  // first is 0 or 1, since 22 octal digits span 66 bits.
  const HexCase cases[] = {
      {"", 1, 0},
      {"&", 1, 0},
      {"&H", 1, 0},
      {"&h", 1, 0},
      {"&O", 2, 0},
      {"&o", 2, 0},
      {"&HFF", 1, 255},
      {"&hff", 1, 255},
      {"&HfFfF", 1, 0xFFFF},
      {"&O17", 2, 15},
      {"&HFFFFFFFFFFFFFFFF", 1, 0xFFFFFFFFFFFFFFFFull},
      {"&H10000000000000000", 0, 0},  // 19 characters
      {"&O1777777777777777777777", 2, 0xFFFFFFFFFFFFFFFFull},
      {"&O2777777777777777777777", 0, 0},  // 24 characters must start 0 or 1
      {"&O8", 0, 0},
      {"&HG", 0, 0},
      {"&B1", 0, 0},
      {"12", 0, 0},
      {"-&H1", 0, 0},
  };
  for (const HexCase& c : cases) {
    // v starts at 99 so that an accepted row whose value was never written fails. On refused rows
    // v is not checked at all.
    uint64_t v = 99;
    EXPECT_EQ(ParseHexOctal(c.text, &v), c.kind) << c.text;
    if (c.kind != 0) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

struct IntCase {
  const char* text;
  int32_t bits;
  bool isUnsigned;
  bool accepted;
  int64_t value;  // as the signed (or unsigned) value of the stored bits
};

// Reads the low bits that a target of the given size would keep, signed or unsigned, so 0xFFFF in
// a 16-bit signed field compares as -1. At 64 bits the pattern is taken as it is, so an unsigned
// 18446744073709551615 also compares as -1.
int64_t StoredValue(uint64_t bits, int32_t size, bool isUnsigned) {
  switch (size) {
    case 8:
      return isUnsigned ? int64_t{static_cast<uint8_t>(bits)} : int64_t{static_cast<int8_t>(bits)};
    case 16:
      return isUnsigned ? int64_t{static_cast<uint16_t>(bits)}
                        : int64_t{static_cast<int16_t>(bits)};
    case 32:
      return isUnsigned ? int64_t{static_cast<uint32_t>(bits)}
                        : int64_t{static_cast<int32_t>(bits)};
    default:
      return static_cast<int64_t>(bits);
  }
}

TEST(IntegerFieldTest, Table) {
  // An empty field or a lone "-" is accepted as 0 while typing. Leading zeros, a plus sign, spaces
  // and a decimal point are refused. Decimal text must fit the signed or unsigned range of the
  // width. &H and &O text is judged by its bit pattern, so &HFFFF in 16 signed bits is -1. A hex
  // text longer than &H plus width/4 digits is refused even when its extra digit is a leading
  // zero.
  const IntCase cases[] = {
      {"", 16, false, true, 0},
      {"32767", 16, false, true, 32767},
      {"32768", 16, false, false, 0},
      {"-32768", 16, false, true, -32768},
      {"-32769", 16, false, false, 0},
      {"-", 16, false, true, 0},
      {"&HFFFF", 16, false, true, -1},
      {"&H10000", 16, false, false, 0},
      {"&H0FFFF", 16, false, false, 0},  // 7 characters: longer than &H plus 4 digits
      {"&O177777", 16, false, true, -1},
      {"&O1777777", 16, false, false, 0},
      {"05", 16, false, false, 0},
      {"0", 16, false, true, 0},
      {"-0", 16, false, true, 0},
      {"-05", 16, false, false, 0},
      {"+5", 16, false, false, 0},
      {"+", 16, false, false, 0},
      {"5 ", 16, false, false, 0},
      {" ", 16, false, false, 0},
      {"1.5", 16, false, false, 0},
      {"65535", 16, true, true, 65535},
      {"65536", 16, true, false, 0},
      {"-1", 16, true, false, 0},
      {"127", 8, false, true, 127},
      {"128", 8, false, false, 0},
      {"-128", 8, false, true, -128},
      {"255", 8, true, true, 255},
      {"&HFF", 8, false, true, -1},
      {"2147483647", 32, false, true, 2147483647},
      {"2147483648", 32, false, false, 0},
      {"-2147483648", 32, false, true, -2147483648LL},
      {"4294967295", 32, true, true, 4294967295LL},
      {"&HFFFFFFFF", 32, false, true, -1},
      {"9223372036854775807", 64, false, true, INT64_MAX},
      {"9223372036854775808", 64, false, false, 0},
      {"-9223372036854775808", 64, false, true, INT64_MIN},
      {"-9223372036854775809", 64, false, false, 0},
      {"10000000000000000000", 64, false, false, 0},
      {"18446744073709551615", 64, true, true, -1},
      {"18446744073709551616", 64, true, false, 0},
      {"&HFFFFFFFFFFFFFFFF", 64, false, true, -1},
      {"012", 64, false, false, 0},
      {"-", 64, false, true, 0},
      {"-1", 64, true, false, 0},
  };
  for (const IntCase& c : cases) {
    InputNumber n = CheckIntegerField(c.text, c.bits, c.isUnsigned);
    EXPECT_EQ(n.accepted, c.accepted) << c.text << " bits " << c.bits;
    // The value is compared only when both the row and the result accept, so a wrong acceptance is
    // reported once, by the line above.
    if (c.accepted && n.accepted) {
      EXPECT_EQ(StoredValue(n.integerBits, c.bits, c.isUnsigned), c.value) << c.text;
    }
  }
}

struct FloatCase {
  const char* text;
  int32_t bits;
  bool accepted;
  double value;
};

TEST(FloatFieldTest, Table) {
  // Fractional texts for 32 bits take at most 8 significant digits: "1234567.8" passes and
  // "1234567.89" does not. Zeros right after the point do not count, as "0.00000001" shows. A
  // value beyond the float range, or below its smallest subnormal, is refused even when the digits
  // pass. An exponent may still be unfinished ("5E-" reads as 5) but may not start with 0. The D
  // exponent is accepted only in the 64-bit rows.
  const FloatCase cases[] = {
      {"", 32, true, 0},
      {"3.1415926", 32, true, 3.1415926f},
      {"3.14159265", 32, false, 0},
      {"1E38", 32, true, 1e38f},
      {"1E39", 32, false, 0},
      {"3.4E38", 32, true, 3.4e38f},
      {"3.5E38", 32, false, 0},
      {"3.402823E38", 32, true, 3.402823e38f},
      {"3.402824E38", 32, false, 0},
      {"3.4028239E38", 32, false, 0},  // passes the digit rules, overflows: refused
      {"1.3E-45", 32, false, 0},
      {"1.4E-45", 32, true, 1.4e-45f},
      {"1E-46", 32, false, 0},
      {"0.0", 32, true, 0},
      {"0.", 32, true, 0},
      {"0", 32, true, 0},
      {"00", 32, false, 0},
      {"0.5", 32, true, 0.5f},
      {"-0.5", 32, true, -0.5f},
      {".5", 32, true, 0.5f},
      {"-", 32, true, 0},
      {".", 32, true, 0},
      {"5.", 32, true, 5},
      {"5.E", 32, false, 0},
      {"5.0E3", 32, true, 5000},
      {"5E", 32, true, 5},
      {"5E-", 32, true, 5},
      {"5E+", 32, true, 5},
      {"5E+2", 32, true, 500},
      {"5E-2", 32, true, 0.05f},
      {"5E05", 32, false, 0},
      {"5E0", 32, true, 5},
      {"E5", 32, false, 0},
      {"-E", 32, false, 0},
      {"+5", 32, false, 0},
      {"05", 32, false, 0},
      {"0E1", 32, false, 0},
      {" ", 32, false, 0},
      {"1 ", 32, false, 0},
      {"5D3", 32, false, 0},
      {"0.0E3", 32, false, 0},
      {"0.00000001", 32, true, 1e-8f},
      {"12345678", 32, true, 12345678},
      {"1234567.8", 32, true, 1234567.8f},
      {"1234567.89", 32, false, 0},
      {"0.12345678", 32, true, 0.12345678f},
      {"0.123456789", 32, false, 0},
      {"0.000000000000000000000000000000000000000000001", 32, false, 0},  // 44 zeros
      {"&H10", 32, true, 16},
      {"5D3", 64, true, 5000},
      {"1.7976931E308", 64, true, 1.7976931e308},
      {"1.7976932E308", 64, false, 0},
      {"1E309", 64, false, 0},
      {"4.9E-324", 64, true, 4.9e-324},
      {"4.8E-324", 64, false, 0},
      {"1234567890123456", 64, true, 1234567890123456.0},
      {"12345678901234567", 64, true, 12345678901234567.0},  // digit limits bind fractions only
      {"1234567890.1234567", 64, false, 0},
      // Extended: read as a DOUBLE and widened; past the DOUBLE range the keystroke is refused.
      {"1E400", 256, false, 0},
      {"1.7976932E308", 256, false, 0},
      {"1.7976931E308", 256, true, 1.7976931e308},
      {"1E99999", 256, false, 0},
      {"2.5", 256, true, 2.5},
  };
  for (const FloatCase& c : cases) {
    InputNumber n = CheckFloatField(c.text, c.bits);
    EXPECT_EQ(n.accepted, c.accepted) << c.text << " bits " << c.bits;
    if (!c.accepted || !n.accepted) continue;
    // Both sides are narrowed to float, so the result and the case's float literal need only round
    // to the same float.
    if (c.bits == 32) {
      EXPECT_EQ(static_cast<float>(n.value), static_cast<float>(c.value)) << c.text;
    } else {
      EXPECT_EQ(static_cast<double>(n.value), c.value) << c.text;
    }
  }
}

// An extended target holds the DOUBLE nearest the text, widened: not the extended value
// nearest it.
TEST(InputNumbersTest, ExtendedTargetsHoldTheWidenedDouble) {
  struct Row {
    const char* text;
    double reference;  // the DOUBLE nearest the text
  };
  // Each row pairs a text with the double literal nearest it. The field must return exactly that
  // double converted to long double, including the subnormal 1E-320.
  for (const Row& r :
       {Row{"1.1", 1.1}, Row{"0.1", 0.1}, Row{"-3.3", -3.3}, Row{"1E-5", 1e-5},
        Row{"123456789.123456", 123456789.123456}, Row{"1E-320", 1e-320}, Row{"5D-3", 5e-3}}) {
    // 256 is the width these rows use for an extended target.
    const InputNumber n = CheckFloatField(r.text, 256);
    ASSERT_TRUE(n.accepted) << r.text;
    EXPECT_EQ(n.value, static_cast<long double>(r.reference)) << r.text;
  }
  // 1.1L is the long double literal for the same text, and the check expects it to differ from the
  // widened double that the field returns.
  EXPECT_NE(CheckFloatField("1.1", 256).value, 1.1L);
  EXPECT_EQ(CheckFloatField("1E-400", 256).value, 0.0L) << "below the DOUBLE range: zero";
}

}  // namespace
