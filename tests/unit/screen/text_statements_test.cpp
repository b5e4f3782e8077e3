// CLS, LOCATE, COLOR, VIEW PRINT and the function-key line.
#include "modes_fixture.h"

using namespace runtime;

namespace {

using TextStatementsTest = ScreenTest;

// Writes "rowN" at column 1 of rows 1 to rows, giving LocateStatement a row and column (mask 3)
// and printing without a newline.
void FillRows(int rows) {
  for (int row = 1; row <= rows; ++row) {
    LocateStatement(row, 1, 0, 0, 0, 3);
    std::string text = "row" + std::to_string(row);
    PrintBytes(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()),
               false);
  }
}

// The setup uses VIEW PRINT 3 TO 24 with the cursor at 7,9. No method clears rows 3 to 24 and row
// 25; 0 clears everything; 1 leaves a text page as it was; 2 clears only rows 3 to 24. Each one
// homes the cursor to row 3, column 1.
TEST_F(TextStatementsTest, ClsMethodsOnTextPages) {
  const struct {
    int32_t method;
    uint32_t passed;
    bool row1, row5, row24, row25;  // which rows are cleared
  } rows[] = {
      {0, 0, false, true, true, true},     // no method: print area and bottom row
      {0, 1, true, true, true, true},      // 0: whole page
      {1, 1, false, false, false, false},  // 1: graphics only
      {2, 1, false, true, true, false},    // 2: print area only
  };
  for (const auto& r : rows) {
    ScreenStartup();
    FillRows(25);
    ViewPrintStatement(3, 24, 3);
    LocateStatement(7, 9, 0, 0, 0, 3);
    ClsStatement(r.method, 0, r.passed);
    SCOPED_TRACE(testing::Message() << "method " << r.method << " passed " << r.passed);
    ASSERT_EQ(TakeError(), 0u);
    EXPECT_EQ(RowText(1).empty(), r.row1);
    EXPECT_EQ(RowText(5).empty(), r.row5);
    EXPECT_EQ(RowText(24).empty(), r.row24);
    EXPECT_EQ(RowText(25).empty(), r.row25);
    EXPECT_EQ(Page()->cursorRow, 3);
    EXPECT_EQ(Page()->cursorCol, 1);
  }
}

// CLS given colour 3 paints cleared cells with background 3, keeping blink and foreground 4 from
// COLOR 20. It does not store that colour as the page background.
TEST_F(TextStatementsTest, ClsColourSetsTheBackgroundOfClearedCells) {
  ColorStatement(20, 0, 0, 3);
  ClsStatement(0, 3, 2);
  EXPECT_EQ(Attribute(1, 1), 0x80 | 0x30 | 4);
  EXPECT_EQ(Attribute(80, 25), 0x80 | 0x30 | 4);
  EXPECT_EQ(Page()->backColour, 0u) << "CLS does not change the COLOR background";
}

// CLS drops the parked state, so the next item prints on row 1 instead of starting row 2.
TEST_F(TextStatementsTest, ClsAfterParkingPrintsOnTheTopRow) {
  const std::string eighty(80, 'p');
  PrintBytes(reinterpret_cast<const uint8_t*>(eighty.data()), 80, false);
  ASSERT_EQ(Page()->lineEndHold, 1);
  ClsStatement(0, 0, 0);
  Print("top", false);
  EXPECT_EQ(RowText(1), "top");
}

// On a graphics page, CLS fills with background 4 (checked every 997th pixel), puts the pen at the
// centre 320,240 and resets turnAngle.
TEST_F(TextStatementsTest, ClsOnGraphicsPages) {
  Screen(12);
  ColorStatement(15, 4, 0, 3);
  Page()->penX = 5;
  Page()->turnAngle = 90;
  ClsStatement(0, 0, 0);
  for (int i = 0; i < 640 * 480; i += 997) ASSERT_EQ(Page()->pixels[i], 4) << i;
  EXPECT_EQ(Page()->penX, 320);
  EXPECT_EQ(Page()->penY, 240);
  EXPECT_EQ(Page()->turnAngle, 0);

  // A colour given to CLS fills with that colour instead.
  ClsStatement(0, 9, 2);
  EXPECT_EQ(Page()->pixels[640 * 480 - 1], 9);

  // With print rows 2 and 3, CLS 2 fills only pixel rows 16 to 47 and moves the cursor to row 2.
  ViewPrintStatement(2, 3, 3);
  ClsStatement(2, 1, 3);
  EXPECT_EQ(Page()->pixels[16 * 640 - 1], 9) << "text row 1 stays";
  EXPECT_EQ(Page()->pixels[16 * 640], 1);
  EXPECT_EQ(Page()->pixels[48 * 640 - 1], 1);
  EXPECT_EQ(Page()->pixels[48 * 640], 9) << "text row 4 stays";
  EXPECT_EQ(Page()->cursorRow, 2);
}

// With a view from 100,100 to 199,149, CLS fills only the view. The pen goes to the view's centre
// in view coordinates: 100 wide by 50 high gives 50,25.
TEST_F(TextStatementsTest, ClsWithAViewFillsOnlyTheView) {
  Screen(12);
  ClsStatement(0, 2, 3);
  ViewStatement(100, 100, 199, 149, 0, 0, 1);
  ASSERT_EQ(TakeError(), 0u);
  ClsStatement(0, 5, 2);
  EXPECT_EQ(Page()->pixels[100 * 640 + 100], 5);
  EXPECT_EQ(Page()->pixels[149 * 640 + 199], 5);
  EXPECT_EQ(Page()->pixels[99 * 640 + 100], 2);
  EXPECT_EQ(Page()->pixels[150 * 640 + 200], 2);
  EXPECT_EQ(Page()->penX, 50);
  EXPECT_EQ(Page()->penY, 25);
  ClsStatement(0, 6, 3);
  EXPECT_EQ(Page()->pixels[0], 6) << "CLS 0 fills the whole page";
}

// With a WINDOW of -50 to 50 the centre is 0,0, and the check allows 0.2 either way.
TEST_F(TextStatementsTest, ClsWithAWindowCentresTheCursorInWindowCoordinates) {
  Screen(12);
  WindowStatement(-50, -50, 50, 50, 1);
  ASSERT_EQ(TakeError(), 0u);
  ClsStatement(0, 0, 0);
  EXPECT_NEAR(Page()->penX, 0, 0.2);
  EXPECT_NEAR(Page()->penY, 0, 0.2);
}

// Method 3, method -1 and colour 16 each fail with error 5 and leave the snapshot as it was.
TEST_F(TextStatementsTest, ClsBadArgumentsChangeNothing) {
  Screen(12);
  const std::vector<uint8_t> before = Snapshot();
  ClsStatement(3, 0, 1);
  EXPECT_EQ(TakeError(), 5u);
  ClsStatement(-1, 0, 1);
  EXPECT_EQ(TakeError(), 5u);
  ClsStatement(0, 16, 2);
  EXPECT_EQ(TakeError(), 5u);
  EXPECT_EQ(Snapshot(), before);
}

// Each case gives an out-of-range value in a field the mask marks as given: 1 row, 2 column, 4
// visible, 8 start, 16 stop. Every case must raise error 5 and change nothing.
TEST_F(TextStatementsTest, LocateErrors) {
  const struct {
    int32_t row, col, visible, start, stop;
    uint32_t passed;
  } cases[] = {
      {0, 1, 0, 0, 0, 3},  {1, 0, 0, 0, 0, 3},  {1, 81, 0, 0, 0, 3}, {0, 81, 0, 0, 0, 2},
      {0, 0, 2, 0, 0, 4},  {0, 0, -1, 0, 0, 4}, {0, 0, 0, 32, 0, 8}, {0, 0, 0, 0, 32, 16},
      {0, 0, 0, -1, 0, 8}, {-3, 1, 0, 0, 0, 1},
  };
  Width(80, 25);  // no tall text
  Locate(4, 4);
  for (const auto& c : cases) {
    const std::vector<uint8_t> before = Snapshot();
    LocateStatement(c.row, c.col, c.visible, c.start, c.stop, c.passed);
    EXPECT_EQ(TakeError(), 5u) << c.row << " " << c.col << " " << c.passed;
    EXPECT_EQ(Snapshot(), before);
  }
  // With tall text off, row 26 lies outside the 25-row page.
  LocateStatement(26, 1, 0, 0, 0, 3);
  EXPECT_EQ(TakeError(), 5u);
  // Inside VIEW PRINT 5 TO 10, only rows 5 to 10 and the bottom row 25 are accepted.
  ViewPrintStatement(5, 10, 3);
  LocateStatement(4, 1, 0, 0, 0, 1);
  EXPECT_EQ(TakeError(), 5u) << "above the print area";
  LocateStatement(11, 1, 0, 0, 0, 1);
  EXPECT_EQ(TakeError(), 5u) << "below the print area";
  LocateStatement(25, 1, 0, 0, 0, 1);
  EXPECT_EQ(TakeError(), 0u) << "the bottom row is always allowed";
}

// LOCATE to row 30 on the untouched startup screen grows it to 80 x 50 with font 8. Text,
// attributes, colours and the new position are kept, and tallTextAllowed is used up.
TEST_F(TextStatementsTest, LocateGrowsTheStartUpScreen) {
  ColorStatement(14, 1, 0, 3);
  Print("kept");
  LocateStatement(30, 5, 0, 0, 0, 3);
  ASSERT_EQ(TakeError(), 0u);
  EXPECT_EQ(Page()->width, 80);
  EXPECT_EQ(Page()->height, 50);
  EXPECT_EQ(Page()->font, 8);
  EXPECT_EQ(RowText(1), "kept");
  EXPECT_EQ(Attribute(1, 1), 0x1E);
  EXPECT_EQ(Page()->cursorRow, 30);
  EXPECT_EQ(Page()->cursorCol, 5);
  EXPECT_EQ(Page()->foreColour, 14u);
  EXPECT_EQ(Page()->backColour, 1u);
  EXPECT_EQ(tallTextAllowed, 0);
}

// Row 51 is past the 50 rows growth gives, so it fails and still spends the chance, and row 30
// then fails too. After a fresh start, a bad column also stops the growth.
TEST_F(TextStatementsTest, LocateGrowthLimits) {
  LocateStatement(51, 1, 0, 0, 0, 1);
  EXPECT_EQ(TakeError(), 5u);
  EXPECT_EQ(Page()->height, 25);
  EXPECT_EQ(tallTextAllowed, 0) << "the chance is used up";
  LocateStatement(30, 1, 0, 0, 0, 1);
  EXPECT_EQ(TakeError(), 5u);

  ScreenStartup();
  LocateStatement(30, 81, 0, 0, 0, 3);
  EXPECT_EQ(TakeError(), 5u);
  EXPECT_EQ(Page()->height, 25);
}

// Mask 4|8|16 gives visibility, start and stop, and they reach all eight pages, as hiding the
// cursor does.
TEST_F(TextStatementsTest, LocateCursorShapeReachesEveryPage) {
  LocateStatement(0, 0, 1, 6, 7, 4 | 8 | 16);
  ASSERT_EQ(TakeError(), 0u);
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(PageNumber(n)->cursorVisible, 1);
    EXPECT_EQ(PageNumber(n)->cursorStart, 6);
    EXPECT_EQ(PageNumber(n)->cursorStop, 7);
  }
  LocateStatement(0, 0, 0, 0, 0, 4);
  EXPECT_EQ(PageNumber(5)->cursorVisible, 0);
}

// LOCATE with only visibility leaves a parked cursor parked, marked as lineEndHold 2, so the next
// item still starts row 2.
TEST_F(TextStatementsTest, LocateWithoutPositionKeepsTheParkedCursor) {
  const std::string eighty(80, 'k');
  PrintBytes(reinterpret_cast<const uint8_t*>(eighty.data()), 80, false);
  LocateStatement(0, 0, 1, 0, 0, 4);
  EXPECT_EQ(Page()->lineEndHold, 2);
  Print("n", false);
  EXPECT_EQ(RowText(2), "n");
  // From column 2, 79 bytes end in column 80 and park again, and giving a row then clears the
  // hold.
  PrintBytes(reinterpret_cast<const uint8_t*>(eighty.data()), 79, false);
  ASSERT_EQ(Page()->lineEndHold, 1);
  LocateStatement(5, 0, 0, 0, 0, 1);
  EXPECT_EQ(Page()->lineEndHold, 0);
}

// Each row tries the largest accepted value or the first rejected one for a mode, e.g. mode 0
// takes 31 and 15 but not 32 or 16. A third argument (mask 4) in mode 0 and mask 7 in mode 12 are
// also rejected. On any error the snapshot must be unchanged.
TEST_F(TextStatementsTest, ColorByMode) {
  const struct {
    int mode;
    uint32_t fore, back;
    uint32_t passed;
    uint32_t error;
  } rows[] = {
      {0, 31, 15, 3, 0},          {0, 32, 0, 1, 5}, {0, 0, 16, 2, 5},     {0, 1, 1, 4, 5},
      {1, 15, 1000, 3, 0},        {1, 16, 0, 1, 5}, {2, 1, 15, 3, 0},     {2, 2, 0, 1, 5},
      {7, 15, 15, 3, 0},          {8, 0, 16, 2, 5}, {9, 15, 63, 3, 0},    {9, 0, 64, 2, 5},
      {10, 3, 8, 3, 0},           {10, 4, 0, 1, 5}, {10, 0, 9, 2, 5},     {11, 1, 1, 3, 0},
      {11, 2, 0, 1, 5},           {11, 0, 2, 2, 5}, {12, 6, 3, 3, 0},     {12, 16, 0, 1, 5},
      {12, 0xFFFFFFFFu, 0, 1, 5}, {12, 1, 1, 7, 5}, {13, 255, 255, 3, 0}, {13, 256, 0, 1, 5},
  };
  for (const auto& r : rows) {
    ScreenStartup();
    Screen(r.mode);
    const std::vector<uint8_t> before = Snapshot();
    ColorStatement(r.fore, r.back, 0, r.passed);
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " COLOR " << r.fore << ", " << r.back);
    EXPECT_EQ(TakeError(), r.error);
    if (r.error != 0) {
      EXPECT_EQ(Snapshot(), before);
    }
  }
}

TEST_F(TextStatementsTest, ColorEffects) {
  // In text mode the background keeps three bits, so 9 becomes 1.
  ColorStatement(7, 9, 0, 2);
  EXPECT_EQ(Page()->backColour, 1u) << "text background keeps three bits";

  // In mode 1 the first argument fills palette entry 0 from vgaPalette[9] and leaves foreColour at
  // 3. The second selects entries 1 to 3: 2 puts vgaPalette[2] and [6] in entries 1 and 3, and 1
  // puts vgaPalette[5] in entry 2.
  Screen(1);
  ColorStatement(9, 2, 0, 3);
  EXPECT_EQ(Page()->foreColour, 3u) << "mode 1's first argument is the background colour";
  EXPECT_EQ(Page()->palette[0], vgaPalette[9]);
  EXPECT_EQ(Page()->palette[1], vgaPalette[2]);
  EXPECT_EQ(Page()->palette[3], vgaPalette[6]);
  ColorStatement(0, 1, 0, 2);
  EXPECT_EQ(Page()->palette[2], vgaPalette[5]);

  // In mode 9, background 20 leaves backColour at 0 and rewrites palette entry 0 instead.
  Screen(9);
  ColorStatement(4, 20, 0, 3);
  EXPECT_EQ(Page()->foreColour, 4u);
  EXPECT_EQ(Page()->backColour, 0u);
  EXPECT_EQ(Page()->palette[0], 0xFFAA5500u);

  // In mode 10 the second argument goes into palette entry 4 as given.
  Screen(10);
  ColorStatement(0, 5, 0, 2);
  EXPECT_EQ(Page()->palette[4], 5u);

  Screen(12);
  ColorStatement(6, 3, 0, 3);
  EXPECT_EQ(Page()->foreColour, 6u);
  EXPECT_EQ(Page()->backColour, 3u);

  // A 32-bit image takes full 32-bit colours unchanged.
  const int32_t image = ImageNew(4, 4, 32);
  SetWritePage(image);
  ColorStatement(0x80FF0000u, 0x12345678u, 0, 3);
  EXPECT_EQ(Page()->foreColour, 0x80FF0000u);
  EXPECT_EQ(Page()->backColour, 0x12345678u);
  EXPECT_EQ(TakeError(), 0u);
}

// VIEW PRINT moves the cursor to its top row. With no arguments the area is the whole page
// including row 25, so the 25th line scrolls and leaves row 25 blank with the cursor on it.
TEST_F(TextStatementsTest, ViewPrint) {
  ViewPrintStatement(5, 10, 3);
  EXPECT_EQ(Page()->printTop, 5);
  EXPECT_EQ(Page()->printBottom, 10);
  EXPECT_EQ(Page()->cursorRow, 5);
  ViewPrintStatement(0, 0, 0);
  EXPECT_EQ(Page()->printTop, 1);
  EXPECT_EQ(Page()->printBottom, 25) << "the whole page, bottom row included";
  for (int i = 0; i < 25; ++i) Print("x");
  EXPECT_EQ(Page()->cursorRow, 25);
  EXPECT_EQ(RowText(24), "x");
  EXPECT_EQ(RowText(25), "");
  // A top of 0, top above bottom, bottom past 25 or a negative top each fail with error 5 and
  // change nothing.
  const struct { int top, bottom; } bad[] = {{0, 5}, {6, 5}, {1, 26}, {26, 26}, {-1, 3}};
  for (const auto& b : bad) {
    const std::vector<uint8_t> before = Snapshot();
    ViewPrintStatement(b.top, b.bottom, 3);
    EXPECT_EQ(TakeError(), 5u) << b.top << " TO " << b.bottom;
    EXPECT_EQ(Snapshot(), before);
  }
}

// Each label takes 8 columns: the key number in the page colours, then its text in reverse video
// up to one column before the next label. Key 2's carriage return shows as byte 0x1B, key 3 shows
// only its number, and key 10's text is cut to fit. The cursor and COLOR are kept.
TEST_F(TextStatementsTest, KeyLineOnTheBottomRow) {
  keyTraps[1].text.store(KeyText("LIST"));
  keyTraps[2].text.store(KeyText("RUN\r"));
  keyTraps[10].text.store(KeyText("a-very-long-text"));
  ColorStatement(2, 0, 0, 3);
  Locate(3, 7);
  KeyLineStatement(true);
  EXPECT_EQ(Row(25).substr(0, 24), std::string("1LIST   2RUN") + "\x1b" + "   3       ");
  EXPECT_EQ(Row(25).substr(72, 8), "10a-ver ") << "a label ends one column before the next";
  EXPECT_EQ(Attribute(1, 25), 0x02) << "the number in the page colours";
  EXPECT_EQ(Attribute(2, 25), 0x70) << "the text in reverse video";
  EXPECT_EQ(Attribute(7, 25), 0x70) << "padding belongs to the text";
  EXPECT_EQ(Attribute(8, 25), 0x02);
  EXPECT_EQ(Attribute(18, 25), 0x02) << "a key without text shows only its number";
  EXPECT_EQ(Page()->cursorRow, 3) << "the cursor is kept";
  EXPECT_EQ(Page()->cursorCol, 7);
  EXPECT_EQ(Page()->foreColour, 2u);

  ClsStatement(0, 0, 0);
  EXPECT_EQ(RowText(25).substr(0, 5), "1LIST") << "CLS redraws the line";
  ClsStatement(2, 0, 1);

  // With the line off, row 25 is cleared and CLS leaves it empty.
  KeyLineStatement(false);
  EXPECT_EQ(RowText(25), "");
  ClsStatement(0, 0, 0);
  EXPECT_EQ(RowText(25), "");
}

// In mode 12, text row 30 (pixel rows 464 to 479) takes background 2, and the 1 of the first label
// is lit in foreground 15. Turning the line off refills the row with the background.
TEST_F(TextStatementsTest, KeyLineOnGraphicsPages) {
  Screen(12);
  ColorStatement(15, 2, 0, 3);
  KeyLineStatement(true);
  EXPECT_EQ(TakeError(), 0u);
  // The bottom text row (30) is filled with the background, then labels are drawn.
  EXPECT_EQ(Page()->pixels[29 * 16 * 640 + 639], 2);
  int lit = 0;
  for (int y = 29 * 16; y < 480; ++y)
    for (int x = 0; x < 8; ++x) lit += Page()->pixels[y * 640 + x] == 15;
  EXPECT_GT(lit, 5) << "the glyph of 1";
  KeyLineStatement(false);
  EXPECT_EQ(Page()->pixels[29 * 16 * 640 + 3 * 640 + 3], 2);
}

}  // namespace
