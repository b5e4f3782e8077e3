// The PRINT USING statement: items in order into one text, printed with the PRINT rules.
#include "screen/print_using_statement.h"

#include <cmath>

#include "modes_fixture.h"

using namespace runtime;

namespace {

using PrintUsingStatementTest = ScreenTest;

// The five numbers reuse the "##.## " format in turn, one field each with its trailing space, so
// -7 prints as -7.00. The string field spans three characters, cutting "word" to "wor". The last
// argument false keeps the cursor on the line and true ends it.
TEST_F(PrintUsingStatementTest, ItemsOfEveryKindOnOneLine) {
  const UsingArgument items[] = {
      runtime::UsingSingle(3.14159f), runtime::UsingDouble(-2.5),
      runtime::UsingExtended(0.5L),   runtime::UsingInteger(-7),
      runtime::UsingUnsigned(7),      runtime::UsingString(NewStringCopy("word", 4, true))};
  PrintUsingStatement(NewLiteralString("##.## "), items, 5, false);
  PrintUsingStatement(NewLiteralString("[\\ \\]"), items + 5, 1, true);
  ASSERT_EQ(Error(), 0u);
  EXPECT_EQ(RowText(1), " 3.14 -2.50  0.50 -7.00  7.00 [wor]");
  EXPECT_EQ(Page()->cursorRow, 2);
  EXPECT_EQ(Page()->cursorCol, 1);
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

// From column 75 only six columns remain, so the whole 14-character text moves to row 2 rather
// than being split.
TEST_F(PrintUsingStatementTest, TheTextIsOnePrintItem) {
  Locate(1, 75);
  const UsingArgument item = runtime::UsingInteger(12345);
  PrintUsingStatement(NewLiteralString("Total: #######"), &item, 1, true);
  EXPECT_EQ(RowText(1), "");
  EXPECT_EQ(RowText(2), "Total:   12345") << "a text that does not fit starts a new line";
}

// A format with no field, a string for a numeric field and an infinite value each raise an error.
// None of them prints anything, so the cursor stays at 1,1.
TEST_F(PrintUsingStatementTest, ErrorsPrintNothing) {
  const UsingArgument number = runtime::UsingSingle(1);
  PrintUsingStatement(NewLiteralString("no field"), &number, 1, true);
  EXPECT_EQ(TakeError(), 5u);
  const UsingArgument items[] = {number, runtime::UsingString(NewLiteralString("x"))};
  PrintUsingStatement(NewLiteralString("A=##"), items, 2, true);
  EXPECT_EQ(TakeError(), 13u);
  const UsingArgument infinite = runtime::UsingDouble(HUGE_VAL);
  PrintUsingStatement(NewLiteralString("##"), &infinite, 1, true);
  EXPECT_EQ(TakeError(), 5u);
  EXPECT_EQ(RowText(1), "");
  EXPECT_EQ(Page()->cursorRow, 1);
  EXPECT_EQ(Page()->cursorCol, 1);
}

}  // namespace
