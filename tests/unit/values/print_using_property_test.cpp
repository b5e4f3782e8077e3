// PRINT USING against an independent reference, and a fuzz loop over random formats and items.
//
// Reference: the exact decimal expansion of the value (printf with more decimals than any
// double has), rounded half away from zero at the field's decimal places; the field overflows
// ("%") exactly when those integer digits (and a minus sign without a sign place in the format) do
// not fit its integer places.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include "values/print_using.h"

using namespace runtime;

namespace {

std::string FormatOne(const std::string& format, const PreparedNumber& n, int32_t* error) {
  std::string out;
  const UsingResult r =
      UsingFormatItem(reinterpret_cast<const uint8_t*>(format.data()),
                      static_cast<int32_t>(format.size()), 0, UsingItem{&n, nullptr, 0}, &out);
  *error = r.error;
  return out;
}

struct Rounded {
  std::string integer;   // without leading zeros ("" for zero)
  std::string fraction;  // exactly `decimals` digits
};

// |v| rounded half away from zero at `decimals` places, from its exact expansion.
Rounded RoundExactly(double v, int decimals) {
  static char text[1500];
  std::snprintf(text, sizeof text, "%.1100f", std::fabs(v));  // exact: a double has <= 1074
  const char* point = std::strchr(text, '.');
  std::string digits(text, static_cast<size_t>(point - text));
  digits.append(point + 1, static_cast<size_t>(decimals));
  if (point[1 + decimals] >= '5') {
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0)
      ++digits[i];
    else
      digits.insert(digits.begin(), '1');
  }
  Rounded r;
  r.fraction = digits.substr(digits.size() - static_cast<size_t>(decimals));
  r.integer = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
  r.integer.erase(0, r.integer.find_first_not_of('0') == std::string::npos
                         ? r.integer.size()
                         : r.integer.find_first_not_of('0'));
  return r;
}

TEST(PrintUsingPropertyTest, FixedFieldsShowTheValueRoundedHalfAwayFromZero) {
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> scale(-8, 11), places(0, 9), decimals(0, 7), pick(0, 3);
  for (int round = 0; round < 20000; ++round) {
    const bool single = round % 2 == 0;
    double v = mantissa(random) * std::pow(10.0, scale(random));
    if (single) v = static_cast<float>(v);
    // A fixed field: P places (perhaps with a comma), perhaps a point and F decimals, and
    // perhaps a sign place in the format.
    const int p = places(random);
    const int f = p == 0 ? 1 + decimals(random) % 7 : decimals(random);
    const bool point = f > 0 || pick(random) == 0;
    const bool comma = p >= 2 && pick(random) == 0;
    const int sign = pick(random);  // 0 none, 1 leading +, 2 trailing -, 3 trailing +
    std::string format = sign == 1 ? "+" : "";
    for (int i = 0; i < p; ++i) format += (comma && i == 1) ? ',' : '#';
    if (point) format += '.';
    format.append(static_cast<size_t>(f), '#');
    if (sign == 2) format += '-';
    if (sign == 3) format += '+';

    PreparedNumber n;
    ASSERT_TRUE(single ? runtime::PrepareSingle(static_cast<float>(v), &n)
                       : runtime::PrepareDouble(v, &n));
    int32_t error = 0;
    const std::string shown = FormatOne(format, n, &error);
    ASSERT_EQ(error, 0) << format;

    const Rounded want = RoundExactly(v, f);
    const bool negative = v < 0;
    const int64_t available = p - ((negative && sign == 0) ? 1 : 0);
    const int64_t length = static_cast<int64_t>(want.integer.size());
    const int64_t needed = comma && length > 0 ? length + (length - 1) / 3 : length;
    const bool fits = available >= 0 && needed <= available;
    const std::string context = format + " with " + std::to_string(v);
    EXPECT_EQ(shown[0] == '%', !fits) << context << " shows \"" << shown << "\"";
    if (fits) {
      EXPECT_EQ(static_cast<int64_t>(shown.size()), static_cast<int64_t>(format.size()))
          << context << " shows \"" << shown << "\"";
    }

    // The digits shown: integer digits without leading zeros, then the decimals.
    std::string integer, fraction;
    bool inFraction = false;
    for (char c : shown) {
      if (c == '.') inFraction = true;
      if (c < '0' || c > '9') continue;
      (inFraction ? fraction : integer) += c;
    }
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    EXPECT_EQ(integer, want.integer) << context << " shows \"" << shown << "\"";
    EXPECT_EQ(fraction, want.fraction) << context << " shows \"" << shown << "\"";
    EXPECT_EQ(shown.find('-') != std::string::npos, negative) << context << " \"" << shown << "\"";
  }
}

// The SINGLE and DOUBLE preparation gives the digits and exponent of the "% .255E" text.
TEST(PrintUsingPropertyTest, PreparedDigitsAreThoseOfTheScientificText) {
  std::mt19937_64 random(255);
  for (int round = 0; round < 20200; ++round) {
    double v;
    if (round < 200) {
      // m x 2^-k around k = 367 has 257 significant digits ending in 5: an exact tie at 256.
      v = std::ldexp(static_cast<double>(2 * (round % 10) + 1), -(355 + round / 10));
    } else {
      const uint64_t bits = random();
      std::memcpy(&v, &bits, sizeof v);  // any finite double, subnormals included
      if (round % 3 == 0) v = static_cast<float>(v);
      if (!std::isfinite(v)) continue;
    }
    PreparedNumber n;
    ASSERT_TRUE(runtime::PrepareDouble(v, &n));
    char text[300];
    std::snprintf(text, sizeof text, "% .255E", v);
    std::string digits(1, text[1]);
    digits.append(text + 3, 255);
    EXPECT_EQ(std::string(n.digits, static_cast<size_t>(n.count)), digits) << text;
    EXPECT_EQ(n.exponent, std::atoi(text + 259) - 255) << text;
    EXPECT_EQ(n.negative, text[0] == '-') << text;
  }
}

// Random formats, positions and items of every kind, as statements of several items: every
// call returns, with a position inside the format and a bounded text. (Run under the address
// sanitizer, this also shows that no buffer is overrun.)
TEST(PrintUsingFuzzTest, RandomFormatsAndItemsAlwaysReturn) {
  std::mt19937_64 random(14);
  const char alphabet[] = "#####...,,++--^^^^***$$$&!\\\\   _ab";
  std::uniform_int_distribution<size_t> letter(0, sizeof alphabet - 2);
  std::uniform_int_distribution<int> length(0, 40), kind(0, 6), itemCount(1, 5),
      exponent(-330, 330);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const double specials[] = {0.0,
                             -0.0,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             0.5,
                             9.5,
                             99999.5};
  const auto start = std::chrono::steady_clock::now();
  int64_t statements = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2) || statements < 2000) {
    ++statements;
    std::string format;
    const int n = length(random);
    for (int i = 0; i < n; ++i) format += alphabet[letter(random)];
    int32_t position = kind(random) == 0 ? static_cast<int32_t>(random() % 100) - 50 : 0;
    const int items = itemCount(random);
    for (int k = 0; k < items; ++k) {
      PreparedNumber number;
      UsingItem item{&number, nullptr, 0};
      bool ok = true;
      const double value = kind(random) == 0 ? specials[random() % std::size(specials)]
                                             : unit(random) * std::pow(10.0, exponent(random));
      switch (kind(random)) {
        case 0:
          ok = runtime::PrepareSingle(static_cast<float>(value), &number);
          break;
        case 1:
          ok = runtime::PrepareDouble(value, &number);
          break;
        case 2:
          ok = runtime::PrepareExtended(
              static_cast<long double>(value) * (random() % 4 == 0 ? 1e4000L : 1.0L), &number);
          break;
        case 3:
          runtime::PrepareInteger(static_cast<int64_t>(random()), &number);
          break;
        case 4:
          runtime::PrepareUnsigned(random(), &number);
          break;
        default:
          item = UsingItem{nullptr, reinterpret_cast<const uint8_t*>("text item"),
                           static_cast<int32_t>(random() % 10)};
          break;
      }
      if (!ok) continue;  // not finite: the item operation raises error 5 before formatting
      std::string out;
      const UsingResult r =
          UsingFormatItem(reinterpret_cast<const uint8_t*>(format.data()),
                          static_cast<int32_t>(format.size()), position, item, &out);
      ASSERT_GE(r.position, 0) << format;
      ASSERT_LE(r.position, static_cast<int32_t>(format.size())) << format;
      ASSERT_LE(out.size(), 3 * format.size() + 6000) << format;
      if (r.error != 0) {
        ASSERT_TRUE(r.error == 5 || r.error == 13) << format;
        ASSERT_EQ(r.position, 0);
        break;
      }
      position = r.position;
    }
  }
  RecordProperty("statements", std::to_string(statements));
}

}  // namespace
