// STR$ and VAL: worked examples, edge cases, a reference check against the C library's
// formatted output, and the round trip VAL(STR$(x)).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "values_fixture.h"

using namespace runtime;

namespace {

std::string Single(float v) {
  char out[singleTextRoom];
  return std::string(out, static_cast<size_t>(FormatSingle(v, out)));
}
std::string Double(double v) {
  char out[doubleTextRoom];
  return std::string(out, static_cast<size_t>(FormatDouble(v, out)));
}

// The SINGLE and DOUBLE forms computed the long way: "% .6E" / "% .15E" from the C library,
// then "% .*f" for the fixed notation with its "0" deleted. Finite values only.
std::string ReferenceForm(double v, bool isDouble) {
  char e[64];
  int mantissaDigits = isDouble ? 16 : 7;
  std::snprintf(e, sizeof e, isDouble ? "% .15E" : "% .6E", v);
  std::string digits;
  digits += e[1];
  digits.append(e + 3, static_cast<size_t>(mantissaDigits - 1));
  int exponent = std::atoi(std::strchr(e, 'E') + 1);
  if (isDouble && digits[15] == '9') {
    std::snprintf(e, sizeof e, "% .14E", v);
    digits = std::string(1, e[1]) + std::string(e + 3, 14) + "0";
    exponent = std::atoi(std::strchr(e, 'E') + 1);
  }
  int count = mantissaDigits;
  while (count > 0 && digits[static_cast<size_t>(count - 1)] == '0') --count;
  if (count == 0) return " 0";
  const int maxFixed = isDouble ? 15 : 6;
  const int minDifference = isDouble ? -17 : -8;
  if (exponent <= maxFixed && exponent - count >= minDifference) {
    int d = std::max(count - exponent - 1, 0);
    char f[512];
    std::snprintf(f, sizeof f, "% .*f", d, v);
    std::string text = f;
    if (text[1] == '0') text.erase(1, 1);
    return text;
  }
  std::string text(1, e[0]);
  text += digits[0];
  if (count > 1) text += "." + digits.substr(1, static_cast<size_t>(count - 1));
  text += isDouble ? 'D' : 'E';
  text += exponent < 0 ? '-' : '+';
  char x[16];
  std::snprintf(x, sizeof x, "%02d", std::abs(exponent));
  return text + x;
}

// Half a unit of the last digit a STR$ text shows.
long double HalfUnitOfLastDigit(const std::string& text) {
  size_t letter = text.find_first_of("ED");
  std::string mantissa = text.substr(0, letter);
  int exponent = letter == std::string::npos ? 0 : std::atoi(text.c_str() + letter + 1);
  size_t point = mantissa.find('.');
  int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  return 0.5L * std::pow(10.0L, exponent - decimals);
}

long double Val(const std::string& text) {
  return ValText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()))
      .value;
}

}  // namespace

struct SingleCase {
  float value;
  const char* text;
};

TEST(SingleForm, WorkedExamplesAndEdgeCases) {
  const SingleCase cases[] = {
      {1.5f, " 1.5"},
      {-0.000123f, "-.000123"},
      {1E+20f, " 1E+20"},
      {0.5f, " .5"},
      {100.0f, " 100"},
      {1234567.0f, " 1234567"},
      {12345678.0f, " 1.234568E+07"},
      {0.0000001f, " .0000001"},
      {0.00000001f, " 1E-08"},
      {0.000000123f, " 1.23E-07"},
      {-2.0f, "-2"},
      {0.0f, " 0"},
      {1.0f / 3.0f, " .3333333"},
      {-0.0f, " 0"},
      {0.1f, " .1"},
      {100000.0f, " 100000"},
      {1000000.0f, " 1000000"},
      {10000000.0f, " 1E+07"},
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      {0.99999994f, " .9999999"},  // the largest SINGLE below 1
      {-1234.5f, "-1234.5"},
  };
  for (const SingleCase& c : cases) EXPECT_EQ(Single(c.value), c.text) << c.value;
}

struct DoubleCase {
  double value;
  const char* text;
};

TEST(DoubleForm, WorkedExamplesAndEdgeCases) {
  const DoubleCase cases[] = {
      {1.0 / 3.0, " .3333333333333333"},
      {1E+20, " 1D+20"},
      {1E+100, " 1D+100"},
      {1E-100, " 1D-100"},
      {-0.0, " 0"},
      {0.0, " 0"},
      {434.99999999999994, " 435"},
      {std::nextafter(434.99999999999994, 0.0), " 435"},
      {434.9999999999998, " 434.9999999999998"},
      {435.0, " 435"},
      {435.00000000000006, " 435.0000000000001"},
      {0.9999999999999999, " 1"},
      {9.999999999999999E+20, " 1D+21"},
      {0.1, " .1"},
      {1E15, " 1000000000000000"},
      {1E16, " 1D+16"},
      {1E-16, " .0000000000000001"},
      {1E-17, " 1D-17"},
      {-1.5, "-1.5"},
      {123456789012345678.0, " 1.234567890123457D+17"},
      {2077952705115619.25, " 2077952705115619"},  // 16th digit 9, but it is the units digit
      {9999999999999999.0, " 1D+16"},
      {999999999999999.9, " 1000000000000000"},
      {std::numeric_limits<double>::max(), " 1.797693134862316D+308"},
      {std::numeric_limits<double>::denorm_min(), " 4.940656458412465D-324"},
  };
  for (const DoubleCase& c : cases) EXPECT_EQ(Double(c.value), c.text) << c.value;
}

TEST(NumberForms, InfinitiesAndNotANumberTexts) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Single(inf), " INF");
  EXPECT_EQ(Single(-inf), "-INF");
  EXPECT_EQ(Single(nan), " NAN");
  EXPECT_EQ(Single(-nan), " NAN");
  EXPECT_EQ(Double(static_cast<double>(inf)), " INF");
  EXPECT_EQ(Double(-static_cast<double>(inf)), "-INF");
  EXPECT_EQ(Double(std::nan("")), " NAN");
  EXPECT_EQ(Double(-std::nan("")), " NAN");
}

TEST(NumberForms, AgreeWithTheLibraryFormattedOutput) {
  std::mt19937_64 random(12345);
  for (int i = 0; i < 200000; ++i) {
    uint32_t bits = static_cast<uint32_t>(random());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (!std::isfinite(f)) continue;
    ASSERT_EQ(Single(f), ReferenceForm(f, false)) << "bits " << bits;
  }
  for (int i = 0; i < 200000; ++i) {
    uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (!std::isfinite(d)) continue;
    ASSERT_EQ(Double(d), ReferenceForm(d, true)) << "bits " << bits;
  }
  // Values with few digits (where the fixed notation and the 16th-digit rule matter most).
  for (int i = 0; i < 100000; ++i) {
    double d = static_cast<double>(random() % 2000000) / std::pow(10.0, random() % 24);
    d = std::nextafter(d, (random() & 1) ? 1e300 : -1e300);
    ASSERT_EQ(Double(d), ReferenceForm(d, true)) << d;
    float f = static_cast<float>(d);
    ASSERT_EQ(Single(f), ReferenceForm(f, false)) << f;
  }
}

TEST(NumberForms, ValOfStrLiesWithinHalfAUnitOfTheLastDigit) {
  std::mt19937_64 random(777);
  for (int i = 0; i < 200000; ++i) {
    uint32_t bits = static_cast<uint32_t>(random());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (!std::isfinite(f)) continue;
    std::string text = Single(f);
    long double error = std::fabs(Val(text) - static_cast<long double>(f));
    ASSERT_LE(error, HalfUnitOfLastDigit(text) + std::fabs(f) * 0x1p-62L)
        << text << " bits " << bits;
  }
  for (int i = 0; i < 200000; ++i) {
    uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (!std::isfinite(d)) continue;
    std::string text = Double(d);
    long double error = std::fabs(Val(text) - static_cast<long double>(d));
    ASSERT_LE(error, HalfUnitOfLastDigit(text) + std::fabs(d) * 0x1p-62L)
        << text << " bits " << bits;
  }
}

class StrFunctions : public ValuesTest {};

TEST_F(StrFunctions, ReturnTemporariesOfEveryType) {
  struct Case {
    BasicString* s;
    const char* text;
  };
  const Case cases[] = {
      {StrInteger(7), " 7"},
      {StrInteger(-123), "-123"},
      {StrInteger(-32768), "-32768"},
      {StrLong(INT32_MIN), "-2147483648"},
      {StrLong(0), " 0"},
      {StrInteger64(INT64_MIN), "-9223372036854775808"},
      {StrInteger64(INT64_MAX), " 9223372036854775807"},
      {StrUnsigned(UINT64_MAX), " 18446744073709551615"},
      {StrSingle(1.5f), " 1.5"},
      {StrDouble(1E+100), " 1D+100"},
      {StrExtended(434.99999999999994L), " 435"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.s), c.text);
    EXPECT_TRUE(c.s->temporary);
  }
  const uint32_t before = TemporaryMark();
  CleanupTemporaries(1);
  EXPECT_LT(TemporaryMark(), before);
  EXPECT_EQ(stringStore.heapCount, 0u);
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

// ---- VAL --------------------------------------------------------------------------------------

struct ValCase {
  const char* text;
  long double value;
  int32_t error;
};

TEST(ValText, TextsAndTheirValues) {
  const ValCase cases[] = {
      {" 1 2 3", 123, 0},
      {"1 2 3", 123, 0},
      {"12abc", 12, 0},
      {"1.5E", 1.5L, 0},
      {"&H", 0, 0},
      {"&HFF", 255, 0},
      {"&hff", 255, 0},
      {"&O17", 15, 0},
      {"&o17", 15, 0},
      {"1D2", 100, 0},
      {"--1", 0, 0},
      {"", 0, 0},
      {"   ", 0, 0},
      {"-", 0, 0},
      {"0.000", 0, 0},
      {"\t-\t1 . 5 e - 2", -0.015L, 0},
      {"12.5E3", 12500, 0},
      {"-0.05", -0.05L, 0},
      {".5", 0.5L, 0},
      {"+7", 7, 0},
      {"1e+", 1, 0},
      {"1E-5", 1E-5L, 0},
      {"1E0000005", 1E5L, 0},
      {"5D-0000000000000000001", 0.5L, 0},
      {"1.2.3", 1.2L, 0},
      {"1E2E3", 100, 0},
      {"1E+-2", 1, 0},
      {"E5", 0, 0},
      {"0012", 12, 0},
      {"&HF", 15, 0},      // two characters follow the "&"
      {"&Q12", 0, 0},      // unknown base letter
      {"& H 1 F", 31, 0},  // blanks are skipped here too
      {"&H1G", 1, 0},
      {"&O78", 7, 0},
      {"&HFFFFFFFFFFFFFFFF", -1, 0},
      {"&H0000000000000000001", 1, 0},  // leading zeros are not counted
      {"&H7FFFFFFFFFFFFFFF", 9223372036854775807.0L, 0},
      {"&H10000000000000000", 0, 6},  // 17 digits
      {"&O1777777777777777777777", -1, 0},
      {"&O2000000000000000000000", 0, 6},   // 22 digits, the first not 1
      {"&O10000000000000000000000", 0, 6},  // 23 digits
      {"9223372036854775807", 9223372036854775807.0L, 0},
      {"-9223372036854775808", -9223372036854775808.0L, 0},
      {"9223372036854775809", 9223372036854775809.0L, 0},
      {"123456789012345678901234567890", 123456789012345678901234567890.0L, 0},
  };
  for (const ValCase& c : cases) {
    ValResult r = ValText(reinterpret_cast<const uint8_t*>(c.text),
                          static_cast<int32_t>(std::strlen(c.text)));
    EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(r.error, c.error) << '"' << c.text << '"';
  }
}

TEST(ValText, ExactIntegersKeepEveryBit) {
  // 2^63 - 1 is not a DOUBLE; as an exact integer it survives in extended precision.
  EXPECT_EQ(static_cast<int64_t>(Val("9223372036854775807")), INT64_MAX);
  EXPECT_EQ(static_cast<int64_t>(Val("-9223372036854775807")), -INT64_MAX);
  EXPECT_EQ(static_cast<int64_t>(Val("1152921504606846977")), 1152921504606846977LL);
}

TEST(ValText, OverLongMantissasFitTheWorkingBuffers) {
  std::string big = "1" + std::string(999, '0');
  EXPECT_EQ(Val(big), 1E999L);
  EXPECT_EQ(Val(std::string(1000, '9') + ".5"), Val("1E1000"));
  EXPECT_EQ(Val("0." + std::string(300, '0') + "25"), 2.5E-301L);
  EXPECT_EQ(Val("-" + std::string(400, '3') + "E-399"),
            Val("-3.333333333333333333333333333333333333333"));
}

TEST(ValText, ExtremeExponentsGiveInfinityOrZero) {
  EXPECT_TRUE(std::isinf(Val("1E999999999999999999")));
  EXPECT_EQ(Val("1E-999999999999999999"), 0);
  // An exponent stops after 18 significant digits (leading zeros do not count), so a longer
  // one cannot overflow the exponent.
  EXPECT_TRUE(std::isinf(Val("1E99999999999999999999999999")));
  EXPECT_EQ(Val("1E0000000000000000000000000001"), 10);
}

class ValFunction : public ValuesTest {};

TEST_F(ValFunction, RaisesOverflowOnlyForLongRadixNumbers) {
  BasicString* ok = NewLiteralString("  -1.25D1");
  EXPECT_EQ(ValString(ok), -12.5);
  EXPECT_EQ(PendingError(), 0u);
  EXPECT_EQ(ok->temporaryIndex != 0, true);  // only read, still listed
  BasicString* longHex = NewLiteralString("&H123456789ABCDEF01");
  EXPECT_EQ(ValString(longHex), 0);
  EXPECT_EQ(PendingError(), 6u);
}
