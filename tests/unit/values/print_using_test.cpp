// PRINT USING: the worked examples, the field kinds, rounding, overflow, exponent fields, the
// three floating-point preparations side by side, and the errors.
#include "values/print_using.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "values_fixture.h"

using namespace runtime;

namespace {

struct Item {
  enum Kind { kSingle, kDouble, kExtended, kInteger, kString } kind;
  long double value;
  const char* text;
};
Item S(float v) {
  return {Item::kSingle, v, nullptr};
}
Item D(double v) {
  return {Item::kDouble, v, nullptr};
}
Item X(long double v) {
  return {Item::kExtended, v, nullptr};
}
Item I(int64_t v) {
  return {Item::kInteger, static_cast<long double>(v), nullptr};
}
Item Str(const char* s) {
  return {Item::kString, 0, s};
}

struct Outcome {
  std::string text;
  int32_t error;
};

// Runs the items through the engine as a PRINT USING statement does: position 0 first, then
// each returned position; stops at the first error.
Outcome Using(const std::string& format, const std::vector<Item>& items) {
  Outcome o{"", 0};
  int32_t position = 0;
  for (const Item& item : items) {
    PreparedNumber number;
    UsingItem u{nullptr, nullptr, 0};
    switch (item.kind) {
      case Item::kSingle:
        EXPECT_TRUE(runtime::PrepareSingle(static_cast<float>(item.value), &number));
        break;
      case Item::kDouble:
        EXPECT_TRUE(runtime::PrepareDouble(static_cast<double>(item.value), &number));
        break;
      case Item::kExtended:
        EXPECT_TRUE(runtime::PrepareExtended(item.value, &number));
        break;
      case Item::kInteger:
        runtime::PrepareInteger(static_cast<int64_t>(item.value), &number);
        break;
      case Item::kString:
        u.text = reinterpret_cast<const uint8_t*>(item.text);
        u.length = static_cast<int32_t>(std::strlen(item.text));
        break;
    }
    if (item.kind != Item::kString) u.number = &number;
    const UsingResult r =
        UsingFormatItem(reinterpret_cast<const uint8_t*>(format.data()),
                        static_cast<int32_t>(format.size()), position, u, &o.text);
    if (r.error != 0) {
      o.error = r.error;
      return o;
    }
    position = r.position;
  }
  return o;
}

struct Case {
  const char* format;
  std::vector<Item> items;
  const char* expected;
  int32_t error;
};

void CheckCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Outcome o = Using(c.format, c.items);
    EXPECT_EQ(o.error, c.error) << "format \"" << c.format << "\"";
    if (c.error == 0) {
      EXPECT_EQ(o.text, c.expected) << "format \"" << c.format << "\"";
    }
  }
}

TEST(PrintUsingTest, WorkedExamples) {
  CheckCases({
      {"##.##", {S(3.14159f)}, " 3.14", 0},
      {"##.##", {S(0.5f)}, " 0.50", 0},
      {"##.##", {S(-0.5f)}, "-0.50", 0},
      {"###", {I(-123)}, "%-123", 0},
      {"###", {I(1234)}, "%1234", 0},
      {"#,###", {I(1234)}, "1,234", 0},
      {"$$##.##", {S(-1.5f)}, " -$1.50", 0},
      {"**##", {I(5)}, "***5", 0},
      {"##.##^^^^", {S(1234.5f)}, " 1.23E+03", 0},
      {"+##", {I(5)}, "+ 5", 0},
      {"##-", {I(-5)}, " 5-", 0},
      {"!", {Str("Hello")}, "H", 0},
      {"\\  \\", {Str("Hello")}, "Hell", 0},
      {"&", {Str("Hello")}, "Hello", 0},
      {"_##", {I(5)}, "#5", 0},
      {"A=##", {I(1), I(2)}, "A= 1A= 2", 0},
  });
}

TEST(PrintUsingTest, FieldsAndLiterals) {
  CheckCases({
      // Literal text around fields, a quoted "_" and a trailing "_".
      {"x=##.# y=##.#;", {S(1.25f), S(-2.5f)}, "x= 1.3 y=-2.5;", 0},
      {"__#_", {I(7)}, "_7_", 0},
      {"[&] [!] [\\ \\]", {Str("ab"), Str("cd"), Str("e")}, "[ab] [c] [e  ]", 0},
      // Fields the scanner does not take as numbers are literal text.
      {"+ ## . $ ^^^^", {I(42)}, "+ 42 . $ ^^^^", 0},
      {"\\ x\\#", {I(3)}, "\\ x\\3", 0},
      // A leading "+" precedes the pad; "$$" and "**$" float next to the digits.
      {"+$$##.##", {D(-12.5)}, "- $12.50", 0},
      {"**$##.##", {S(1.5f)}, "***$1.50", 0},
      {"**$##.##", {S(-1.5f)}, "**-$1.50", 0},
      {"**#.#", {S(-0.25f)}, "*-0.3", 0},
      // Trailing signs.
      {"##.#+", {S(2.5f)}, " 2.5+", 0},
      {"##.#+", {S(-2.5f)}, " 2.5-", 0},
      {"##.#-", {S(2.5f)}, " 2.5 ", 0},
      // Commas, with and without overflow.
      {"#,###", {I(12345)}, "%12,345", 0},
      {"##,###.##", {D(1234567.891)}, "%1,234,567.89", 0},
      {"##,###,###", {I(-1234567)}, "-1,234,567", 0},
      {"#,###", {I(-123)}, " -123", 0},
      {"#,#######", {I(1000)}, "    1,000", 0},
      // Rounding half away from zero, and the carry that widens the number.
      {"#.#", {D(0.25)}, "0.3", 0},
      {"#.#", {D(-0.25)}, "-.3", 0},
      {"##.#", {D(-0.25)}, "-0.3", 0},
      {"#.##", {D(9.999)}, "%10.00", 0},
      {"###", {S(0.5f)}, "  1", 0},
      {"###", {S(0.4999f)}, "  0", 0},
      {"#.##", {D(0.0005)}, "0.00", 0},
      {"#.##", {D(0.005)}, "0.01", 0},
      {".##", {S(0)}, ".00", 0},
      {"##", {I(0)}, " 0", 0},
      {".##", {I(0)}, ".00", 0},
      // A negative value in a field without integer places: the sign does not fit.
      {".##", {S(-0.5f)}, "%-.50", 0},
      {".##", {D(-0.001)}, "%-.00", 0},
      // Integers: the extremes of 64 bits.
      {"#", {I(INT64_MIN)}, "%-9223372036854775808", 0},
      {"####################", {I(INT64_MAX)}, " 9223372036854775807", 0},
  });
}

TEST(PrintUsingTest, ExponentFields) {
  CheckCases({
      {"##.##^^^^", {S(1234.5f)}, " 1.23E+03", 0},
      {"##.##^^^^^", {S(1234.5f)}, " 1.23E+003", 0},
      {"##.##^^^^", {D(1234.5)}, " 1.23D+03", 0},
      {"##.##^^^^", {X(1234.5L)}, " 1.23F+03", 0},
      {"###.##^^^^", {S(-0.000123f)}, "-12.30E-05", 0},
      // The sign place: given back as a digit, or shown as "0" when that would leave one
      // integer place beside decimals.
      {"##^^^^", {S(25)}, " 3E+01", 0},
      {"#.##^^^^", {S(0.5f)}, "0.50E+00", 0},
      {"#.##^^^^", {S(-0.5f)}, "-.50E+00", 0},
      {".##^^^^", {S(0.5f)}, "0.5E+00", 0},
      {".#^^^^", {S(0.5f)}, " 5E-01", 0},
      {"+#.##^^^^", {S(0.5f)}, "+5.00E-01", 0},
      {"#.##^^^^-", {S(-0.5f)}, "5.00E-01-", 0},
      {"#.##^^^^+", {S(0.5f)}, "5.00E-01+", 0},
      {"$##.#^^^^", {S(2)}, "$ 2.0E+00", 0},
      // Rounding raises the exponent; an exponent wider than its field overflows.
      {"##.##^^^^", {D(9.999)}, " 1.00D+01", 0},
      {"#.#^^^^", {D(1e100)}, "%0.1D+101", 0},
      {"##.##^^^^", {D(0)}, " 0.00D+00", 0},
      {"##.##^^^^", {D(1e-100)}, "% 1.00D-100", 0},
  });
}

// A SINGLE, a DOUBLE and an extended item in one statement: each its own digits and letter.
TEST(PrintUsingTest, ThreeFloatingTypesInOneStatement) {
  CheckCases({
      {"#.## ", {S(0.615f), D(0.615), X(0.615L)}, "0.62 0.61 0.62 ", 0},
      {"#.##^^^^ ", {S(0.125f), D(0.125), X(0.125L)}, "0.13E+00 0.13D+00 0.13F+00 ", 0},
  });
}

// An extended value below 1 shows what the same SINGLE and DOUBLE show (no leading zero digit).
TEST(PrintUsingTest, ExtendedBelowOneMatchesSingleAndDouble) {
  struct Row {
    const char* format;
    long double value;
  };
  for (const Row& r : std::vector<Row>{{".##", 0.5L},
                                       {"#.##^^^^", 0.5L},
                                       {".##^^^^", 0.5L},
                                       {"##.###", 0.0625L},
                                       {"#.##^^^^", -0.0625L},
                                       {".####", 0.00390625L},
                                       {"#.#", 0.75L},
                                       {"##.##", 0}}) {
    const std::string single = Using(r.format, {S(static_cast<float>(r.value))}).text;
    std::string dbl = Using(r.format, {D(static_cast<double>(r.value))}).text;
    std::string ext = Using(r.format, {X(r.value)}).text;
    for (char& c : dbl)
      if (c == 'D') c = 'E';
    for (char& c : ext)
      if (c == 'F') c = 'E';
    EXPECT_EQ(dbl, single) << r.format << " " << double(r.value);
    EXPECT_EQ(ext, single) << r.format << " " << double(r.value);
  }
  EXPECT_EQ(Using("#.##^^^^", {X(0.5L)}).text, "0.50F+00");
  EXPECT_EQ(Using(".##^^^^", {X(0.5L)}).text, "0.5F+00");
  EXPECT_EQ(Using(".##", {X(0.5L)}).text, ".50");
}

// Past about 10^768 the fixed text of an extended value has more than 1,024 digits: the field
// shows the first 1,024 and zeros after them, and the exponent form is exact.
TEST(PrintUsingTest, HugeExtendedValues) {
  const long double big = 1e800L;
  char exact[1000];
  std::snprintf(exact, sizeof exact, "%.0Lf", big);
  const std::string shown = Using("#", {X(big)}).text;
  ASSERT_EQ(shown.size(), 802u);
  EXPECT_EQ(shown[0], '%');
  EXPECT_EQ(shown.substr(1, 1024 > 801 ? 801 : 1024), std::string(exact).substr(0, 801));
  EXPECT_EQ(Using("##.##^^^^", {X(big)}).text, "% 1.00F+800");
  EXPECT_EQ(Using("##.##^^^^^", {X(-LDBL_MAX)}).text, "%-1.19F+4932");
  const std::string widest = Using("#", {X(LDBL_MAX)}).text;
  ASSERT_EQ(widest.size(), 4934u);
  char full[5000];
  std::snprintf(full, sizeof full, "%.0Lf", LDBL_MAX);
  EXPECT_EQ(widest.substr(1, 1024), std::string(full).substr(0, 1024));
  EXPECT_EQ(widest.substr(1025), std::string(4933 - 1024, '0'));
  PreparedNumber n;
  ASSERT_TRUE(runtime::PrepareExtended(LDBL_MAX, &n));
  EXPECT_EQ(n.count, 1024);
  EXPECT_EQ(n.exponent, 4933 - 1024);
}

TEST(PrintUsingTest, Errors) {
  CheckCases({
      {"no field here", {I(1)}, "", 5},
      {"", {I(1)}, "", 5},
      {"_#", {I(1)}, "", 5},
      {"##", {Str("x")}, "", 13},
      {"&", {I(5)}, "", 13},
      {"## &", {I(1), I(2)}, "", 13},
  });
  PreparedNumber n;
  EXPECT_FALSE(runtime::PrepareSingle(INFINITY, &n));
  EXPECT_FALSE(runtime::PrepareDouble(NAN, &n));
  EXPECT_FALSE(runtime::PrepareExtended(-INFINITY, &n));
}

// The item operations on BasicStrings: they append to the destination, raise the engine's
// errors with position 0, release a temporary string item, and do nothing while an error is
// pending.
class PrintUsingItemsTest : public ValuesTest {};

TEST_F(PrintUsingItemsTest, OperationsAppendAndRaise) {
  BasicString* format = NewLiteralString("#.## | ");
  BasicString* destination = NewString(0, false);
  int32_t position = runtime::PrintUsingSingle(format, 1.5f, 0, destination);
  EXPECT_EQ(position, 0);  // the end of the format was reached after the item
  position = runtime::PrintUsingDouble(format, 2.25, position, destination);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(Text(destination), "1.50 | 2.25 | ");
  BasicString* format2 = NewLiteralString("& ##");
  BasicString* item = NewStringCopy("ab", 2, true);
  const uint32_t mark = TemporaryMark();
  position = runtime::PrintUsingString(format2, 0, destination, item);
  EXPECT_EQ(position, 2);
  EXPECT_LT(TemporaryMark(), mark);  // the temporary item was released
  position = runtime::PrintUsingInteger(format2, -7, position, destination);
  position = runtime::PrintUsingUnsigned(format2, 7, position, destination);
  EXPECT_EQ(PendingError(), 13u);  // the next field is a string field
  EXPECT_EQ(position, 0);
  EXPECT_EQ(Text(destination), "1.50 | 2.25 | ab -7");
  EXPECT_EQ(runtime::PrintUsingExtended(format2, 1, 0, destination), 0);  // error pending
  EXPECT_EQ(Text(destination), "1.50 | 2.25 | ab -7");
  ClearError();
  EXPECT_EQ(runtime::PrintUsingSingle(format, NAN, 0, destination), 0);
  EXPECT_EQ(PendingError(), 5u);
  ClearError();
  EXPECT_EQ(runtime::PrintUsingExtended(NewLiteralString("x"), 1, 0, destination), 0);
  EXPECT_EQ(PendingError(), 5u);
  EXPECT_EQ(Text(destination), "1.50 | 2.25 | ab -7");
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

}  // namespace
