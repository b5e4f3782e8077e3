// Built-in glyph tables, glyph drawing with glyphFill, read-back by matching, fonts and LoadFont.
#include <unistd.h>

#include <cstdio>

#include "graphics_fixture.h"

using namespace runtime;

namespace {

// Expected shape of "A" in the VGA 8x16 set, one string a row.
const char* const kLetterA16[16] = {
    "........", "........", "...#....", "..###...", ".##.##..", "##...##.", "##...##.", "#######.",
    "##...##.", "##...##.", "##...##.", "##...##.", "........", "........", "........", "........",
};

// A glyph is stored one byte a pixel, eight bytes a row, and any non-zero byte shows as '#'.
std::string GlyphRow(const uint8_t* glyph, int row) {
  std::string s;
  for (int c = 0; c < 8; ++c) s += glyph[row * 8 + c] ? '#' : '.';
  return s;
}

// In both tables codes 0 and 32 are blank and 219 is solid. 8x8 glyphs take 64 bytes and 8x16
// glyphs 128, so code c starts at c × 64 or c × 128.
TEST(GlyphTables, StandardShapes) {
  for (int code : {0, 32}) {
    for (int i = 0; i < 64; ++i) EXPECT_EQ(glyphs8x8[code * 64 + i], 0) << code;
    for (int i = 0; i < 128; ++i) EXPECT_EQ(glyphs8x16[code * 128 + i], 0) << code;
  }
  for (int i = 0; i < 64; ++i) EXPECT_EQ(glyphs8x8[219 * 64 + i], 255);
  for (int i = 0; i < 128; ++i) EXPECT_EQ(glyphs8x16[219 * 128 + i], 255);
  for (int r = 0; r < 16; ++r) EXPECT_EQ(GlyphRow(&glyphs8x16[65 * 128], r), kLetterA16[r]) << r;
  EXPECT_EQ(GlyphRow(&glyphs8x8[65 * 64], 0), "..##....");
  EXPECT_EQ(GlyphRow(&glyphs8x8[65 * 64], 4), "######..");
  // Every byte is 0 or 255, and the 256 glyphs of each set are not all alike.
  for (uint8_t b : glyphs8x16) EXPECT_TRUE(b == 0 || b == 255);
  EXPECT_NE(std::memcmp(&glyphs8x16[1 * 128], &glyphs8x16[2 * 128], 128), 0);
}

// Handles 8 and 9 use the 8x8 table. Handles 14 and 15 start one row (8 bytes) into the 8x16 glyph
// to give 14 rows, and 16 and 17 use it whole. Odd handles draw each source pixel twice across,
// giving width 16. The other handles tested have no glyphs and width 0.
TEST(GlyphTables, HandlesAndMetrics) {
  FontStartup();
  struct Row {
    int handle, width, height, pixelWidth;
    const uint8_t* first;
  };
  const Row rows[] = {
      {8, 8, 8, 1, &glyphs8x8[65 * 64]},         {9, 16, 8, 2, &glyphs8x8[65 * 64]},
      {14, 8, 14, 1, &glyphs8x16[65 * 128 + 8]}, {15, 16, 14, 2, &glyphs8x16[65 * 128 + 8]},
      {16, 8, 16, 1, &glyphs8x16[65 * 128]},     {17, 16, 16, 2, &glyphs8x16[65 * 128]},
  };
  for (const Row& r : rows) {
    EXPECT_TRUE(IsBuiltinFont(r.handle));
    EXPECT_EQ(fontWidth[r.handle], r.width);
    EXPECT_EQ(fontHeight[r.handle], r.height);
    EXPECT_EQ(fontFlags[r.handle], 16);
    EXPECT_EQ(GlyphPixelWidth(r.handle), r.pixelWidth);
    EXPECT_EQ(GlyphPixels(r.handle, 65), r.first);
  }
  for (int h : {0, 7, 10, 13, 18, 31}) {
    EXPECT_FALSE(IsBuiltinFont(h));
    EXPECT_EQ(GlyphPixels(h, 65), nullptr);
    EXPECT_EQ(fontWidth[h], 0);
  }
}

// The cell at column, row of the write page as '#' (foreground), '.' (background), '?' other.
std::string Cell(int col, int row, int w, int h, uint32_t fore, uint32_t back) {
  // Columns and rows are 1-based, so the cell at column c starts at pixel x (c − 1) × w.
  std::string s;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t v = GetPixel(writePage.image, (col - 1) * w + x, (row - 1) * h + y);
      s += v == fore ? '#' : v == back ? '.' : '?';
    }
    s += '\n';
  }
  return s;
}

TEST_F(GraphicsTest, GlyphOfAInScreen12AndReadBack) {
  // With the 16-row font, SCREEN 12's 640 × 480 page holds 30 rows of 80 columns. ReadCharAt takes
  // row, column, and 0 for the code or 1 for the colour. Row 31, column 81 and row 0 lie outside
  // and raise error 5.
  Screen(12);
  Page()->foreColour = 15;
  Page()->backColour = 0;
  DrawGlyph(65);
  std::string expected;
  for (const char* row : kLetterA16) expected += std::string(row) + "\n";
  EXPECT_EQ(Cell(1, 1, 8, 16, 15, 0), expected);
  EXPECT_EQ(ReadCharAt(1, 1, 0), 65);
  EXPECT_EQ(ReadCharAt(1, 1, 1), 15);
  EXPECT_EQ(ReadCharAt(Page(), 1, 1), 65);
  EXPECT_EQ(ReadCharAt(1, 2, 0), 32);  // an empty cell
  EXPECT_EQ(ReadCharAt(1, 2, 1), 1);
  // Colours, a code taken modulo 256, and a shape that is no glyph.
  Page()->cursorCol = 3;
  Page()->foreColour = 6;
  DrawGlyph(256 + 66);
  // Code 256 + 66 is drawn and read back as 66, in colour 6.
  EXPECT_EQ(ReadCharAt(1, 3, 0), 66);
  EXPECT_EQ(ReadCharAt(1, 3, 1), 6);
  // Every non-zero pixel counts as glyph: on a non-zero background any glyph reads as a block.
  Page()->cursorCol = 4;
  Page()->backColour = 1;
  DrawGlyph(66);
  EXPECT_EQ(ReadCharAt(1, 4, 0), 219);
  EXPECT_EQ(ReadCharAt(1, 4, 1), 1);  // the first pixel is background 1
  // PSET at x 80 lands in column 80 / 8 + 1 = 11. A lone pixel matches no glyph and reads as a
  // space.
  PsetStatement(80, 0, 2, 2);         // column 11
  EXPECT_EQ(ReadCharAt(1, 11, 0), 32);
  EXPECT_EQ(ReadCharAt(1, 11, 1), 0);
  EXPECT_EQ(ReadCharAt(1, 11, 1), 0);
  ReadCharAt(31, 1, 0);
  EXPECT_EQ(TakeError(), 5u);
  ReadCharAt(1, 81, 0);
  EXPECT_EQ(TakeError(), 5u);
  ReadCharAt(0, 1, 0);
  EXPECT_EQ(TakeError(), 5u);
}

TEST_F(GraphicsTest, ReadCharAtOnTextPagesAndUnreadableFonts) {
  // On a text page each cell is a character byte followed by an attribute byte. Row 26 lies past
  // the 25 rows and raises error 5, and so does reading a graphics page drawn with the
  // double-width font 17.
  Page()->pixels[0] = 'Q';
  Page()->pixels[1] = 0x1E;
  EXPECT_EQ(ReadCharAt(1, 1, 0), 'Q');
  EXPECT_EQ(ReadCharAt(1, 1, 1), 0x1E);
  ReadCharAt(26, 1, 0);
  EXPECT_EQ(TakeError(), 5u);
  Screen(12);
  SetFont(17, 0, 0);
  ReadCharAt(1, 1, 0);
  EXPECT_EQ(TakeError(), 5u);
}

TEST_F(GraphicsTest, Font14DropsTheTopAndBottomRows) {
  // SCREEN 9 uses font 14. The solid glyph fills an 8 × 14 cell, and the ninth column and
  // fifteenth row, which belong to neighbouring cells, stay 0.
  Screen(9);
  EXPECT_EQ(Page()->font, 14);
  DrawGlyph(219);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 9; ++x)
      EXPECT_EQ(Pixel(x, y), (x < 8 && y < 14) ? 15u : 0u) << x << "," << y;
  Page()->cursorRow = 2;
  DrawGlyph(65);
  std::string expected;
  // Font 14 skips the first and last rows of the 16-row shape, so rows 1 to 14 are expected.
  for (int r = 1; r < 15; ++r) expected += std::string(kLetterA16[r]) + "\n";
  EXPECT_EQ(Cell(1, 2, 8, 14, 15, 0), expected);
  EXPECT_EQ(ReadCharAt(2, 1, 0), 65);
}

TEST_F(GraphicsTest, GlyphFillModes) {
  Screen(12);
  Page()->backColour = 4;
  // glyphFill bit 1 draws the foreground pixels and bit 2 the background pixels.
  Page()->glyphFill = 1;  // foreground only: a space changes nothing
  DrawGlyph(32);
  EXPECT_EQ(Lit(), 0);
  DrawGlyph(65);
  int ink = 0;
  for (int i = 0; i < 128; ++i) ink += glyphs8x16[65 * 128 + i] != 0;
  EXPECT_EQ(ink, 39);
  EXPECT_EQ(Lit(), ink);  // the foreground pixels of "A"
  Page()->cursorCol = 2;
  Page()->glyphFill = 2;  // background only
  DrawGlyph(65);
  // The count is the 39 ink pixels of the first cell plus the 128 − 39 = 89 background pixels of
  // the second.
  EXPECT_EQ(Lit(), ink + 128 - ink);
  EXPECT_EQ(Pixel(8, 0), 4u);
  // Pixel (11, 2) is the ink pixel of row 2 of "A" in the second cell (column 3 of "...#...."),
  // left at 0 under fill 2.
  EXPECT_EQ(Pixel(8 + 3, 2), 0u);
}

TEST_F(GraphicsTest, DoubleWidthFontOnGraphicsPage) {
  Screen(12);
  // Font 17 has a 16 × 16 cell, so a solid glyph lights 256 pixels and two characters measure 32.
  SetFont(17, 0, 0);
  ASSERT_EQ(Error(), 0u);
  DrawGlyph(219);
  EXPECT_EQ(Lit(), 16 * 16);
  EXPECT_EQ(Pixel(15, 15), 15u);
  TestString text("ab");
  EXPECT_EQ(PrintWidth(&text, 0, 0), 32);
}

TEST_F(GraphicsTest, DrawStringAtMapsAndClips) {
  Screen(12);
  TestString hi("HI");
  DrawStringAt(100, 50, &hi, 0, 0);
  // DrawStringAt draws at a pixel point, not at the text cursor. Cell 1,1 still reads as a space,
  // and the pen stays at the start point, x 100.
  EXPECT_EQ(ReadCharAt(Page(), 1, 1), 32);
  // Glyphs at (100, 50) and (108, 50): compare with glyphs drawn in cells for the same codes.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint8_t* g = GlyphPixels(16, x < 8 ? 'H' : 'I');
      EXPECT_EQ(Pixel(100 + x, 50 + y), g[y * 8 + x % 8] ? 15u : 0u);
    }
  EXPECT_EQ(Page()->penX, 100);
  // SetUp rebuilds the fixture for the second part.
  SetUp();
  Screen(12);
  ViewStatement(0, 0, 103, 479, 0, 0, 3);
  TestString block("\xDB\xDB");
  DrawStringAt(100, 0, &block, 0, 0);
  // The view ends at x 103, so of glyphs drawn from x 100 only columns 100 to 103 show: 4 × 16
  // pixels.
  EXPECT_EQ(Lit(), 4 * 16);            // clipped to the view
  // With STEP the point is relative to the pen at (100, 0), giving x 90. The empty string drawn
  // next leaves the pen there.
  DrawStringAt(-10, 0, &block, 0, 1);  // STEP from (100, 0)
  EXPECT_EQ(Pixel(90, 0), 15u);
  TestString empty("");
  DrawStringAt(5, 5, &empty, 0, 0);
  EXPECT_EQ(Page()->penX, 90);
  // DrawStringAt on a text screen raises error 5.
  ScreenStatement(0, 0, 0, 0, 0, 1);
  DrawStringAt(1, 1, &hi, 0, 0);
  EXPECT_EQ(TakeError(), 5u);
}

TEST_F(GraphicsTest, SetFontAndMetrics) {
  Screen(12);
  SetFont(10, 0, 0);
  // Handles 10 and 32 are no fonts, and the call with -77 is also refused; all three raise error
  // 258.
  EXPECT_EQ(TakeError(), 258u);
  SetFont(32, 0, 0);
  EXPECT_EQ(TakeError(), 258u);
  SetFont(16, -77, 1);
  EXPECT_EQ(TakeError(), 258u);
  Page()->cursorRow = 5;
  // Setting a font on a graphics page moves the cursor back to row 1.
  SetFont(8, 0, 0);
  EXPECT_EQ(Page()->font, 8);
  EXPECT_EQ(Page()->cursorRow, 1);
  EXPECT_EQ(Page()->printBottom, 59);
  EXPECT_EQ(FontWidth(0, 0), 8);
  EXPECT_EQ(FontHeight(0, 0), 8);
  EXPECT_EQ(FontHeight(14, 1), 14);
  EXPECT_EQ(FontHeight(16, 1), 16);
  // With second argument 1, FontWidth refuses 9, 15 and 17 as well as 0 and 40, each with error
  // 258.
  for (int h : {9, 15, 17, 0, 40}) {
    FontWidth(h, 1);
    EXPECT_EQ(TakeError(), 258u) << h;
  }
  // On a text screen the font changes on every page and the cursor stays.
  ScreenStatement(0, 0, 0, 0, 0, 1);
  Page()->cursorRow = 4;
  SetFont(8, 0, 0);
  EXPECT_EQ(Error(), 0u);
  EXPECT_EQ(Page()->cursorRow, 4);
  for (int p = 0; p < pageTableSize; ++p)
    if (pageTable[p]) {
      EXPECT_EQ(imageTable[pageTable[p]].font, 8) << p;
    }
}

TEST_F(GraphicsTest, PrintWidthLoadFontAndFreeFont) {
  Screen(12);
  TestString abc("abc"), empty("");
  // PrintWidth is 8 pixels a character on the graphics page and raises error 5 on a text screen.
  EXPECT_EQ(PrintWidth(&abc, 0, 0), 24);
  EXPECT_EQ(PrintWidth(&empty, 0, 0), 0);
  ScreenStatement(0, 0, 0, 0, 0, 1);
  PrintWidth(&abc, 0, 0);
  EXPECT_EQ(TakeError(), 5u);

  char path[] = "/tmp/trevana_font_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "not a font", 10), 10);
  close(fd);
  TestString file(path), missing("/nonexistent/font.ttf"), none("");
  TestString good("bold, Italic ,MONOSPACE"), twice("BOLD,bold"), unknown("BOLD,FANCY"),
      blank("BOLD,,ITALIC");
  // LoadFont returns -1 without an error for a file that is no font, a missing or empty path, or
  // size 3000. The option list "bold, Italic ,MONOSPACE" passes despite its case and spaces. Size
  // 0 raises error 5.
  EXPECT_EQ(LoadFont(&file, 16, nullptr, 0), -1);
  EXPECT_EQ(LoadFont(&file, 16, &good, 1), -1);
  EXPECT_EQ(LoadFont(&file, 3000, nullptr, 0), -1);
  EXPECT_EQ(LoadFont(&missing, 16, nullptr, 0), -1);
  EXPECT_EQ(LoadFont(&none, 16, nullptr, 0), -1);
  EXPECT_EQ(Error(), 0u);
  LoadFont(&file, 0, nullptr, 0);
  EXPECT_EQ(TakeError(), 5u);
  // A repeated, unknown or empty option makes LoadFont return 0 and raise error 5.
  for (BasicString* bad : {&twice, &unknown, &blank}) {
    EXPECT_EQ(LoadFont(&file, 16, bad, 1), 0);
    EXPECT_EQ(TakeError(), 5u) << std::string(reinterpret_cast<char*>(bad->text), bad->length);
  }
  std::remove(path);
  // Neither built-in handle 16 nor handle 40 can be freed; each raises error 258.
  FreeFont(16);
  EXPECT_EQ(TakeError(), 258u);
  FreeFont(40);
  EXPECT_EQ(TakeError(), 258u);
}

}  // namespace
