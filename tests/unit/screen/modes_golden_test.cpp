// Golden images: a SCREEN 0 text screen in colours, a SCREEN 12 drawing with text and a
// SCREEN 13 screen with changed palette entries, turned into frames by the frame builder and
// compared pixel for pixel with reviewed PNG files. TREVANA_UPDATE_GOLDEN=1 rewrites them.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "display/display_internal.h"
#include "modes_fixture.h"
#include "png_file.h"

#ifndef SCREEN_GOLDEN_DIR
#error "SCREEN_GOLDEN_DIR names the folder of the expected images"
#endif

using namespace runtime;

namespace {

// The frame ring and builder are reset on both sides of each test, so frames built in one test
// never show up in another.
class GoldenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ResetFrameRing();
    ResetFrameBuilder();
  }
  void TearDown() override {
    ResetFrameRing();
    ResetFrameBuilder();
    ScreenTest::TearDown();
  }

  // The display page as the frame builder shows it (blink phase 0, alpha dropped).
  static PngPicture Frame() {
    // Builds a frame from the display page and then reads the newest ring slot; the 0xFFFFFF mask
    // drops the top byte, so only RGB is compared with the PNG.
    BuildFrameFrom(displayPage.image.load());
    const FrameSlot& slot = frameRing[newestSlot.load()];
    PngPicture picture;
    picture.width = slot.slotWidth;
    picture.height = slot.slotHeight;
    picture.pixels.assign(slot.slotPixels,
                          slot.slotPixels + static_cast<size_t>(slot.slotWidth) * slot.slotHeight);
    for (uint32_t& p : picture.pixels) p &= 0xFFFFFFu;
    return picture;
  }

  // In update mode the golden file is written first and then read back through the normal
  // comparison, so writing it also checks the round trip.
  static void Compare(const std::string& name) {
    const PngPicture actual = Frame();
    ASSERT_GT(actual.width, 0);
    const std::string golden = std::string(SCREEN_GOLDEN_DIR) + "/" + name;
    const char* update = std::getenv("TREVANA_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
      ASSERT_TRUE(WritePng(golden, actual)) << golden;
    }
    PngPicture expected;
    const bool read = ReadPng(golden, &expected);
    // An unreadable file or a size mismatch fails without entering the pixel loop.
    bool same = read && expected.width == actual.width && expected.height == actual.height;
    size_t firstDiff = 0;
    // The loop ends at the first mismatch, because `same` turns false. That index becomes x,y
    // through the width; for example, index 1285 at width 640 is pixel 5,2.
    for (size_t i = 0; same && i < actual.pixels.size(); ++i) {
      if (actual.pixels[i] != expected.pixels[i]) {
        same = false;
        firstDiff = i;
      }
    }
    if (!same) {
      // The name has no folder, so the file is written to the working directory.
      WritePng(name, actual);  // beside the test program, for review
      ADD_FAILURE() << name << " differs from " << golden << (read ? "" : " (unreadable)")
                    << "; first different pixel " << firstDiff % std::max(1, actual.width) << ","
                    << firstDiff / std::max(1, actual.width)
                    << "; the actual frame is written to the test's working directory";
    }
  }
};

TEST_F(GoldenTest, TextScreenInColours) {
  ColorStatement(15, 1, 0, 3);
  ClsStatement(0, 0, 0);
  ColorStatement(14, 1, 0, 3);
  Print(" Trevana  -  influence lines");
  ColorStatement(7, 1, 0, 3);
  Raw("\xc9", false);
  Raw(std::string(30, '\xcd'), false);
  Raw("\xbb", true);
  for (int fore = 0; fore < 16; ++fore) {
    // Foregrounds 0 to 7 sit on background 7 and 8 to 15 on background 0, so every foreground
    // differs from its background.
    ColorStatement(static_cast<uint32_t>(fore), static_cast<uint32_t>(fore < 8 ? 7 : 0), 0, 3);
    Print("Fg" + std::to_string(fore), false);
    PrintComma();
  }
  ColorStatement(15, 0, 0, 3);
  PrintEnd();
  for (int back = 0; back < 8; ++back) {
    ColorStatement(15, static_cast<uint32_t>(back), 0, 3);
    Print(" back " + std::to_string(back) + " ", false);
  }
  // Foreground 31 is above 15; the frame is built at blink phase 0, as Frame's comment says.
  ColorStatement(31, 4, 0, 3);
  Print("blink", true);
  ColorStatement(7, 0, 0, 3);
  // Row 25 is below the start-up print window, which ends at row 24, so this text goes into the
  // bottom row.
  LocateStatement(25, 1, 0, 0, 0, 3);
  Raw("Bottom row: \x01\x02\x03\x04\x05\x06 \xb0\xb1\xb2\xdb 1.5 -2 ", false);
  PrintSingle(3.25f);
  Compare("screen0_text.png");
}

TEST_F(GoldenTest, Screen12LinesCircleAndText) {
  Screen(12);
  LineStatement(50, 300, 590, 300, 6, 0, 0, 9);
  LineStatement(50, 100, 50, 400, 3, 0, 0, 9);
  LineStatement(100, 120, 300, 220, 14, 1, 0, 9);
  LineStatement(320, 120, 420, 220, 2, 2, 0, 9);
  CircleStatement(500, 170, 60, 12, 0, 0, 0, 2);
  ColorStatement(15, 0, 0, 1);
  Locate(2, 3);
  Print("SCREEN 12: 80 x 30 text", false);
  ColorStatement(11, 0, 0, 1);
  Locate(28, 1);
  Print("Maximum effect", true);
  PrintSingle(123.5f);
  // The drawing must raise no error before the comparison, so that the golden image never records
  // a refused statement.
  ASSERT_EQ(TakeError(), 0u);
  Compare("screen12_drawing.png");
}

TEST_F(GoldenTest, Screen13WithPaletteChanges) {
  Screen(13);
  // The 256 colours are laid out on a 16 by 16 grid of 20 by 12 cells; colour i goes at column i %
  // 16 and row i / 16, so i = 37 lands at x 100, y 24.
  for (int i = 0; i < 256; ++i) {
    const int x = (i % 16) * 20;
    const int y = (i / 16) * 12;
    LineStatement(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 18),
                  static_cast<float>(y + 10), static_cast<uint32_t>(i), 2, 0, 9);
  }
  PaletteStatement(1, 63, 3);            // red
  PaletteStatement(2, 63 << 8 | 32, 3);  // green with a little red
  PaletteStatement(40, 0x3F3F00, 3);     // cyan
  PaletteStatement(255, 0x3F3F3F, 3);    // white
  ColorStatement(255, 0, 0, 1);
  Locate(25, 1);
  Print("SCREEN 13", false);
  ASSERT_EQ(TakeError(), 0u);
  Compare("screen13_palette.png");
}

}  // namespace
