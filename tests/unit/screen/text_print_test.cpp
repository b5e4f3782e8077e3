// PRINT: wrapping, parking, scrolling, fitting, comma zones, tabs, control characters.
#include "modes_fixture.h"

using namespace runtime;

namespace {

using PrintTest = ScreenTest;

// At startup the print area is rows 1 to 24. After 23 lines the cursor is on row 24, and the 24th
// line scrolls that area up by one while row 25, written first, stays.
TEST_F(PrintTest, TwentyFourPrintsScrollTheAreaAboveTheBottomRow) {
  LocateStatement(25, 1, 0, 0, 0, 3);
  Raw("bottom", false);
  Locate(1, 1);
  for (int i = 1; i <= 23; ++i) Print("line " + std::to_string(i));
  EXPECT_EQ(Page()->cursorRow, 24);
  EXPECT_EQ(RowText(1), "line 1");
  EXPECT_EQ(RowText(23), "line 23");
  Print("line 24");
  EXPECT_EQ(Page()->cursorRow, 24);
  EXPECT_EQ(Page()->cursorCol, 1);
  EXPECT_EQ(RowText(1), "line 2");
  EXPECT_EQ(RowText(23), "line 24");
  EXPECT_EQ(RowText(24), "");
  EXPECT_EQ(RowText(25), "bottom") << "the bottom row never scrolls";
}

// Text printed on row 25 stays there, but its newline scrolls the print area once and puts the
// cursor on row 24.
TEST_F(PrintTest, PrintingOnTheBottomRow) {
  Print("top");
  Locate(25, 1);
  Print("x", false);
  EXPECT_EQ(Page()->cursorRow, 25);
  EXPECT_EQ(Page()->cursorCol, 2);
  Print("y");
  EXPECT_EQ(RowText(25), "xy");
  EXPECT_EQ(Page()->cursorRow, 24);
  EXPECT_EQ(Page()->cursorCol, 1);
  EXPECT_EQ(RowText(1), "") << "the print area scrolled once";
}

// An item ending in column 80 parks the cursor there with lineEndHold 1 instead of wrapping. A
// newline then moves down only once, and an item printed while parked starts on the next row.
TEST_F(PrintTest, ParkingOnTheLastColumn) {
  const std::string eighty(80, 'a');
  Print(eighty, false);
  EXPECT_EQ(Page()->cursorRow, 1);
  EXPECT_EQ(Page()->cursorCol, 80);
  EXPECT_EQ(Page()->lineEndHold, 1);
  Raw("", true);
  EXPECT_EQ(Page()->cursorRow, 2);
  EXPECT_EQ(Page()->cursorCol, 1);
  EXPECT_EQ(Page()->lineEndHold, 0);

  Print(eighty);
  EXPECT_EQ(Page()->cursorRow, 3) << "a full line with a newline moves down once";

  Print(eighty, false);
  Print("b");
  EXPECT_EQ(RowText(4), "b") << "the next item starts a new line";
  EXPECT_EQ(Page()->cursorRow, 5);
}

// 85 characters fill row 1 and put the other 5 on row 2 before the newline.
TEST_F(PrintTest, LongTextWraps) {
  Raw(std::string(85, 'w'), true);
  EXPECT_EQ(RowText(1), std::string(80, 'w'));
  EXPECT_EQ(RowText(2), "wwwww");
  EXPECT_EQ(Page()->cursorRow, 3);
}

// A carriage return inside the text ends the line. A line feed moves down too, so "c\n" plus the
// closing newline takes the cursor from row 3 to 5.
TEST_F(PrintTest, LineEndsInsideTheText) {
  Raw("a\rb", true);
  EXPECT_EQ(RowText(1), "a");
  EXPECT_EQ(RowText(2), "b");
  EXPECT_EQ(Page()->cursorRow, 3);
  Raw("c\n", true);
  EXPECT_EQ(Page()->cursorRow, 5) << "CHR$(10) then the newline: two rows";
}

// Zones start every 14 columns (1, 15, 29, 43, 57). From 57 on there is no further start, so a
// comma goes to column 80, and from 80 itself it parks there.
TEST_F(PrintTest, CommaZones) {
  Print("a", false);
  PrintComma();
  Print("b", false);
  EXPECT_EQ(Row(1).substr(0, 15), "a             b");
  const struct {
    int startCol;
    int wantCol, wantRow, wantHold;
  } rows[] = {
      {1, 15, 1, 0},  {2, 15, 1, 0},  {14, 15, 1, 0}, {15, 29, 1, 0}, {43, 57, 1, 0},
      {56, 57, 1, 0}, {57, 80, 1, 0}, {70, 80, 1, 0}, {79, 80, 1, 0}, {80, 80, 1, 1},
  };
  for (const auto& r : rows) {
    ClsStatement(0, 0, 0);
    Locate(1, r.startCol);
    PrintComma();
    EXPECT_EQ(Page()->cursorCol, r.wantCol) << "from column " << r.startCol;
    EXPECT_EQ(Page()->cursorRow, r.wantRow) << "from column " << r.startCol;
    EXPECT_EQ(Page()->lineEndHold, r.wantHold) << "from column " << r.startCol;
  }
  // The cursor is still parked at column 80 from the last table row.
  PrintComma();
  EXPECT_EQ(Page()->cursorRow, 2) << "a comma while parked only starts the next line";
  EXPECT_EQ(Page()->cursorCol, 1);
  EXPECT_EQ(Page()->lineEndHold, 0);
}

// From column 75 a 10-character item would need columns 75 to 84, so it moves to row 2; from 71 it
// ends exactly at 80 and stays. A 100-character item, wider than the line, starts at column 1 of
// the next row and wraps 20 onto the row after.
TEST_F(PrintTest, FittingRule) {
  Locate(1, 75);
  Print("0123456789", false);
  EXPECT_EQ(RowText(2), "0123456789");
  Locate(4, 71);
  Print("0123456789", false);
  EXPECT_EQ(RowText(4).size(), 80u) << "an item that fits exactly stays";
  Locate(6, 5);
  Print(std::string(100, 'z'), false);
  EXPECT_EQ(RowText(7), std::string(80, 'z')) << "a long item starts at column 1 and wraps";
  EXPECT_EQ(RowText(8), std::string(20, 'z'));
}

// Tab stops fall every 8 columns after 1 (9, 17, 25), with 80 as the last, so the tab from 73
// parks the cursor.
TEST_F(PrintTest, Tabs) {
  const struct { int from, to; } rows[] = {{1, 9}, {8, 9}, {9, 17}, {16, 17}, {17, 25}, {73, 80}};
  for (const auto& r : rows) {
    Locate(1, r.from);
    Raw("\t", false);
    EXPECT_EQ(Page()->cursorCol, r.to) << "from column " << r.from;
  }
  EXPECT_EQ(Page()->lineEndHold, 1) << "a tab from 73 parks on column 80";
  // From 77 the tab reaches the line end, so X lands on row 4.
  Locate(3, 77);
  Raw("\tX", false);
  EXPECT_EQ(RowText(4), "X") << "a tab reaching the end of a line stops at the next line";
}

// With a 5 x 3 pixel image as write page, two tabs and a letter must finish without error and
// leave the cursor no lower than row 3.
TEST_F(PrintTest, TabsOnNarrowPagesEnd) {
  Width(20, 10);
  ViewPrintStatement(0, 0, 0);
  const int32_t index = ImageNew(5, 3, 0);
  SetWritePage(index);
  Raw("\t\tq", true);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_LE(Page()->cursorRow, 3);
}

// Traced from (5, 10): two moves right give column 12, one up row 4, two down row 6, one left
// column 11. Byte 0x0B then homes the cursor to 1,1.
TEST_F(PrintTest, CursorControlCharacters) {
  Locate(5, 10);
  Raw(std::string("\x1c\x1c\x1e\x1f\x1f\x1d", 6), false);
  EXPECT_EQ(Page()->cursorCol, 11);
  EXPECT_EQ(Page()->cursorRow, 6);
  Raw("\x0b", false);
  EXPECT_EQ(Page()->cursorCol, 1);
  EXPECT_EQ(Page()->cursorRow, 1);
  Raw("\x1d\x1e", false);
  EXPECT_EQ(Page()->cursorCol, 1) << "no move left of the first column of the area's top row";
  EXPECT_EQ(Page()->cursorRow, 1);
  // Moving left from column 1 wraps to column 80 of the row above, and moving right from 80 wraps
  // back.
  Locate(3, 1);
  Raw("\x1d", false);
  EXPECT_EQ(Page()->cursorCol, 80);
  EXPECT_EQ(Page()->cursorRow, 2);
  Raw("\x1c", false);
  EXPECT_EQ(Page()->cursorCol, 1);
  EXPECT_EQ(Page()->cursorRow, 3);
  Locate(24, 80);
  Raw("\x1c\x1f", false);
  EXPECT_EQ(Page()->cursorCol, 80) << "no move right at the end of the print area";
  EXPECT_EQ(Page()->cursorRow, 24);
  Print("text");
  // Form feed clears the text, as rows 1 and 23 show.
  Raw("\x0c", false);
  EXPECT_EQ(RowText(1), "") << "form feed clears";
  EXPECT_EQ(RowText(23), "");
}

// Bell writes no glyph and does not advance the cursor.
TEST_F(PrintTest, BellPrintsNothing) {
  Raw("a\x07", false);
  EXPECT_EQ(Row(1).substr(0, 2), "a ");
  EXPECT_EQ(Page()->cursorCol, 2);
}

// Mode 2 of ControlCharsStatement prints control bytes as glyphs, one column each; mode 0 restores
// their actions, so the carriage return moves to row 2.
TEST_F(PrintTest, ControlCharactersOffPrintsGlyphs) {
  ControlCharsStatement(2);
  Raw("\x0d\x1c", false);
  EXPECT_EQ(Row(1).substr(0, 2), "\x0d\x1c");
  EXPECT_EQ(Page()->cursorCol, 3);
  ControlCharsStatement(0);
  Raw("\x0d", false);
  EXPECT_EQ(Page()->cursorRow, 2);
}

// The attribute holds the background in bits 4 to 6 and the foreground in the low nibble, so 14 on
// 1 gives 0x1E. Foreground 30 (16 + 14) adds the blink bit, giving 0x9E with background 1 kept.
TEST_F(PrintTest, ColoursOfPrintedCells) {
  ColorStatement(14, 1, 0, 3);
  Print("A", false);
  EXPECT_EQ(Row(1)[0], 'A');
  EXPECT_EQ(Attribute(1, 1), 0x1E);
  ColorStatement(30, 0, 0, 1);
  Print("B", false);
  EXPECT_EQ(Attribute(2, 1), 0x9E);
  EXPECT_EQ(TextAttribute(7, 0), 0x07);
  EXPECT_EQ(TextAttribute(15, 7), 0x7F);
}

TEST_F(PrintTest, ScrollFillsTheNewRowWithTheCurrentColours) {
  // In a print area of rows 1 to 3, the third and fourth newlines each scroll. That leaves r2 and
  // r3 above a blank row 3 in 0xA4: foreground 20 (blink + 4) on background 2.
  ViewPrintStatement(1, 3, 3);
  ColorStatement(20, 2, 0, 3);
  for (int i = 0; i < 4; ++i) Print("r" + std::to_string(i));
  EXPECT_EQ(RowText(1), "r2");
  EXPECT_EQ(RowText(2), "r3");
  EXPECT_EQ(RowText(3), "");
  EXPECT_EQ(Attribute(1, 3), 0xA4) << "background 2, foreground 4, blink";
}

TEST_F(PrintTest, ViewPrintScrollsOnlyItsRows) {
  for (int row = 1; row <= 25; ++row) {
    if (row >= 5 && row <= 10) continue;
    Locate(row, 1);
    Raw("row" + std::to_string(row), false);
  }
  ViewPrintStatement(5, 10, 3);
  EXPECT_EQ(Page()->cursorRow, 5);
  // In six rows, v0 to v5 fill rows 5 to 10, and the newlines after v5 and v6 each scroll. That
  // leaves v2 to v6 on rows 5 to 9, while rows outside the area keep their text.
  for (int i = 0; i < 7; ++i) Print("v" + std::to_string(i));
  EXPECT_EQ(RowText(4), "row4");
  EXPECT_EQ(RowText(5), "v2");
  EXPECT_EQ(RowText(8), "v5");
  EXPECT_EQ(RowText(9), "v6");
  EXPECT_EQ(RowText(10), "");
  EXPECT_EQ(RowText(11), "row11");
  EXPECT_EQ(RowText(25), "row25");
}

// Each number is followed by a space and non-negative ones get a leading space, so two spaces
// separate -2 and 100000. From column 78, " 12 " needs four columns and moves to row 4.
TEST_F(PrintTest, NumbersPrintAsTheirTextAndASpace) {
  PrintSingle(1.5f);
  PrintSingle(-2.0f);
  PrintLong(100000);
  PrintInteger(-7);
  PrintDouble(0.25);
  PrintEnd();
  EXPECT_EQ(RowText(1), " 1.5 -2  100000 -7  .25");
  EXPECT_EQ(Page()->cursorRow, 2);
  Locate(3, 78);
  PrintSingle(12.0f);
  EXPECT_EQ(RowText(4), " 12") << "a number that does not fit starts a new line";
}

TEST_F(PrintTest, PrintItemsOfStrings) {
  PrintItem("abc");
  PrintItem(SpaceString);
  BasicString* text = NewLiteralString("def");
  PrintItem(text);
  PrintEnd();
  EXPECT_EQ(RowText(1), "abc def");
  // A null string with a newline prints only the line end, moving from row 2 to 3.
  PrintString(nullptr, true);
  EXPECT_EQ(Page()->cursorRow, 3);
}

// While error 5 is pending, print, comma and newline do nothing, and the error is still there to
// take.
TEST_F(PrintTest, PendingErrorStopsOutput) {
  RaiseError(5);
  Print("nothing");
  PrintComma();
  NewLine();
  EXPECT_EQ(RowText(1), "");
  EXPECT_EQ(Page()->cursorCol, 1);
  EXPECT_EQ(TakeError(), 5u);
}

// Mode 12 draws the glyph in an 8 x 16 pixel cell of a 640-wide page. Every pixel of the cell is
// foreground 14 or background 1, and pixel 8, in the next cell, is left alone.
TEST_F(PrintTest, GraphicsPagesDrawGlyphsInCells) {
  Screen(12);
  ColorStatement(14, 1, 0, 3);
  Print("A", false);
  const ScreenImage* p = Page();
  int fore = 0, back = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const uint8_t v = p->pixels[y * 640 + x];
      fore += v == 14;
      back += v == 1;
      ASSERT_TRUE(v == 14 || v == 1) << x << "," << y;
    }
  }
  EXPECT_GT(fore, 10);
  EXPECT_GT(back, 60);
  EXPECT_EQ(p->pixels[8], 0) << "the next cell is untouched";
  EXPECT_EQ(p->cursorCol, 2);
}

// Each text row is 16 pixel rows of 640, so text row n starts at (n - 1) * 16 * 640.
TEST_F(PrintTest, GraphicsScrollMovesWholeTextRows) {
  Screen(12);
  ColorStatement(15, 2, 0, 3);
  ScreenImage* p = Page();
  // Mark the first pixel row of text rows 1, 2 and 30 (the bottom row).
  std::memset(p->pixels, 5, 640);
  std::memset(p->pixels + 16 * 640, 6, 640);
  std::memset(p->pixels + 29 * 16 * 640, 7, 640);
  Locate(29, 1);
  // A newline on row 29, the last row of the print area, scrolls rows 1 to 29 by a whole text row.
  // Row 29 is then filled with background 2, while row 30 is left alone.
  Print("", true);
  EXPECT_EQ(p->cursorRow, 29);
  EXPECT_EQ(p->pixels[0], 6) << "text row 2 moved to row 1";
  EXPECT_EQ(p->pixels[639], 6);
  EXPECT_EQ(p->pixels[28 * 16 * 640], 2) << "the last row of the area takes the background";
  EXPECT_EQ(p->pixels[29 * 16 * 640 - 1], 2);
  EXPECT_EQ(p->pixels[29 * 16 * 640], 7) << "the bottom row stays";
}

// Mode 13 has 40 columns, so from 38 the four characters would need 38 to 41. They move to row 2
// and leave the cursor at column 5.
TEST_F(PrintTest, GraphicsFitUsesPixelWidths) {
  Screen(13);
  EXPECT_EQ(TextColumns(Page()), 40);
  Locate(1, 38);
  Print("abcd", false);
  EXPECT_EQ(Page()->cursorRow, 2);
  EXPECT_EQ(Page()->cursorCol, 5);
}

// A 16 x 32 image has two text rows and a print area of row 1 only. Each newline scrolls that row,
// so the cursor stays on row 1 and the first pixel reads the background.
TEST_F(PrintTest, TrueColourPagesScrollWithTheirBackground) {
  const int32_t index = ImageNew(16, 32, 32);
  SetWritePage(index);
  ScreenImage* p = Page();
  EXPECT_EQ(TextRows(p), 2);
  EXPECT_EQ(p->printBottom, 1);
  Print("a");
  Print("b");
  uint32_t pixel;
  std::memcpy(&pixel, p->pixels, 4);
  EXPECT_EQ(pixel, 0xFF000000u);
  EXPECT_EQ(p->cursorRow, 1);
}

}  // namespace
