// WIDTH on text screens, graphics screens and free images.
#include "modes_fixture.h"

using namespace runtime;

namespace {

using WidthTest = ScreenTest;

// One expected outcome of WIDTH on the startup text screen. `passed` is a bit mask of which values
// were given: 1 for columns and 2 for rows, as the rows below use it. The rest is the grid, font
// and byte distance from page 0 to page 1 that should result.
struct TextWidthRow {
  int cols, rows;
  uint32_t passed;
  int wantCols, wantRows, wantFont, pageSpacing;
};

// Each row restarts the screen so cases cannot leak into each other. A value left out of the mask
// keeps the current one: {0, 43, 2} keeps 80 columns and {40, 0, 1} keeps 25 rows.
TEST_F(WidthTest, TextScreenGridsFontsAndPageSpacing) {
  const TextWidthRow rows[] = {
      {40, 0, 1, 40, 25, 17, 2048},  {80, 50, 3, 80, 50, 8, 8000}, {80, 43, 3, 80, 43, 14, 6880},
      {80, 30, 3, 80, 30, 16, 4800}, {40, 50, 3, 40, 50, 9, 4000}, {0, 43, 2, 80, 43, 14, 6880},
      {80, 60, 3, 80, 60, 8, 9600},  {20, 10, 3, 20, 10, 17, 400}, {132, 60, 3, 132, 60, 8, 15840},
  };
  for (const TextWidthRow& r : rows) {
    ScreenStartup();
    WidthStatement(0, r.cols, r.rows, r.passed);
    ASSERT_EQ(TakeError(), 0u) << r.cols << "x" << r.rows;
    SCOPED_TRACE(testing::Message() << r.cols << "x" << r.rows);
    EXPECT_EQ(Page()->width, r.wantCols);
    EXPECT_EQ(Page()->height, r.wantRows);
    EXPECT_EQ(Page()->font, r.wantFont);
    EXPECT_EQ(Page()->printBottom, r.wantRows - 1);
    EXPECT_EQ(PageNumber(0)->pixels, textMemory);
    // Pages sit back to back at two bytes per cell in most rows, e.g. 80 x 50 gives 8000 and 132 x
    // 60 gives 15840, while the 40 x 25 row expects 2048.
    EXPECT_EQ(PageNumber(1)->pixels - PageNumber(0)->pixels, r.pageSpacing);
    // Pages beyond the 64 KB block have their own memory.
    const int inMemory = std::min(8, 65536 / r.pageSpacing);
    // The block holds 65536 / spacing pages, capped at 8. For 80 x 60 that is 6, so pages 6 and 7
    // must own their pixels; for 132 x 60 it is 4.
    for (int n = 0; n < 8; ++n) {
      EXPECT_EQ(PageNumber(n)->flags & OwnsPixels, n < inMemory ? 0u : OwnsPixels) << "page " << n;
    }
    // WIDTH on the text screen also ends the one chance LOCATE has to grow the startup screen.
    EXPECT_EQ(tallTextAllowed, 0);
  }
}

// Repeating the grid the screen already has keeps page 0 in the same slot with its text, while any
// other grid builds a new screen and row 1 comes back empty.
TEST_F(WidthTest, UnchangedTextGridDoesNothing) {
  Print("text");
  const int32_t page0 = pageTable[0];
  Width(80, 25);
  EXPECT_EQ(pageTable[0], page0);
  EXPECT_EQ(RowText(1), "text");
  Width(80, 30);
  EXPECT_EQ(RowText(1), "") << "a new grid is a new screen";
}

// Rows with wantMode 0 ask for grids the graphics mode cannot hold, so WIDTH falls back to the
// text screen: mode 12 at 80 x 25 or 40 columns, mode 13 at 80 x 25, mode 1 with 50 rows, mode 11
// at 40 x 43. The rest keep the mode and pick a font, e.g. mode 12 with 60 rows takes font 8 and
// with 30 rows font 16.
TEST_F(WidthTest, GraphicsScreens) {
  struct Row {
    int mode;
    int cols, rows;
    uint32_t passed;
    int wantMode, wantFont, wantCols, wantRows;
  } rows[] = {
      {12, 80, 60, 3, 12, 8, 80, 60}, {12, 80, 30, 3, 12, 16, 80, 30},
      {12, 80, 25, 3, 0, 16, 80, 25}, {12, 40, 0, 1, 0, 17, 40, 25},
      {12, 80, 0, 1, 12, 16, 80, 30}, {9, 80, 43, 3, 9, 8, 80, 43},
      {9, 80, 25, 3, 9, 14, 80, 25},  {10, 0, 43, 2, 10, 8, 80, 43},
      {13, 40, 25, 3, 13, 8, 40, 25}, {13, 80, 25, 3, 0, 16, 80, 25},
      {1, 0, 50, 2, 0, 9, 40, 50},    {11, 40, 43, 3, 0, 15, 40, 43},
  };
  for (const auto& r : rows) {
    ScreenStartup();
    Screen(r.mode);
    WidthStatement(0, r.cols, r.rows, r.passed);
    ASSERT_EQ(TakeError(), 0u) << "mode " << r.mode << " " << r.cols << "x" << r.rows;
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " " << r.cols << "x" << r.rows);
    EXPECT_EQ(Page()->mode, r.wantMode);
    EXPECT_EQ(Page()->font, r.wantFont);
    // The grid is read through TextColumns and TextRows because on graphics pages width and height
    // are pixels, 640 x 480 for mode 12.
    EXPECT_EQ(TextColumns(Page()), r.wantCols);
    EXPECT_EQ(TextRows(Page()), r.wantRows);
  }
}

// Page 2 becomes the write page with its own colour and a marked pixel before WIDTH changes the
// font.
TEST_F(WidthTest, GraphicsFontChangeKeepsPageSizeAndColours) {
  Screen(12);
  ColorStatement(6, 3, 0, 3);
  ScreenStatement(0, 0, 2, 0, 0, 4);
  ASSERT_EQ(writePage.index, pageTable[2]);
  ColorStatement(6, 3, 0, 3);
  Page()->pixels[5] = 9;
  // 80 x 60 on mode 12 keeps the 640 x 480 page and the foreground colour. It frees pages 1 and
  // up, sends writing and display back to page 0, clears the pixels and sets printBottom to 60 -
  // 1.
  Width(80, 60);
  ASSERT_EQ(TakeError(), 0u);
  EXPECT_EQ(pageTableSize, 1) << "pages above 0 are freed";
  EXPECT_EQ(writePage.index, pageTable[0]);
  EXPECT_EQ(displayPage.index.load(), pageTable[0]);
  EXPECT_EQ(Page()->width, 640);
  EXPECT_EQ(Page()->height, 480);
  EXPECT_EQ(Page()->foreColour, 6u);
  EXPECT_EQ(Page()->pixels[5], 0) << "the page is cleared";
  EXPECT_EQ(Page()->printBottom, 59);
  Width(80, 60);
  // The same grid a second time is a no-op and font 8 stays.
  EXPECT_EQ(Page()->font, 8) << "same font: nothing";
}

// With only the column count given, mode 12 keeps font 8 because it is already current, while mode
// 9 after a fresh SCREEN takes font 14.
TEST_F(WidthTest, OnlyColumnsKeepsTheTallFont) {
  Screen(12);
  Width(80, 60);
  WidthStatement(0, 80, 0, 1);
  EXPECT_EQ(Page()->font, 8) << "font 8 stays when it is the current font";
  Screen(9);
  WidthStatement(0, 80, 0, 1);
  EXPECT_EQ(Page()->font, 14);
  EXPECT_EQ(TakeError(), 0u);
}

// Each case must raise error 5 and leave page 0's slot and the snapshot untouched. The cases cover
// zero or negative counts, an empty mask, 300 columns, 256 rows, and target 1. They also cover
// rows or out-of-range columns for target 2, and grids a mode cannot hold such as 81 columns or 44
// rows on mode 12 and 26 rows on mode 13.
TEST_F(WidthTest, BadValuesChangeNothing) {
  struct Bad {
    int mode, target, cols, rows;
    uint32_t passed;
  } cases[] = {
      {0, 0, 0, 25, 3},   {0, 0, 80, 0, 3},   {0, 0, -1, 0, 1},  {0, 0, 80, 25, 0},
      {0, 0, 300, 25, 3}, {0, 0, 80, 256, 2}, {0, 1, 80, 25, 3}, {0, 2, 0, 0, 1},
      {0, 2, 256, 0, 1},  {0, 2, 80, 25, 3},  {12, 0, 81, 0, 1}, {12, 0, 80, 44, 3},
      {12, 0, 60, 30, 3}, {13, 0, 80, 26, 3}, {9, 0, 0, -3, 2},
  };
  for (const Bad& b : cases) {
    ScreenStartup();
    Screen(b.mode);
    const int32_t page0 = pageTable[0];
    // The snapshot is taken after SCREEN so only WIDTH's own changes could show.
    const std::vector<uint8_t> before = Snapshot();
    WidthStatement(b.target, b.cols, b.rows, b.passed);
    EXPECT_EQ(TakeError(), 5u) << b.mode << ": " << b.target << " " << b.cols << " " << b.rows;
    EXPECT_EQ(pageTable[0], page0);
    EXPECT_EQ(Snapshot(), before);
  }
}

// Target 2 stores the column count as printerLineWidth; the bad cases above show it rejects a row
// count.
TEST_F(WidthTest, PrinterWidth) {
  WidthStatement(2, 132, 0, 1);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_EQ(printerLineWidth, 132);
}

// On a 32-bit free image WIDTH sizes the pixels in cells of the font: 10 x 5 cells of font 16 give
// 80 x 80, so a cell is 8 by 16 here. Both colours are kept and printBottom becomes 5 - 1.
TEST_F(WidthTest, FreeImagesResizeInCells) {
  const int32_t index = ImageNew(640, 480, 32);
  ASSERT_NE(index, 0);
  SetWritePage(index);
  ColorStatement(0xFF00FF00u, 0xFF0000FFu, 0, 3);
  WidthStatement(0, 10, 5, 3);
  ASSERT_EQ(TakeError(), 0u);
  ScreenImage* image = &imageTable[index];
  EXPECT_EQ(image->width, 80);
  EXPECT_EQ(image->height, 80);
  EXPECT_EQ(image->foreColour, 0xFF00FF00u);
  EXPECT_EQ(image->backColour, 0xFF0000FFu);
  EXPECT_EQ(image->font, 16);
  EXPECT_EQ(image->printBottom, 4);
  // Rows without columns fail on a free image, while columns alone change only the width: 3 cells
  // give 24 pixels and the height stays 80.
  WidthStatement(0, 0, 2, 1);
  EXPECT_EQ(TakeError(), 5u);
  WidthStatement(0, 3, 0, 1);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_EQ(image->width, 24);
  EXPECT_EQ(image->height, 80);
  // A width beyond what an image can hold fails and keeps 24 pixels. The loop then finds every
  // 4-byte pixel of the 24 x 80 image cleared by the earlier resize.
  WidthStatement(0, 10000, 0, 1);
  EXPECT_EQ(TakeError(), 5u) << "wider than an image can be";
  EXPECT_EQ(image->width, 24);
  for (int i = 0; i < 24 * 80; ++i) {
    uint32_t pixel;
    std::memcpy(&pixel, image->pixels + 4 * i, 4);
    ASSERT_EQ(pixel, 0u);
  }
}

// A free image given to SCREEN, written through a higher page: WIDTH frees the pages above 0,
// so page 0 takes the new size and the freed page's slot keeps no memory behind.
TEST_F(WidthTest, ImageScreenResizesPageZeroFromAHigherPage) {
  // The same steps run for a 32-bit and a 256-colour image.
  for (int32_t mode : {32, 256}) {
    SCOPED_TRACE(mode);
    Screen(0);
    const int32_t image = ImageNew(64, 32, mode);
    ASSERT_GE(image, 2);
    // The image is handed to SCREEN as a negative number, then page 1 becomes both the write and
    // the display page.
    ScreenStatement(-image, 0, 0, 0, 0, 1);
    ScreenStatement(0, 0, 1, 0, 0, 4);
    ASSERT_EQ(TakeError(), 0u);
    const int32_t page1 = pageTable[1];
    ASSERT_EQ(writePage.index, page1);
    ASSERT_EQ(displayPage.index.load(), page1);
    const int32_t font = imageTable[image].font;

    // WIDTH while on page 1 drops the pages above 0 and resets the active page number to 0. Write,
    // read and display then all point at the image, which is resized to 10 x 5 cells of its own
    // font and now owns its pixels.
    WidthStatement(0, 10, 5, 3);
    ASSERT_EQ(TakeError(), 0u);
    EXPECT_EQ(pageTableSize, 1);
    EXPECT_EQ(activePageNumber, 0);
    EXPECT_EQ(writePage.index, image);
    EXPECT_EQ(readPage.index, image);
    EXPECT_EQ(displayPage.index.load(), image);
    const ScreenImage* page0 = &imageTable[image];
    EXPECT_EQ(page0->width, 10 * CellWidth(font));
    EXPECT_EQ(page0->height, 5 * CellHeight(font));
    EXPECT_NE(page0->flags & OwnsPixels, 0u);
    EXPECT_FALSE(ValidImageIndex(page1));
    EXPECT_EQ(imageTable[page1].pixels, nullptr) << "a freed slot holds no memory";
    EXPECT_EQ(imageTable[page1].flags, 0u);

    // The freed slot is taken again by the next screen's pages.
    Screen(0);
    ASSERT_EQ(TakeError(), 0u);
    // The test releases the image itself before the loop creates the next one.
    FreeImageMemory(image);
  }
}

// WIDTH on the startup screen clears tallTextAllowed, so LOCATE to row 30 fails with error 5
// instead of growing the screen.
TEST_F(WidthTest, WidthOnTheScreenStopsTallText) {
  Width(80, 25);
  EXPECT_EQ(tallTextAllowed, 0);
  Locate(30, 1);
  EXPECT_EQ(TakeError(), 5u);
}

}  // namespace
