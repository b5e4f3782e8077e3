// Golden images of the graphics primitives: a SCREEN 12 page (styled lines, VIEW and WINDOW,
// arcs, ellipses, PAINT, DRAW, text at points) and a SCREEN 9 page (the mode's pixel aspect),
// each palette index turned into its 0xRRGGBB colour and compared pixel for pixel with a
// reviewed PNG. TREVANA_UPDATE_GOLDEN=1 rewrites the expected images.
#include <cmath>
#include <cstdlib>

#include "graphics_fixture.h"
#include "png_file.h"

#ifndef SCREEN_GOLDEN_DIR
#error "SCREEN_GOLDEN_DIR names the folder of the expected images"
#endif

using namespace runtime;

namespace {

// The write page as colours: each palette index through the page's palette.
PngPicture PageColours() {
  const ScreenImage* p = writePage.image;
  PngPicture out{p->width, p->height, std::vector<uint32_t>(size_t(p->width) * p->height)};
  for (size_t i = 0; i < out.pixels.size(); ++i)
    out.pixels[i] = p->palette[p->pixels[i] & p->colourMask] & 0xFFFFFFu;
  return out;
}

void CompareWithGolden(const std::string& name) {
  const PngPicture actual = PageColours();
  const std::string golden = std::string(SCREEN_GOLDEN_DIR) + "/" + name;
  const char* update = std::getenv("TREVANA_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(WritePng(golden, actual)) << golden;
  }
  PngPicture expected;
  const bool read = ReadPng(golden, &expected);
  bool same = read && expected.width == actual.width && expected.height == actual.height;
  size_t first = 0;
  for (size_t i = 0; same && i < actual.pixels.size(); ++i)
    if (actual.pixels[i] != expected.pixels[i]) {
      same = false;
      first = i;
    }
  if (!same) {
    WritePng(name, actual);  // beside the test program, for review
    ADD_FAILURE() << name << " differs from " << golden << (read ? "" : " (unreadable)")
                  << "; first pixel " << first % size_t(actual.width) << ","
                  << first / size_t(actual.width);
  }
}

void Draw(const char* commands) {
  TestString s(commands);
  DrawStatement(&s);
}

void Text(float x, float y, const char* text) {
  TestString s(text);
  DrawStringAt(x, y, &s, 0, 0);
}

TEST_F(GraphicsTest, GoldenPrimitivesScreen12) {
  Screen(12);
  // Styled lines: dashes, dots and a clipped start.
  LineStatement(20, 20, 300, 20, 14, 0, 0xF0F0, 9 | 16);
  LineStatement(20, 30, 300, 90, 10, 0, 0xAAAA, 9 | 16);
  LineStatement(-40, 100, 300, 100, 12, 0, 0xFF18, 9 | 16);
  LineStatement(20, 110, 300, 160, 11, 1, 0xCCCC, 9 | 16);
  // A filled, framed view with a window: one period of a sine.
  ViewStatement(340, 20, 619, 219, 1, 15, 1 | 4 | 8);
  WindowStatement(0, -1.2f, 6.2832f, 1.2f, 1);
  LineStatement(0, 0, 6.2832f, 0, 7, 0, 0, 9);
  PsetStatement(0, 0, 14, 2);
  for (int i = 1; i <= 126; ++i) {
    const float x = i * 0.05f;
    LineStatement(0, 0, x, std::sin(x), 14, 0, 0, 8);
  }
  CircleStatement(3.1416, 0, 0.8, 13, 0, 0, 0, 2);  // round on screen although the window is not
  ViewStatement(0, 0, 0, 0, 0, 0, 0);
  WindowStatement(0, 0, 0, 0, 0);
  // A pie with radius lines, painted; ellipses of both aspects; a box and a filled box.
  CircleStatement(100, 270, 60, 4, -0.5, -5.8, 0, 2 | 4 | 8);
  PaintStatement(80, 270, 4, 0, 2);
  CircleStatement(250, 270, 70, 10, 0, 0, 0.5, 2 | 16);
  CircleStatement(250, 270, 40, 11, 0, 0, 2, 2 | 16);
  CircleStatement(250, 270, 30, 9, 4.0, 1.0, 0, 2 | 4 | 8);  // exchanged: drawn outside 1..4
  LineStatement(340, 240, 619, 330, 2, 2, 0, 9);
  LineStatement(350, 250, 609, 320, 15, 1, 0, 9);
  // DRAW: a star and a painted house.
  Draw("C13 BM60,440 TA0 R80 TA144 R80 TA288 R80 TA72 R80 TA216 R80 TA0");
  Draw("C6 BM200,460 U40 E20 F20 D40 L40 BE5 P2,6 BM250,460 C14 NU20 NE20 NR20");
  // Text at points, over a filled box with the background kept.
  Text(360, 260, "LINE B");
  SetPrintMode(2, 0, 0);
  Page()->foreColour = 0;
  Text(360, 290, "keep background");
  SetPrintMode(1, 0, 0);
  Page()->foreColour = 15;
  Text(360, 400, "DRAW & PAINT & CIRCLE");
  ASSERT_EQ(Error(), 0u);
  CompareWithGolden("graphics_primitives12.png");
}

TEST_F(GraphicsTest, GoldenAspectScreen9) {
  Screen(9);
  CircleStatement(200, 175, 100, 14, 0, 0, 0, 2);  // 73 pixels tall each way
  LineStatement(100, 102, 300, 248, 8, 1, 0, 9);   // its bounding box
  Draw("C10 BM420,175 R100 BM420,175 TA90 R100 BM420,175 TA45 R100");
  Draw("C12 BM420,175 TA0 U100");  // U is not scaled by the aspect
  Text(20, 320, "SCREEN 9: 640 x 350, font 14");
  ASSERT_EQ(Error(), 0u);
  CompareWithGolden("graphics_screen9_ratio.png");
}

}  // namespace
