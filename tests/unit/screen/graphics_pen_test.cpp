// PAINT and CIRCLE with a point that is not a finite SINGLE draw nothing, like any point off
// the page, and leave the pen where it was (an infinite pen would poison every later relative
// point). A WINDOW whose scale is no usable SINGLE is refused.
#include <cmath>
#include <limits>

#include "graphics_fixture.h"

using namespace runtime;

namespace {

class GraphicsPen : public GraphicsTest {};

TEST_F(GraphicsPen, NonFinitePointsDrawNothingAndKeepThePen) {
  struct Case {
    const char* what;
    void (*statement)();
  };
  static float x, y;
  const Case cases[] = {
      {"PAINT (x, -inf)",
       [] { PaintStatement(x, -std::numeric_limits<float>::infinity(), 4, 4, 6); }},
      {"PAINT (nan, y)",
       [] { PaintStatement(std::numeric_limits<float>::quiet_NaN(), y, 4, 4, 6); }},
      {"PAINT STEP (3e38, 0) from 3e38", [] { PaintStatement(3e38f, 0, 4, 4, 7); }},
      {"CIRCLE (inf, y)",
       [] { CircleStatement(std::numeric_limits<double>::infinity(), y, 10, 4, 0, 0, 0, 2); }},
      {"CIRCLE (1e300, y): beyond SINGLE", [] { CircleStatement(1e300, y, 10, 4, 0, 0, 0, 2); }},
      {"CIRCLE STEP (nan, 0)", [] { CircleStatement(std::nan(""), 0, 10, 4, 0, 0, 0, 3); }},
  };
  for (const Case& c : cases) {
    Screen(12);
    x = 100;
    y = 50;
    Page()->penX = 3e38f;  // the STEP case overflows from here; the others ignore it
    Page()->penY = 7;
    const std::vector<uint8_t> before = Snapshot();
    c.statement();
    EXPECT_EQ(TakeError(), 0u) << c.what;
    EXPECT_EQ(Snapshot(), before) << c.what;
  }
}

TEST_F(GraphicsPen, FinitePointsStillMoveThePen) {
  Screen(12);
  PaintStatement(10, 20, 4, 4, 6);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_EQ(Page()->penX, 10.0f);
  CircleStatement(5, 5, 3, 4, 0, 0, 0, 3);  // STEP from (10, 20)
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_EQ(Page()->penX, 15.0f);
  EXPECT_EQ(Page()->penY, 25.0f);
}

}  // namespace

namespace {

// WINDOW whose scale is no usable SINGLE: zero (a VIEW one pixel wide) or infinite (corners a
// denormal apart). Refused as a degenerate window: error 5, nothing changes.
TEST_F(GraphicsPen, WindowWithoutAUsableScaleIsRefused) {
  struct Case {
    const char* what;
    int32_t viewX2;
    float x2;
  };
  const Case cases[] = {
      {"VIEW one pixel wide", 10, 100},
      {"corners 1.4E-45 apart", 300, 1.4e-45f},
  };
  for (const Case& c : cases) {
    Screen(12);
    ViewStatement(10, 10, c.viewX2, 200, 0, 0, 1);
    ASSERT_EQ(TakeError(), 0u) << c.what;
    const std::vector<uint8_t> before = Snapshot();
    WindowStatement(0, 0, c.x2, 100, 1);
    EXPECT_EQ(TakeError(), 5u) << c.what;
    EXPECT_EQ(Snapshot(), before) << c.what;
  }
}

}  // namespace

namespace {

// DRAW commands that end beyond the SINGLE range: error 6 (Overflow), nothing drawn, the pen
// and the DRAW state unchanged. Within range the same commands move the pen.
TEST_F(GraphicsPen, DrawEndingBeyondSingleRangeOverflows) {
  const std::string huge(40, '9');  // 1E+40
  struct Case {
    std::string commands;
    uint32_t error;
  };
  const Case cases[] = {
      {"BM" + huge + ",0", 6},
      {"BM100,-" + huge, 6},
      {"S255 C4 BM0,0 U" + huge, 6},
      {"BM100,100 R50", 0},
  };
  for (const Case& c : cases) {
    Screen(12);
    const std::vector<uint8_t> before = Snapshot();
    TestString text(c.commands);
    DrawStatement(&text);
    EXPECT_EQ(TakeError(), c.error) << c.commands;
    if (c.error != 0) {
      EXPECT_EQ(Snapshot(), before) << c.commands;
    } else {
      EXPECT_EQ(Page()->penX, 150.0f) << c.commands;
    }
  }
}

}  // namespace
