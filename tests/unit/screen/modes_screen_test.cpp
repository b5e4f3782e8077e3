// SCREEN: the start-up screen, every mode's page, page switching, rebuild rules and errors.
#include "modes_fixture.h"

using namespace runtime;

namespace {

using ModesTest = ScreenTest;

// Table slots 0 and 1 stay invalid, so built pages start at index 2. The eight text pages lie 4096
// bytes apart and hold 80 by 25 cells of two bytes each.
TEST_F(ModesTest, StartUpBuildsEightTextPagesInTextMemory) {
  EXPECT_EQ(imageTable[0].valid, 0);
  EXPECT_EQ(imageTable[1].valid, 0);
  EXPECT_EQ(tallTextAllowed, 1);
  ASSERT_GE(pageTableSize, 8);
  for (int n = 0; n < 8; ++n) {
    const ScreenImage* page = PageNumber(n);
    EXPECT_EQ(page->pixels, textMemory + n * 4096) << "page " << n;
    EXPECT_EQ(page->width, 80);
    EXPECT_EQ(page->height, 25);
    EXPECT_EQ(page->font, 16);
    EXPECT_EQ(page->isText, 1);
    EXPECT_EQ(page->flags & ScreenPage, static_cast<uint32_t>(ScreenPage));
    EXPECT_EQ(page->palette, PageNumber(0)->palette) << "pages share page 0's palette";
    EXPECT_EQ(page->printBottom, 24);
  }
  EXPECT_EQ(Page(), PageNumber(0));
  EXPECT_EQ(readPage.image, PageNumber(0));
  EXPECT_EQ(displayPage.image.load(), PageNumber(0));
  EXPECT_EQ(Page()->foreColour, 7u);
  EXPECT_EQ(Page()->cursorStart, 4);
  EXPECT_EQ(Page()->cursorStop, 4);
  EXPECT_EQ(Page()->palette[6], 0xFFAA5500u);
  // All 64 KiB of text memory, including the gaps between pages, start as space characters with
  // attribute 7.
  for (int i = 0; i < 65536; i += 2) {
    ASSERT_EQ(textMemory[i], 32);
    ASSERT_EQ(textMemory[i + 1], 7);
  }
}

struct ModeRow {
  int mode;
  int width, height, bits, font, cols, rows;
  uint32_t fore;
  uint32_t palette0, palette1;  // first two palette entries
};

// Text columns are width / 8 and rows are height / font; for example, mode 9 gives 640 / 8 = 80
// and 350 / 14 = 25. Mode 10's first entries are 0 because its palette holds attributes, not
// colours.
const ModeRow kModes[] = {
    {1, 320, 200, 2, 8, 40, 25, 3, 0xFF000000u, 0xFF00AAAAu},
    {2, 640, 200, 1, 8, 80, 25, 1, 0xFF000000u, 0xFFFFFFFFu},
    {7, 320, 200, 4, 8, 40, 25, 15, 0xFF000000u, 0xFF0000AAu},
    {8, 640, 200, 4, 8, 80, 25, 15, 0xFF000000u, 0xFF0000AAu},
    {9, 640, 350, 4, 14, 80, 25, 15, 0xFF000000u, 0xFF0000AAu},
    {10, 640, 350, 2, 14, 80, 25, 3, 0u, 0u},
    {11, 640, 480, 1, 16, 80, 30, 1, 0xFF000000u, 0xFFFFFFFFu},
    {12, 640, 480, 4, 16, 80, 30, 15, 0xFF000000u, 0xFF0000AAu},
    {13, 320, 200, 8, 8, 40, 25, 15, 0xFF000000u, 0xFF0000AAu},
};

TEST_F(ModesTest, EveryGraphicsModeFromTheStartUpScreen) {
  for (const ModeRow& m : kModes) {
    // Each mode is entered fresh from the start-up text screen, so no font or page count carries
    // over from the previous row.
    ScreenStartup();
    Screen(m.mode);
    ASSERT_EQ(TakeError(), 0u) << "SCREEN " << m.mode;
    const ScreenImage* p = Page();
    SCOPED_TRACE(m.mode);
    EXPECT_EQ(p->mode, m.mode);
    EXPECT_EQ(p->width, m.width);
    EXPECT_EQ(p->height, m.height);
    EXPECT_EQ(p->bitsPerPixel, m.bits);
    EXPECT_EQ(p->bytesPerPixel, 1);
    EXPECT_EQ(p->colourMask, (1u << m.bits) - 1);
    EXPECT_EQ(p->font, m.font);
    EXPECT_EQ(TextColumns(p), m.cols);
    EXPECT_EQ(TextRows(p), m.rows);
    EXPECT_EQ(p->foreColour, m.fore);
    EXPECT_EQ(p->drawColour, m.fore);
    EXPECT_EQ(p->backColour, 0u);
    EXPECT_EQ(p->printTop, 1);
    // The print window ends one row above the last text row.
    EXPECT_EQ(p->printBottom, m.rows - 1);
    EXPECT_EQ(p->cursorCol, 1);
    EXPECT_EQ(p->cursorRow, 1);
    EXPECT_EQ(p->penX, m.width / 2);
    EXPECT_EQ(p->penY, m.height / 2);
    EXPECT_EQ(p->viewX2, m.width - 1);
    EXPECT_EQ(p->viewY2, m.height - 1);
    EXPECT_EQ(p->windowY2, m.height - 1);
    EXPECT_EQ(p->palette[0], m.palette0);
    EXPECT_EQ(p->palette[1], m.palette1);
    EXPECT_EQ(pageTableSize, 1) << "graphics screens start with page 0 only";
    EXPECT_EQ(activePageNumber, 0);
    EXPECT_EQ(tallTextAllowed, 0);
    // Only width times height bytes are checked, which is correct because bytesPerPixel was just
    // confirmed as 1.
    for (int i = 0; i < m.width * m.height; ++i) ASSERT_EQ(p->pixels[i], 0);
  }
}

TEST_F(ModesTest, ModeDefaultPalettes) {
  Screen(9);
  EXPECT_EQ(Page()->palette[6], 0xFFAA5500u);
  EXPECT_EQ(Page()->palette[8], 0xFF555555u);
  Screen(10);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Page()->palette[4 + i], screen10Attributes[i]);
  EXPECT_EQ(screen10Attributes[3], 8);
  Screen(13);
  EXPECT_EQ(Page()->pixels, vgaMemory);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Page()->palette[i], vgaPalette[i]);
  Screen(1);
  EXPECT_EQ(Page()->palette[3], vgaPalette[7]);
}

// 80 by 60 in mode 12 switches to the 8-pixel font (480 / 8 = 60), and that font carries over into
// mode 11. Mode 9 returns to its 14-pixel font. WIDTH 80, 43 in mode 9 uses 350 / 8, truncated to
// 43, and mode 10 keeps that font.
TEST_F(ModesTest, Screen12FromEightyBySixtyKeepsTheSmallFont) {
  Screen(12);
  Width(80, 60);
  ASSERT_EQ(Page()->font, 8);
  Screen(11);
  EXPECT_EQ(Page()->font, 8);
  EXPECT_EQ(TextRows(Page()), 60);
  Screen(9);
  EXPECT_EQ(Page()->font, 14) << "60 rows carry over to modes 11 and 12 only";
  Width(80, 43);
  ASSERT_EQ(Page()->font, 8);
  Screen(10);
  EXPECT_EQ(Page()->font, 8);
  EXPECT_EQ(TextRows(Page()), 43);
  EXPECT_EQ(TakeError(), 0u);
}

// Modes 3, 6 and 14 give one error, and negative modes with no such handle give another. Page
// cases cover negative active and visual pages and an active page one past MaxPageNumber.
TEST_F(ModesTest, BadModesAndPagesChangeNothing) {
  struct Bad {
    int mode, active, visual;
    uint32_t passed;
    uint32_t error;
  } cases[] = {
      {3, 0, 0, 1, 5},    {6, 0, 0, 1, 5},
      {14, 0, 0, 1, 5},   {-5000, 0, 0, 1, 258},
      {-1, 0, 0, 1, 258}, {INT32_MIN, 0, 0, 1, 258},
      {0, -1, 0, 4, 5},   {0, 0, -2, 8, 5},
      {0, 1, -1, 12, 5},  {0, MaxPageNumber + 1, 0, 4, 5},
  };
  Print("keep me");
  for (const Bad& b : cases) {
    const int32_t page0 = pageTable[0];
    const std::vector<uint8_t> before = Snapshot();
    // In the passed mask, 1 marks the mode, 4 the active page and 8 the visual page, as in the
    // page tests below.
    ScreenStatement(b.mode, 0, b.active, b.visual, 0, b.passed);
    EXPECT_EQ(TakeError(), b.error) << b.mode << " " << b.active << " " << b.visual;
    EXPECT_EQ(pageTable[0], page0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(writePage.index, page0);
  }
  EXPECT_EQ(RowText(1), "keep me");
}

// SCREEN 0 with only the mode given keeps page 0 and its text; adding the second argument (passed
// 3) clears tallTextAllowed.
TEST_F(ModesTest, ScreenZeroWithoutPendingWidthDoesNotRebuild) {
  Print("still here");
  const int32_t page0 = pageTable[0];
  Screen(0);
  EXPECT_EQ(pageTable[0], page0);
  EXPECT_EQ(RowText(1), "still here");
  EXPECT_EQ(tallTextAllowed, 1) << "SCREEN 0 with only the mode keeps tall text";
  ScreenStatement(0, 1, 0, 0, 0, 3);
  EXPECT_EQ(tallTextAllowed, 0);
}

// Switching the active page resets colours to 7 on 0 and the print window to row 24, and moves the
// read and display roles along with it.
TEST_F(ModesTest, ActivePageSwitchResetsColoursAndPrintArea) {
  ColorStatement(14, 1, 0, 3);
  ScreenStatement(0, 0, 1, 0, 0, 1 | 4);
  ASSERT_EQ(TakeError(), 0u);
  EXPECT_EQ(writePage.index, pageTable[1]);
  EXPECT_EQ(readPage.index, pageTable[1]);
  EXPECT_EQ(displayPage.index.load(), pageTable[1]);
  EXPECT_EQ(activePageNumber, 1);
  EXPECT_EQ(Page()->foreColour, 7u);
  EXPECT_EQ(Page()->backColour, 0u);
  EXPECT_EQ(Page()->printBottom, 24);
  Print("one");
  EXPECT_EQ(RowText(1, PageNumber(1)), "one");
  EXPECT_EQ(RowText(1, PageNumber(0)), "");
}

TEST_F(ModesTest, WriteAndShowDifferentPages) {
  ScreenStatement(0, 0, 2, 3, 0, 4 | 8);
  EXPECT_EQ(writePage.index, pageTable[2]);
  EXPECT_EQ(displayPage.index.load(), pageTable[3]);
  ScreenStatement(0, 0, 2, 0, 0, 4);
  // Giving only the active page moves the display as well; giving only the visual page leaves the
  // write page where it was.
  EXPECT_EQ(displayPage.index.load(), pageTable[2]) << "the visual page follows the active one";
  ScreenStatement(0, 0, 0, 5, 0, 8);
  EXPECT_EQ(writePage.index, pageTable[2]);
  EXPECT_EQ(displayPage.index.load(), pageTable[5]);
  EXPECT_EQ(TakeError(), 0u);
}

// The view, pen, coordinate mapping and palette set on page 0 reach the new page 3. Pages 1 and 2
// stay 0 in the page table, and page 3 shares the palette without the OwnsPalette flag.
TEST_F(ModesTest, GraphicsPagesGrowOnDemandAndCarryTheGraphicsState) {
  Screen(12);
  Page()->viewX1 = 10;
  Page()->penX = 33;
  Page()->coordMapping = 1;
  Page()->palette[1] = 0xFF123456u;
  ScreenStatement(0, 0, 3, 0, 0, 4);
  ASSERT_EQ(TakeError(), 0u);
  ASSERT_EQ(pageTableSize, 4);
  EXPECT_EQ(pageTable[1], 0) << "pages between are not built";
  ScreenImage* page3 = PageNumber(3);
  EXPECT_EQ(Page(), page3);
  EXPECT_EQ(page3->palette, PageNumber(0)->palette);
  EXPECT_EQ(page3->flags & (ScreenPage | OwnsPalette), static_cast<uint32_t>(ScreenPage));
  EXPECT_EQ(page3->viewX1, 10);
  EXPECT_EQ(page3->penX, 33);
  EXPECT_EQ(page3->coordMapping, 1);
  EXPECT_EQ(page3->palette[1], 0xFF123456u);
  EXPECT_EQ(page3->printBottom, 29);
}

// SCREEN with a negative handle makes a free image page 0. A later SCREEN 0 builds text pages
// again and leaves the image valid and without ScreenPage.
TEST_F(ModesTest, FreeImageAsScreenSurvivesTheNextRebuild) {
  const int32_t index = ImageNew(100, 50, 32);
  ASSERT_GE(index, 2);
  ScreenStatement(-index, 0, 0, 0, 0, 1);
  ASSERT_EQ(TakeError(), 0u);
  EXPECT_EQ(pageTable[0], index);
  EXPECT_EQ(page0IsImage, 1);
  EXPECT_EQ(writePage.index, index);
  Screen(0);
  EXPECT_EQ(imageTable[index].valid, 1);
  EXPECT_EQ(imageTable[index].flags & ScreenPage, 0u);
  EXPECT_EQ(Page()->isText, 1);
  EXPECT_EQ(page0IsImage, 0);
}

// Naming another page of the current screen as a handle is refused, and that page stays in place.
TEST_F(ModesTest, AnotherPageOfTheScreenCannotBecomePageZero) {
  const int32_t page3 = pageTable[3];
  ScreenStatement(-page3, 0, 0, 0, 0, 1);
  EXPECT_EQ(TakeError(), 5u);
  EXPECT_EQ(pageTable[3], page3);
  EXPECT_EQ(imageTable[page3].valid, 1);
}

// ImageTableGrowth + 10 images force the table to grow at least once, and the page roles must then
// point into the moved table.
TEST_F(ModesTest, ImageTableGrowsAndHandlesReuseFreedSlots) {
  std::vector<int32_t> made;
  for (int i = 0; i < ImageTableGrowth + 10; ++i) {
    int32_t index = ImageNew(2, 2, 13);
    ASSERT_GT(index, 1);
    made.push_back(index);
  }
  EXPECT_GE(imageTableCapacity, 2 * ImageTableGrowth);
  EXPECT_EQ(Page(), &imageTable[writePage.index]) << "roles follow the moved table";
  EXPECT_EQ(displayPage.image.load(), &imageTable[displayPage.index.load()]);
  FreeImageMemory(made[5]);
  FreeImageMemory(made[7]);
  EXPECT_EQ(imageTable[made[5]].valid, 0);
  // Freed slots come back last-freed first: made[7], then made[5].
  EXPECT_EQ(AllocImageSlot(), made[7]) << "the last freed index first";
  EXPECT_EQ(AllocImageSlot(), made[5]);
  // Slot 0, a negative slot and one past the used count are ignored without raising an error.
  FreeImageSlot(0);
  FreeImageSlot(-3);
  FreeImageSlot(imageTableUsed + 5);
  EXPECT_EQ(TakeError(), 0u);
}

TEST_F(ModesTest, ResolveImageRef) {
  // A non-negative reference without the second flag resolves to the write page.
  EXPECT_EQ(ResolveImageRef(123, false), writePage.index);
  const int32_t index = ImageNew(4, 4, 256);
  EXPECT_EQ(ResolveImageRef(-index, true), index);
  EXPECT_EQ(ResolveImageRef(-(index + 1), true), 0);
  EXPECT_EQ(TakeError(), 258u);
  // Handle -1 names slot 1, which is never valid, so it gives the same error as a missing handle.
  EXPECT_EQ(ResolveImageRef(-1, true), 0);
  EXPECT_EQ(TakeError(), 258u);
  const int32_t page9 = ResolveImageRef(9, true);
  ASSERT_GE(pageTableSize, 10);
  EXPECT_EQ(page9, pageTable[9]) << "page 9 is built on first reference";
  EXPECT_EQ(PageNumber(9)->width, 80);
  EXPECT_EQ(TakeError(), 0u);
}

TEST_F(ModesTest, ImageFrameRefusesBadSizesAndModes) {
  const int32_t used = imageTableUsed;
  // A zero width or a negative height is refused, as are modes 4 and 14, and none of these uses up
  // a slot.
  EXPECT_EQ(ImageFrame(nullptr, 0, 5, 12), 0);
  EXPECT_EQ(ImageFrame(nullptr, 5, -1, 12), 0);
  EXPECT_EQ(ImageNew(5, 5, 4), 0);
  EXPECT_EQ(ImageNew(5, 5, 14), 0);
  EXPECT_EQ(imageTableUsed, used);
  const int32_t text = ImageNew(3, 2, 0);
  ASSERT_NE(text, 0);
  // A 3 by 2 text image has 6 cells of 12 bytes; byte 0 is a space and byte 11 is the last
  // attribute, 7.
  EXPECT_EQ(imageTable[text].pixels[0], 32);
  EXPECT_EQ(imageTable[text].pixels[11], 7);
  EXPECT_EQ(imageTable[text].flags, static_cast<uint32_t>(OwnsPalette | OwnsPixels));
  const int32_t colour = ImageNew(3, 2, 32);
  ASSERT_NE(colour, 0);
  EXPECT_EQ(imageTable[colour].palette, nullptr);
  EXPECT_EQ(imageTable[colour].foreColour, 0xFFFFFFFFu);
  EXPECT_EQ(imageTable[colour].backColour, 0xFF000000u);
  EXPECT_EQ(imageTable[colour].colourMask, 0xFFFFFFFFu);
}

// ScreenReset brings back the 80 by 25 text screen, its colours and the palette changed in mode
// 12, with the roles on page 0.
TEST_F(ModesTest, ScreenResetReturnsToTheStartUpScreen) {
  Screen(12);
  ColorStatement(3, 0, 0, 1);
  PaletteStatement(0, 63, 3);
  ScreenReset();
  ASSERT_EQ(TakeError(), 0u);
  EXPECT_EQ(Page()->isText, 1);
  EXPECT_EQ(Page()->width, 80);
  EXPECT_EQ(Page()->height, 25);
  EXPECT_EQ(Page()->foreColour, 7u);
  EXPECT_EQ(Page()->palette[0], 0xFF000000u);
  // Unlike start-up, which sets tallTextAllowed to 1, the reset leaves it at 0.
  EXPECT_EQ(tallTextAllowed, 0);
  EXPECT_EQ(writePage.index, pageTable[0]);
  EXPECT_EQ(displayPage.index.load(), pageTable[0]);
}

}  // namespace
