// Golden images: a SCREEN 0 text screen in colours, a SCREEN 12 drawing with text and a
// SCREEN 13 screen with changed palette entries, turned into frames by the frame builder and
// compared pixel for pixel with reviewed PNG files. TREVANA_UPDATE_GOLDEN=1 rewrites them.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/display.h"
#include "modes_fixture.h"

#ifndef SCREEN_GOLDEN_DIR
#error "SCREEN_GOLDEN_DIR names the folder of the expected images"
#endif

namespace {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB
};

bool WritePng(const std::string& path, const Picture& picture) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(picture.width) * 3);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t c = picture.pixels[static_cast<size_t>(y) * picture.width + x];
      row[3 * x] = static_cast<uint8_t>(c >> 16);
      row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return true;
}

bool ReadPng(const std::string& path, Picture* picture) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  png_set_strip_alpha(png);
  png_set_strip_16(png);
  png_set_palette_to_rgb(png);
  png_read_update_info(png, info);
  picture->width = static_cast<int>(png_get_image_width(png, info));
  picture->height = static_cast<int>(png_get_image_height(png, info));
  if (png_get_channels(png, info) != 3) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  picture->pixels.assign(static_cast<size_t>(picture->width) * picture->height, 0);
  std::vector<uint8_t> row(static_cast<size_t>(picture->width) * 3);
  for (int y = 0; y < picture->height; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (int x = 0; x < picture->width; ++x) {
      picture->pixels[static_cast<size_t>(y) * picture->width + x] =
          0xFF000000u | row[3 * x] << 16 | row[3 * x + 1] << 8 | row[3 * x + 2];
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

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

  // The display page as the frame builder shows it (blink phase 0, alpha forced opaque).
  static Picture Frame() {
    BuildFrameFrom(displayPage.image.load());
    const FrameSlot& slot = frameRing[newestSlot.load()];
    Picture picture;
    picture.width = slot.slotWidth;
    picture.height = slot.slotHeight;
    picture.pixels.assign(slot.slotPixels,
                          slot.slotPixels + static_cast<size_t>(slot.slotWidth) * slot.slotHeight);
    for (uint32_t& p : picture.pixels) p |= 0xFF000000u;
    return picture;
  }

  static void Compare(const std::string& name) {
    const Picture actual = Frame();
    ASSERT_GT(actual.width, 0);
    const std::string golden = std::string(SCREEN_GOLDEN_DIR) + "/" + name;
    const char* update = std::getenv("TREVANA_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
      ASSERT_TRUE(WritePng(golden, actual)) << golden;
    }
    Picture expected;
    const bool read = ReadPng(golden, &expected);
    bool same = read && expected.width == actual.width && expected.height == actual.height;
    size_t firstDiff = 0;
    for (size_t i = 0; same && i < actual.pixels.size(); ++i) {
      if (actual.pixels[i] != expected.pixels[i]) {
        same = false;
        firstDiff = i;
      }
    }
    if (!same) {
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
  ColorStatement(31, 4, 0, 3);
  Print("blink", true);
  ColorStatement(7, 0, 0, 3);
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
  ASSERT_EQ(TakeError(), 0u);
  Compare("screen12_drawing.png");
}

TEST_F(GoldenTest, Screen13WithPaletteChanges) {
  Screen(13);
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
