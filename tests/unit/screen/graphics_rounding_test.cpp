// Single-precision roundings of the graphics statements: every scale, offset and cursor value
// that the screen keeps as a SINGLE must be that SINGLE, whatever the compiler makes of the
// arithmetic around it (these cases once came out different at -O2).
#include "graphics_fixture.h"

using namespace runtime;

namespace {

// The float nearest the double quotient, as the reference for a SINGLE division.
float SingleOf(double v) {
  volatile float f = static_cast<float>(v);
  return f;
}

TEST_F(GraphicsTest, WindowKeepsTheCursorAsSingle) {
  Screen(12);
  PsetStatement(160, 120, 15, 2);
  WindowStatement(0, 0, 10, 10, 1);
  ASSERT_EQ(Error(), 0u);
  const float scaleX = SingleOf(639.0 / 10.0);
  EXPECT_EQ(Page()->scaleX, scaleX);
  EXPECT_EQ(Page()->penX, SingleOf(160.0 / double(scaleX)));
  EXPECT_EQ(Page()->penX, 2.5039122f);
  EXPECT_EQ(PointFunction(2.0), double(2.5039122f));
}

TEST_F(GraphicsTest, WindowMapsThroughSingleScale) {
  Screen(12);
  WindowStatement(-103.5f, -107, -20.25f, -58, 1);
  ASSERT_EQ(Error(), 0u);
  PsetStatement(-60, -66.132568359375f, 4, 2);
  EXPECT_EQ(Pixel(334, 80), 4u);
  EXPECT_EQ(Pixel(334, 79), 0u);
}

// VIEW maps an active window onto the new rectangle with the same SINGLE scale and offsets.
TEST_F(GraphicsTest, ViewRecomputesTheWindowScaleAsSingle) {
  Screen(12);
  WindowStatement(-103.5f, -107, -20.25f, -58, 1);
  ViewStatement(10, 10, 600, 400, 0, 0, 1);
  ASSERT_EQ(Error(), 0u);
  const float scaleX = SingleOf(590.0 / (-20.25 + 103.5));
  const float scaleY = SingleOf(390.0 / (-107.0 + 58.0));
  EXPECT_EQ(Page()->scaleX, scaleX);
  EXPECT_EQ(Page()->scaleY, scaleY);
  EXPECT_EQ(Page()->scaleAddX, SingleOf(103.5 * double(scaleX)));
  EXPECT_EQ(Page()->scaleAddY, SingleOf(107.0 * double(scaleY) + 390.0));
}

// The cursor that CIRCLE and DRAW leave behind under a window is the SINGLE of the point.
TEST_F(GraphicsTest, CircleLeavesASingleCursor) {
  Screen(12);
  WindowStatement(0, 0, 10, 10, 1);
  CircleStatement(1.1, 2.2, 1, 15, 0, 0, 0, 0);
  ASSERT_EQ(Error(), 0u);
  EXPECT_EQ(Page()->penX, 1.1f);
  EXPECT_EQ(Page()->penY, 2.2f);
}

TEST_F(GraphicsTest, DrawLeavesASingleCursor) {
  Screen(12);
  PsetStatement(160, 120, 15, 2);
  WindowStatement(0, 0, 10, 10, 1);
  TestString commands("BR0");  // ends where it starts
  DrawStatement(&commands);
  ASSERT_EQ(Error(), 0u);
  const float scaleY = SingleOf(-479.0 / 10.0);
  const float addY = 479;  // the window's y = 0 is the bottom row
  EXPECT_EQ(Page()->penX, 2.5039122f);
  const float windowY = SingleOf((120.0 - double(addY)) / double(scaleY));  // after WINDOW
  const double pixelY = double(windowY) * scaleY + addY;                    // where DRAW starts
  EXPECT_EQ(Page()->penY, SingleOf((pixelY - addY) / double(scaleY)));
}

}  // namespace
