// Image handles (create, copy, free, destination, source, queries) and colour functions.
#include "graphics_fixture.h"

using namespace runtime;

namespace {

// Image handles are negative, -2 or less, and imageTable is indexed by the negated handle. A fresh
// 32-bit image reads as four bytes per pixel, opaque white as its default colour and opaque black
// as its background.
TEST_F(GraphicsTest, CreateImageHandlesAndErrors) {
  Screen(12);
  const int32_t h = CreateImage(100, 50, 32, 1);
  EXPECT_LE(h, -2);
  EXPECT_EQ(ImageWidth(h, 1), 100);
  EXPECT_EQ(ImageHeight(h, 1), 50);
  EXPECT_EQ(PixelSize(h, 1), 4);
  EXPECT_EQ(DefaultColour(h, 1), 0xFFFFFFFFu);
  EXPECT_EQ(BackgroundColour(h, 1), 0xFF000000u);
  struct Bad {
    int32_t w, h, mode;
    uint32_t passed;
  };
  // Each bad request returns handle 0 and raises error 5: a zero or negative side, a mode that is
  // neither a supported screen mode nor 32 or 256 bits, or a width of 70000.
  for (const Bad& b :
       {Bad{0, 10, 13, 1}, Bad{10, 0, 13, 1}, Bad{-5, 10, 0, 0}, Bad{10, 10, 4, 1},
        Bad{10, 10, 3, 1}, Bad{10, 10, 14, 1}, Bad{10, 10, 255, 1}, Bad{70000, 1, 13, 1}}) {
    EXPECT_EQ(CreateImage(b.w, b.h, b.mode, b.passed), 0);
    EXPECT_EQ(TakeError(), 5u) << b.w << "x" << b.h << " mode " << b.mode;
  }
  // Without a mode: the write page's mode, palette, font, colours and print mode.
  SetPaletteColour(3, 0x123456, 0, 0);
  // Set straight on the write page so the copy below can be seen to take them over.
  Page()->foreColour = 6;
  Page()->glyphFill = 1;
  SetFont(8, 0, 0);
  // Mode 0 with passed 0 means no mode was given, so the image follows the write page.
  const int32_t like = CreateImage(64, 32, 0, 0);
  ASSERT_LE(like, -2);
  const ScreenImage& image = imageTable[-like];
  EXPECT_EQ(image.mode, 12);
  EXPECT_EQ(image.palette[3], 0x123456u);
  // The image gets a palette of its own: same entries, different storage.
  EXPECT_NE(image.palette, Page()->palette);
  EXPECT_EQ(image.font, 8);
  EXPECT_EQ(image.printBottom, 3);
  EXPECT_EQ(image.foreColour, 6u);
  EXPECT_EQ(image.glyphFill, 1);
  // The palette keeps 0x123456, and reading the entry back adds the opaque alpha byte.
  EXPECT_EQ(GetPaletteColour(3, like, 1), 0xFF123456u);
}

// -1 is never an image handle, since handles start at -2. A freed handle and INT32_MIN are refused
// the same way, with error 258, by queries, SetDestination and CopyImage alike.
TEST_F(GraphicsTest, BadHandlesAre258) {
  Screen(12);
  const int32_t freed = CreateImage(8, 8, 13, 1);
  FreeImage(freed, 1);
  for (int32_t ref : {-1, -9999, freed, INT32_MIN}) {
    ImageWidth(ref, 1);
    EXPECT_EQ(TakeError(), 258u) << ref;
    SetDestination(ref);
    EXPECT_EQ(TakeError(), 258u) << ref;
    CopyImage(ref, 1);
    EXPECT_EQ(TakeError(), 258u) << ref;
  }
}

TEST_F(GraphicsTest, DestinationSourceAndFree) {
  Screen(12);
  const int32_t page0 = GetDestination();
  EXPECT_EQ(GetSource(), page0);
  EXPECT_EQ(GetDisplay(), page0);
  const int32_t h = CreateImage(20, 10, 13, 1);
  SetDestination(h);
  EXPECT_EQ(GetDestination(), h);
  PsetStatement(3, 4, 7, 2);
  SetSource(h);
  // PSET wrote to the destination h, and POINT reads from the source, which is now h too, so
  // colour 7 comes back.
  EXPECT_EQ(PointFunction(3.0f, 4.0f), 7.0);
  // Freeing the write and read page hands both back to the display page.
  FreeImage(0, 0);
  EXPECT_EQ(Error(), 0u);
  EXPECT_EQ(GetDestination(), page0);
  EXPECT_EQ(GetSource(), page0);
  // Passed 1 names page 0 outright, and a screen page cannot be freed.
  FreeImage(0, 1);  // page 0
  EXPECT_EQ(TakeError(), 5u);
  // After the free above, the write page is page 0 again, so freeing it by default fails too.
  FreeImage(0, 0);  // the write page, a screen page
  EXPECT_EQ(TakeError(), 5u);
}

TEST_F(GraphicsTest, CopyImageIsIndependentAndFreeAllKeepsPages) {
  Screen(12);
  LineStatement(0, 0, 9, 0, 5, 0, 0, 9);
  const int32_t copy = CopyImage(0, 0);
  ASSERT_LE(copy, -2);
  const ScreenImage& c = imageTable[-copy];
  // A copy is a plain image even when its original is a screen page.
  EXPECT_EQ(c.flags & ScreenPage, 0u);
  EXPECT_NE(c.pixels, Page()->pixels);
  EXPECT_NE(c.palette, Page()->palette);
  // SCREEN 12 keeps one byte per pixel, 640 × 480 bytes; the palette is 256 entries of four bytes,
  // 1024 bytes.
  EXPECT_EQ(std::memcmp(c.pixels, Page()->pixels, 640 * 480), 0);
  EXPECT_EQ(std::memcmp(c.palette, Page()->palette, 1024), 0);
  EXPECT_EQ(c.penX, Page()->penX);
  SetDestination(copy);
  LineStatement(0, 1, 9, 1, 6, 0, 0, 9);
  SetDestination(0);
  EXPECT_EQ(Pixel(0, 1), 0u);  // the page is untouched
  // The copy owns its palette, so changing it leaves the page's entry as it was.
  SetPaletteColour(1, 0xABCDEF, copy, 1);
  EXPECT_NE(Page()->palette[1], 0xABCDEFu);
  const int32_t second = CopyImage(copy, 1);
  const int32_t text = CopyImage(1, 1);  // page 1 of the screen is made on first reference
  EXPECT_LE(text, -2);
  // Only image handles are freed: both screen pages stay valid, and the destination falls back to
  // page 0, whose handle is the negated pageTable index.
  FreeAllImages();
  for (int32_t h : {copy, second, text}) EXPECT_FALSE(ValidImageIndex(-h)) << h;
  EXPECT_TRUE(ValidImageIndex(pageTable[0]));
  EXPECT_TRUE(ValidImageIndex(pageTable[1]));
  EXPECT_EQ(GetDestination(), -pageTable[0]);
  // A 32-bit copy has no palette.
  const int32_t deep = CreateImage(4, 4, 32, 1);
  const int32_t deepCopy = CopyImage(deep, 1);
  // A 32-bit image has no palette to copy, and the copy must not claim to own one.
  EXPECT_EQ(imageTable[-deepCopy].palette, nullptr);
  EXPECT_EQ(imageTable[-deepCopy].flags & OwnsPalette, 0u);
}

TEST_F(GraphicsTest, ImageQueries) {
  struct Case {
    const char* what;
    int32_t mode;  // -1: the text screen's page 0
    int32_t pixelSize, clear, blend;
  };
  const Case cases[] = {
      {"text page", -1, 0, -1, 0},
      {"SCREEN 12 image", 12, 1, -1, 0},
      {"8-bit image", 256, 1, -1, 0},
      {"32-bit image", 32, 4, 0, -1},
  };
  for (const Case& c : cases) {
    // No Screen call follows, so each case starts from the fixture's fresh state; the text case
    // uses handle 0 with passed 0, meaning the write page.
    SetUp();
    const int32_t ref = c.mode < 0 ? 0 : CreateImage(10, 10, c.mode, 1);
    const uint32_t passed = c.mode < 0 ? 0 : 1;
    // Pixel size is 0 for a text page, 1 for 8-bit images and 4 for 32-bit ones. The clear colour
    // reads -1 (none) except on 32-bit images, where it is 0, and only 32-bit images start with
    // blending on (-1).
    EXPECT_EQ(PixelSize(ref, passed), c.pixelSize) << c.what;
    EXPECT_EQ(GetClearColour(ref, passed), c.clear) << c.what;
    EXPECT_EQ(BlendState(ref, passed), c.blend) << c.what;
    BlendOff(ref, passed);
    EXPECT_EQ(BlendState(ref, passed), 0) << c.what;
    // BlendOn is only accepted on 32-bit images. Elsewhere it raises error 5 and the state stays
    // 0, which equals c.blend for those cases.
    BlendOn(ref, passed);
    EXPECT_EQ(TakeError(), c.pixelSize == 4 ? 0u : 5u) << c.what;
    EXPECT_EQ(BlendState(ref, passed), c.blend) << c.what;
    EXPECT_EQ(GetPrintMode(ref, passed), 3) << c.what;
  }
}

TEST_F(GraphicsTest, PrintModeAndClearColour) {
  Screen(12);
  for (int mode : {2, 3, 1}) {
    SetPrintMode(mode, 0, 0);
    // The stored mode differs from the one set: 1 reads back as 3, 2 as 1 and 3 as 2.
    EXPECT_EQ(GetPrintMode(0, 0), mode == 1 ? 3 : mode == 2 ? 1 : 2);
  }
  SetPrintMode(4, 0, 0);
  EXPECT_EQ(TakeError(), 5u);
  SetClearColour(9, 0, 0 | 1);
  EXPECT_EQ(GetClearColour(0, 0), 9);
  SetClearColour(0, 0, 0);  // the none form
  EXPECT_EQ(GetClearColour(0, 0), -1);
  // 256 is beyond the 256 indices of an 8-bit page.
  SetClearColour(256, 0, 1);
  EXPECT_EQ(TakeError(), 5u);
  // On the text screen only print mode 1 and the none form of the clear colour are accepted; print
  // mode 2 and any clear colour raise error 5.
  ScreenStatement(0, 0, 0, 0, 0, 1);
  SetPrintMode(1, 0, 0);
  SetClearColour(0, 0, 0);
  EXPECT_EQ(Error(), 0u);
  SetPrintMode(2, 0, 0);
  EXPECT_EQ(TakeError(), 5u);
  SetClearColour(1, 0, 1);
  EXPECT_EQ(TakeError(), 5u);
}

TEST_F(GraphicsTest, ClearColourAndAlphaOn32BitImages) {
  const int32_t h = CreateImage(4, 1, 32, 1);
  uint32_t* p = reinterpret_cast<uint32_t*>(imageTable[-h].pixels);
  const uint32_t start[4] = {0xFF102030, 0x80102030, 0xFF405060, 0xFF000000};
  std::memcpy(p, start, sizeof start);
  // Every pixel whose RGB is 102030 takes the clear colour whatever its alpha, so p[1] with alpha
  // 0x80 changes too; p[2] keeps its colour.
  SetClearColour(0x00102030, h, 1 | 2);
  EXPECT_EQ(p[0], 0x00102030u);
  EXPECT_EQ(p[1], 0x00102030u);
  EXPECT_EQ(p[2], 0xFF405060u);
  std::memcpy(p, start, sizeof start);
  SetAlpha(7, 0, 0, h, 4);  // every pixel
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i] >> 24, 7u);
  std::memcpy(p, start, sizeof start);
  SetAlpha(7, 0xFF405060, 0, h, 1 | 4);  // one colour
  EXPECT_EQ(p[2], 0x07405060u);
  EXPECT_EQ(p[0], 0xFF102030u);
  std::memcpy(p, start, sizeof start);
  // Each component must lie between the two bounds. p[0] = FF,10,20,30 fits within FF..FF, 00..30,
  // 00..40, 00..50, and so does p[3]. p[1] fails on alpha 0x80 and p[2] on red 0x40 > 0x30.
  SetAlpha(9, 0xFF000000, 0xFF304050, h, 1 | 2 | 4);  // a range per component
  EXPECT_EQ(p[0], 0x09102030u);
  EXPECT_EQ(p[1], 0x80102030u);  // its alpha lies outside the range
  EXPECT_EQ(p[2], 0xFF405060u);
  EXPECT_EQ(p[3], 0x09000000u);
  SetAlpha(256, 0, 0, h, 4);
  EXPECT_EQ(TakeError(), 5u);
  SetAlpha(1, 0, 0, 0, 0);  // the text screen has no alpha
  EXPECT_EQ(TakeError(), 5u);
}

TEST_F(GraphicsTest, ColourFunctions) {
  Screen(12);
  const int32_t deep = CreateImage(2, 2, 32, 1);
  struct Case {
    int32_t r, g, b, a;
    int32_t ref;
    uint32_t rgb, rgba;
  };
  const Case cases[] = {
      {255, 0, 0, 255, 0, 4, 4},  // AA0000 at distance 85 beats FF5555 at 170
      {0, 0, 0, 0, 0, 0, 0},
      {85, 85, 255, 9, 0, 9, 9},
      {255, 0, 0, 128, deep, 0xFFFF0000u, 0x80FF0000u},
      {300, -5, 0, 999, deep, 0xFFFF0000u, 0xFFFF0000u},  // components are clamped
  };
  for (const Case& c : cases) {
    const uint32_t passed = c.ref ? 1 : 0;
    EXPECT_EQ(ColourRGB(c.r, c.g, c.b, c.ref, passed), c.rgb) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(ColourRGBA(c.r, c.g, c.b, c.a, c.ref, passed), c.rgba)
        << c.r << "," << c.g << "," << c.b;
  }
  SetClearColour(5, 0, 1);
  // With clear colour 5, any alpha of 0 maps to index 5, and ColourAlpha reports 0 for that index
  // only.
  EXPECT_EQ(ColourRGBA(255, 0, 0, 0, 0, 0), 5u);  // alpha 0 gives the clear colour
  EXPECT_EQ(ColourAlpha(5, 0, 0), 0);
  EXPECT_EQ(ColourAlpha(4, 0, 0), 255);
  // Entry 4 is AA0000 and entry 6 has green 55, so palette lookups answer the components of
  // indexed colours.
  EXPECT_EQ(ColourRed(4, 0, 0), 0xAA);
  EXPECT_EQ(ColourGreen(6, 0, 0), 0x55);
  EXPECT_EQ(ColourBlue(9, 0, 0), 0xFF);
  EXPECT_EQ(ColourAlpha(0x80FF0000u, deep, 1), 0x80);
  EXPECT_EQ(ColourRed(0x80FF1020u, deep, 1), 0xFF);
  EXPECT_EQ(ColourGreen(0x80FF1020u, deep, 1), 0x10);
  EXPECT_EQ(ColourBlue(0x80FF1020u, deep, 1), 0x20);
  ColourRed(16, 0, 0);  // beyond the 16 colours of SCREEN 12
  EXPECT_EQ(TakeError(), 5u);
  // Ties keep the earlier entry; text pages search their first 16 entries.
  ScreenStatement(0, 0, 0, 0, 0, 1);
  // Grey 55,55,55 is as near to more than one entry, and the earlier index, 8, wins.
  EXPECT_EQ(NearestPaletteIndex(0x55, 0x55, 0x55, Page()), 8);
  EXPECT_EQ(NearestPaletteIndex(0x2A, 0, 0, Page()), 0);
  EXPECT_EQ(ColourRGB(255, 255, 255, 0, 0), 15u);
  ColourRed(256, 0, 0);  // a text page's cell value is no palette index
  EXPECT_EQ(TakeError(), 5u);
}

TEST_F(GraphicsTest, PaletteEntriesAndCopies) {
  Screen(12);
  EXPECT_EQ(GetPaletteColour(4, 0, 0), 0xFFAA0000u);
  for (int32_t i : {256, -1}) {
    GetPaletteColour(i, 0, 0);
    EXPECT_EQ(TakeError(), 5u) << i;
    SetPaletteColour(i, 0, 0, 0);
    EXPECT_EQ(TakeError(), 5u) << i;
  }
  const int32_t a = CreateImage(2, 2, 13, 1), deep = CreateImage(2, 2, 32, 1);
  // A mode-13 image has a full 256-entry palette, so entry 200 exists there.
  SetPaletteColour(200, 0x010203, a, 1);
  EXPECT_EQ(GetPaletteColour(200, a, 1), 0xFF010203u);
  GetPaletteColour(0, deep, 1);
  EXPECT_EQ(TakeError(), 5u);
  CopyPalette(a, 0, 1);  // to the write page
  EXPECT_EQ(Page()->palette[200], 0x010203u);
  SetSource(a);
  SetPaletteColour(7, 0x777777, a, 1);
  CopyPalette(0, a, 2);  // from the read page by default... into itself
  CopyPalette(0, 0, 0);  // read page a into the write page
  EXPECT_EQ(Page()->palette[7], 0x777777u);
  // A 32-bit source has no palette to copy from.
  CopyPalette(deep, 0, 1);
  EXPECT_EQ(TakeError(), 5u);
}

TEST_F(GraphicsTest, BlendedStoresOn32BitImages) {
  const int32_t h = CreateImage(4, 1, 32, 1);
  SetDestination(h);
  uint32_t* p = reinterpret_cast<uint32_t*>(Page()->pixels);
  struct Case {
    uint32_t destination, source, expected;
  };
  // While blending, each component is dest + (src − dest) × alpha / 255, floored. Case six, alpha
  // C0 = 192: red 255 × 192/255 = 192 = C0, blue 255 × 63/255 = 63 = 3F, and the destination alpha
  // FF stays.
  const Case cases[] = {
      {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF},  // opaque: stored
      {0xFF123456, 0x00FFFFFF, 0xFF123456},  // transparent: nothing
      {0xFF000000, 0x80FF0000, 0xFF7F0000},  // 128: the mean, floored
      {0xFF000000, 0x7FFF00FF, 0xFF7F007F},  // 127 likewise
      {0x00000000, 0x40FF0000, 0x40400000},  // 64/255 of 255 is 64; alpha 64 over 0
      {0xFF0000FF, 0xC0FF0000, 0xFFC0003F},
  };
  for (const Case& c : cases) {
    p[0] = c.destination;
    SetPixel(0, 0, c.source);
    EXPECT_EQ(p[0], c.expected) << std::hex << c.source << " over " << c.destination;
  }
  // With blending off, the source is stored as it is, alpha included.
  BlendOff(0, 0);
  p[0] = 0xFF000000;
  SetPixel(0, 0, 0x80FF0000);
  EXPECT_EQ(p[0], 0x80FF0000u);
  EXPECT_EQ(blendAlphas[(255 << 8) | 3], 255);
  EXPECT_EQ(blendAlphas[0], 0);
}

}  // namespace
