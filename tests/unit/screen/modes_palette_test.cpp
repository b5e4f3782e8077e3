// Palettes: the default tables, PALETTE in every mode, and PCOPY.
#include "modes_fixture.h"

using namespace runtime;

namespace {

using PaletteTest = ScreenTest;

// Each entry is checked against an ARGB value. Levels 0xAA and 0x55 are the conversions of 6-bit
// levels 42 and 21 in the component test below.
TEST(PaletteTables, VgaPaletteFromSixBitLevels) {
  struct Entry {
    int index;
    uint32_t colour;
  } entries[] = {
      {0, 0xFF000000u},   {1, 0xFF0000AAu},   {6, 0xFFAA5500u},   {8, 0xFF555555u},
      {15, 0xFFFFFFFFu},  {16, 0xFF000000u},  {17, 0xFF141414u},  {31, 0xFFFFFFFFu},
      {32, 0xFF0000FFu},  {33, 0xFF4100FFu},  {40, 0xFFFF0000u},  {44, 0xFFFFFF00u},
      {48, 0xFF00FF00u},  {52, 0xFF00FFFFu},  {56, 0xFF7D7DFFu},  {104, 0xFF000071u},
      {176, 0xFF000041u}, {247, 0xFF2D3141u}, {248, 0xFF000000u}, {255, 0xFF000000u},
  };
  for (const Entry& e : entries) EXPECT_EQ(vgaPalette[e.index], e.colour) << e.index;
}

TEST(PaletteTables, EgaAndMonochromeTables) {
  EXPECT_EQ(egaPalette[0], 0xFF000000u);
  EXPECT_EQ(egaPalette[7], 0xFFAAAAAAu);
  EXPECT_EQ(egaPalette[20], 0xFFAA5500u);
  EXPECT_EQ(egaPalette[56], 0xFF555555u);
  EXPECT_EQ(egaPalette[62], 0xFFFFFF55u);
  EXPECT_EQ(egaPalette[63], 0xFFFFFFFFu);
  // The monochrome table has two blink phases: entry 5 changes between them and entry 7 is checked
  // in the second phase only.
  EXPECT_EQ(monoBlinkTable[0][0], 0xFF000000u);
  EXPECT_EQ(monoBlinkTable[5][0], 0xFF808080u);
  EXPECT_EQ(monoBlinkTable[5][1], 0xFFFFFFFFu);
  EXPECT_EQ(monoBlinkTable[7][1], 0xFF808080u);
}

// Each byte of the colour is a 6-bit level: low byte red, next green, third blue. Any level of 64
// or more, or a negative colour, is refused. For example, 0x01152A gives red 42 as AA, green 21 as
// 55 and blue 1 as 04, which makes 0xFFAA5504.
TEST(PaletteTables, SixBitComponentConversion) {
  struct Row {
    int32_t colour;
    bool ok;
    uint32_t rgb;
  } rows[] = {
      {0, true, 0xFF000000u},
      {1, true, 0xFF040000u},
      {21, true, 0xFF550000u},
      {42, true, 0xFFAA0000u},
      {63, true, 0xFFFF0000u},
      {63 << 8, true, 0xFF00FF00u},
      {63 << 16, true, 0xFF0000FFu},
      {0x3F3F3F, true, 0xFFFFFFFFu},
      {0x01152A, true, 0xFFAA5504u},
      {64, false, 0},
      {0x400000, false, 0},
      {-1, false, 0},
      {0x4000, false, 0},
  };
  for (const Row& r : rows) {
    uint32_t rgb = 0;
    EXPECT_EQ(PaletteColourToRgb(r.colour, &rgb), r.ok) << r.colour;
    if (r.ok) {
      EXPECT_EQ(rgb, r.rgb) << r.colour;
    }
  }
  // The levels climb strictly from 0 to 255.
  uint32_t previous = 0;
  // Only the green channel is stepped through all 63 levels; each one must be strictly brighter
  // than the one before.
  for (int v = 1; v < 64; ++v) {
    uint32_t rgb = 0;
    ASSERT_TRUE(PaletteColourToRgb(v << 8, &rgb));
    EXPECT_GT((rgb >> 8) & 255, previous) << v;
    previous = (rgb >> 8) & 255;
  }
}

// For rows with error 0, entry and value name the palette slot to check; rows with a nonzero error
// must leave the snapshot unchanged.
struct PaletteRow {
  int mode;
  int32_t attribute, colour;
  uint32_t error;
  int entry;       // palette entry that changes
  uint32_t value;  // its new value
};

// In mode 12, attributes 257 and -255 both land on entry 1 while 16 is refused. Mode 10 keeps
// attributes at palette entries 4 and up, so attribute 3 changes entry 7 to the raw value 8.
TEST_F(PaletteTest, PaletteInEveryMode) {
  const PaletteRow rows[] = {
      {12, 1, 63, 0, 1, 0xFFFF0000u},
      {12, 1, 64, 5, 0, 0},
      {12, 257, 0, 0, 1, 0xFF000000u},
      {12, 16, 0, 5, 0, 0},
      {12, -255, 0x3F0000, 0, 1, 0xFF0000FFu},
      {11, 1, 42 << 8, 0, 1, 0xFF00AA00u},
      {11, 2, 0, 5, 0, 0},
      {13, 200, 21, 0, 200, 0xFF550000u},
      {13, 5, 0x40, 5, 0, 0},
      {10, 3, 8, 0, 7, 8},
      {10, 4, 0, 5, 0, 0},
      {10, 0, 9, 5, 0, 0},
      {9, 6, 20, 0, 6, 0xFFAA5500u},
      {9, 6, 64, 5, 0, 0},
      {9, 16, 1, 5, 0, 0},
      {0, 1, 62, 0, 1, 0xFFFFFF55u},
      {0, 1, -1, 5, 0, 0},
      {7, 15, 4, 0, 15, 0xFFAA0000u},
      {8, 0, 16, 5, 0, 0},
      {2, 1, 14, 0, 1, 0xFFFFFF55u},
      {2, 2, 1, 5, 0, 0},
      {1, 3, 1, 0, 3, 0xFF0000AAu},
  };
  for (const PaletteRow& r : rows) {
    // The start-up screen is rebuilt for each row, so no row inherits a palette or mode from the
    // one before.
    ScreenStartup();
    Screen(r.mode);
    const std::vector<uint8_t> before = Snapshot();
    PaletteStatement(r.attribute, r.colour, 3);
    SCOPED_TRACE(testing::Message()
                 << "mode " << r.mode << " PALETTE " << r.attribute << ", " << r.colour);
    EXPECT_EQ(TakeError(), r.error);
    if (r.error != 0) {
      EXPECT_EQ(Snapshot(), before);
    } else {
      EXPECT_EQ(Page()->palette[r.entry], r.value);
    }
  }
}

TEST_F(PaletteTest, PaletteWithoutArgumentsRestoresTheMode) {
  Screen(9);
  PaletteStatement(6, 1, 3);
  EXPECT_EQ(Page()->palette[6], 0xFF0000AAu);
  // With no arguments given (passed 0), the palette returns to the mode's default table.
  PaletteStatement(0, 0, 0);
  EXPECT_EQ(Page()->palette[6], 0xFFAA5500u);
  Screen(13);
  PaletteStatement(100, 0x3F3F3F, 3);
  PaletteStatement(0, 0, 0);
  EXPECT_EQ(Page()->palette[100], vgaPalette[100]);
  EXPECT_EQ(TakeError(), 0u);
}

// A 32-bit image has a null palette: PALETTE with arguments is refused, while the restore form
// without arguments succeeds.
TEST_F(PaletteTest, TrueColourPagesHaveNoPalette) {
  const int32_t index = ImageNew(8, 8, 32);
  SetWritePage(index);
  PaletteStatement(1, 1, 3);
  EXPECT_EQ(TakeError(), 5u);
  PaletteStatement(0, 0, 0);
  EXPECT_EQ(TakeError(), 0u);
}

// After switching to active page 1, the change shows through page 0, because the pages share one
// palette pointer.
TEST_F(PaletteTest, PagesShareOnePalette) {
  Screen(12);
  ScreenStatement(0, 0, 1, 0, 0, 4);
  PaletteStatement(2, 63, 3);
  EXPECT_EQ(PageNumber(0)->palette[2], 0xFFFF0000u);
}

TEST_F(PaletteTest, PcopyCopiesTextPages) {
  Print("page zero");
  PcopyStatement(0, 1);
  ASSERT_EQ(TakeError(), 0u);
  // Text pages sit 4096 bytes apart in textMemory; PCOPY copies the 80 by 25 by 2 = 4000 bytes of
  // cells and leaves the gap bytes as they were.
  EXPECT_EQ(std::memcmp(textMemory, textMemory + 4096, 4000), 0);
  EXPECT_EQ(RowText(1, PageNumber(1)), "page zero");
  EXPECT_EQ(textMemory[4096 + 4000], 32) << "only the 4000 bytes of cells";
  // Copying a page onto itself is accepted without error.
  PcopyStatement(2, 2);
  EXPECT_EQ(TakeError(), 0u);
}

TEST_F(PaletteTest, PcopyNeedsCompatibleImages) {
  const int32_t graphics = ImageNew(80, 25, 13);
  const std::vector<uint8_t> before = Snapshot();
  // Negative arguments are image handles. A graphics image and a text page are incompatible either
  // way round, and the refusals change nothing; a handle one past the new image gives a different
  // error.
  PcopyStatement(0, -graphics);
  EXPECT_EQ(TakeError(), 5u);
  PcopyStatement(-graphics, 0);
  EXPECT_EQ(TakeError(), 5u);
  EXPECT_EQ(Snapshot(), before);
  PcopyStatement(0, -(graphics + 1));
  EXPECT_EQ(TakeError(), 258u);

  const int32_t small = ImageNew(4, 4, 12);
  const int32_t wide = ImageNew(4, 4, 13);
  // The value 200 cannot fit a 16-colour image, so copying from 13 to 12 is refused. The reverse
  // copy succeeds once the source pixel, 9, fits both images.
  imageTable[wide].pixels[3] = 200;
  PcopyStatement(-wide, -small);
  EXPECT_EQ(TakeError(), 5u) << "16 colours cannot take 256";
  imageTable[small].pixels[3] = 9;
  PcopyStatement(-small, -wide);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_EQ(imageTable[wide].pixels[3], 9);
}

}  // namespace
