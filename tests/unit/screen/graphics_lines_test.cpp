// LINE, PSET, PRESET, POINT and line clipping, pixel for pixel.
#include <cmath>
#include <limits>

#include "graphics_fixture.h"

using namespace runtime;

namespace {

using Points = std::vector<std::pair<int, int>>;

// Pixels 50..590 inclusive make 541, all on row 300. The pen is left at the end point, and
// drawColour keeps colour 6.
TEST_F(GraphicsTest, ApplicationLineFillsRow300) {
  Screen(12);
  LineStatement(50, 300, 590, 300, 6, 0, 0, 9);
  ASSERT_EQ(Error(), 0u);
  const Points lit = LitPixels();
  ASSERT_EQ(lit.size(), 541u);
  for (int x = 50; x <= 590; ++x) EXPECT_EQ(Pixel(x, 300), 6u) << x;
  EXPECT_EQ(Page()->penX, 590);
  EXPECT_EQ(Page()->penY, 300);
  EXPECT_EQ(Page()->drawColour, 6u);
}

// At slope 1/3, x = 1 gives y 0.333, which rounds to 0, and x = 2 gives 0.667, which rounds to 1.
TEST_F(GraphicsTest, ShallowLineRoundsHalfAwayFromZero) {
  Screen(12);
  LineStatement(0, 0, 3, 1, 3, 0, 0, 9);
  EXPECT_EQ(LitPixels(), (Points{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
  EXPECT_EQ(Pixel(2, 1), 3u);
}

TEST_F(GraphicsTest, LineDirectionAndSteepLines) {
  struct Case {
    float x1, y1, x2, y2;
    Points expected;
  };
  const Case cases[] = {
      {3, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},  // reversed: same pixels (y 1, .667, .333, 0)
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},  // steps along y
      {0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},          // 45 degrees
      {5, 5, 5, 5, {{5, 5}}},                          // a single point
  };
  // SetUp and SCREEN run again for each case, so LitPixels sees only that case's line.
  for (const Case& c : cases) {
    SetUp();
    Screen(12);
    LineStatement(c.x1, c.y1, c.x2, c.y2, 1, 0, 0, 9);
    EXPECT_EQ(LitPixels(), c.expected) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
  }
}

// The style bits are walked from bit 15 down, one bit per pixel, repeating every 16. 0xF0F0 over
// 0..15 lights 0-3 and 8-11. With 0x8000 only every sixteenth pixel from the start is lit: 0 and
// 16. With a style of 0 and flag 16, nothing is plotted.
TEST_F(GraphicsTest, StylePatterns) {
  struct Case {
    float x1, x2;
    int32_t style;
    std::vector<int> xs;
  };
  const Case cases[] = {
      {0, 15, 0xF0F0, {0, 1, 2, 3, 8, 9, 10, 11}},
      // Clipped at x = 0: the pattern continues from the unclipped start.
      {-10, 10, 0x8000, {6}},
      {0, 20, 0x8000, {0, 16}},
      {0, 7, 0, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    Screen(12);
    LineStatement(c.x1, 0, c.x2, 0, 2, 0, c.style, 1 | 8 | 16);
    std::vector<int> xs;
    for (const auto& p : LitPixels()) xs.push_back(p.first);
    EXPECT_EQ(xs, c.xs) << "style " << c.style;
  }
}

// An 11 x 11 outline has 4*11-4 = 40 pixels. The filled form lights all 121, even with reversed
// corners and a style of 0x1234.
TEST_F(GraphicsTest, BoxAndFilledBox) {
  Screen(12);
  LineStatement(10, 10, 20, 20, 3, 1, 0, 9);
  EXPECT_EQ(Lit(), 40);
  for (int i = 10; i <= 20; ++i) {
    EXPECT_EQ(Pixel(i, 10), 3u);
    EXPECT_EQ(Pixel(i, 20), 3u);
    EXPECT_EQ(Pixel(10, i), 3u);
    EXPECT_EQ(Pixel(20, i), 3u);
  }
  EXPECT_EQ(Pixel(15, 15), 0u);
  SetUp();
  Screen(12);
  LineStatement(20, 20, 10, 10, 3, 2, 0x1234, 9 | 16);
  EXPECT_EQ(Lit(), 121);
  EXPECT_EQ(Pixel(15, 15), 3u);
  EXPECT_EQ(Pixel(21, 15), 0u);
}

TEST_F(GraphicsTest, BoxStyleStartsAfreshOnEachSide) {
  Screen(12);
  // Each side is 4 pixels long, so bit 15 of 0x8000 lights only the first pixel of each side.
  LineStatement(0, 0, 3, 3, 1, 1, 0x8000, 9 | 16);
  // Each side plots only its first pixel: the four corners.
  EXPECT_EQ(LitPixels(), (Points{{0, 0}, {3, 0}, {0, 3}, {3, 3}}));
}

TEST_F(GraphicsTest, StepAndCursorDefaults) {
  Screen(12);
  // Without a first point the line starts at the cursor (the page centre after SCREEN).
  LineStatement(0, 0, 330, 240, 1, 0, 0, 8);
  EXPECT_EQ(Lit(), 11);
  EXPECT_EQ(Pixel(320, 240), 1u);
  // STEP on both points: first = cursor + (1, 1), second = first + (2, 0).
  LineStatement(1, 1, 2, 0, 2, 0, 0, 1 | 2 | 4 | 8);
  EXPECT_EQ(Pixel(331, 241), 2u);
  EXPECT_EQ(Pixel(333, 241), 2u);
  EXPECT_EQ(Page()->penX, 333);
  // Colour not passed: the foreground.
  LineStatement(0, 0, 0, 0, 0, 0, 0, 1);
  EXPECT_EQ(Pixel(0, 0), 15u);
  EXPECT_EQ(Page()->drawColour, 15u);
}

TEST_F(GraphicsTest, UnmappableEndPointsDrawNothingButBoxesReachTheEdge) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Screen(12);
  LineStatement(100, 100, inf, 100, 1, 0, 0, 9);
  LineStatement(nan, 100, 100, 100, 1, 0, 0, 9);
  LineStatement(inf, inf, -inf, nan, 1, 0, 0, 9);
  // 1e20 has no int32 pixel, so this line is dropped like the infinite and NaN ones.
  LineStatement(1e20f, 5, 100, 5, 1, 0, 0, 9);
  EXPECT_EQ(Lit(), 0);
  EXPECT_EQ(Error(), 0u);
  LineStatement(600, 400, inf, inf, 4, 2, 0, 9);
  // INT32_MIN corners order first: the box runs from the clip edge to (600, 400).
  EXPECT_EQ(Pixel(0, 0), 4u);
  EXPECT_EQ(Pixel(600, 400), 4u);
  EXPECT_EQ(Pixel(601, 400), 0u);
}

TEST_F(GraphicsTest, PsetPresetAndPoint) {
  Screen(12);
  PsetStatement(10, 10, 5, 2);
  EXPECT_EQ(Pixel(10, 10), 5u);
  EXPECT_EQ(PointFunction(10.0f, 10.0f), 5.0);
  PsetStatement(1, 0, 0, 1);  // STEP, foreground
  EXPECT_EQ(Pixel(11, 10), 15u);
  PresetStatement(10, 10, 0, 0);  // background
  EXPECT_EQ(Pixel(10, 10), 0u);
  PsetStatement(640, 0, 7, 2);
  PsetStatement(-1, 0, 7, 2);
  EXPECT_EQ(Lit(), 1);
  EXPECT_EQ(PointFunction(640.0f, 0.0f), -1.0);
  EXPECT_EQ(PointFunction(0.0f, -1.0f), -1.0);
  PsetStatement(7.5f, 3.25f, 1, 2);
  // Forms 0 and 1 give the pen as a pixel: 7.5 ties to the even 8, and 3.25 gives 3. Forms 2 and 3
  // return the stored coordinates. Form 4 returns 0 and raises error 5.
  EXPECT_EQ(PointFunction(0.0), 8.0);  // nearest, ties to even
  EXPECT_EQ(PointFunction(1.0), 3.0);
  EXPECT_EQ(PointFunction(2.0), 7.5);
  EXPECT_EQ(PointFunction(3.0), 3.25);
  EXPECT_EQ(PointFunction(4.0), 0.0);
  EXPECT_EQ(TakeError(), 5u);
  // 0x1F AND the page's mask gives 15.
  PsetStatement(300, 300, 0x1F, 2);  // stored ANDed with the colour mask
  EXPECT_EQ(Pixel(300, 300), 15u);
}

TEST_F(GraphicsTest, GraphicsStatementsOnTextPageAreError5AndChangeNothing) {
  // No SCREEN is called, so the page is the start-up text page. Snapshot also covers the
  // ScreenImage record, so changes to the pen or view would show as well.
  const auto before = Snapshot();
  PsetStatement(1, 1, 1, 2);
  EXPECT_EQ(TakeError(), 5u);
  LineStatement(0, 0, 1, 1, 1, 0, 0, 9);
  EXPECT_EQ(TakeError(), 5u);
  CircleStatement(5, 5, 2, 1, 0, 0, 0, 2);
  EXPECT_EQ(TakeError(), 5u);
  PaintStatement(1, 1, 1, 1, 6);
  EXPECT_EQ(TakeError(), 5u);
  WindowStatement(0, 0, 1, 1, 1);
  EXPECT_EQ(TakeError(), 5u);
  EXPECT_EQ(PointFunction(0.0f, 0.0f), 0.0);
  EXPECT_EQ(TakeError(), 5u);
  TestString draw("U1");
  DrawStatement(&draw);
  EXPECT_EQ(TakeError(), 5u);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(GraphicsTest, BadArgumentsAndPendingErrors) {
  Screen(12);
  const auto before = Snapshot();
  // Box forms used elsewhere are 0, 1 and 2. Form 3 raises 5 before anything changes.
  LineStatement(0, 0, 5, 5, 1, 3, 0, 9);  // no such box form
  EXPECT_EQ(TakeError(), 5u);
  EXPECT_EQ(Snapshot(), before);
  // With 6 already pending, each statement below returns without drawing and without replacing the
  // error.
  RaiseError(6);
  LineStatement(0, 0, 5, 5, 1, 0, 0, 9);
  PsetStatement(1, 1, 1, 2);
  CircleStatement(100, 100, 10, 1, 0, 0, 0, 2);
  PaintStatement(1, 1, 1, 1, 6);
  EXPECT_EQ(TakeError(), 6u);  // the first error stays; nothing was drawn
  EXPECT_EQ(Snapshot(), before);
}

// skipped counts the pixels cut from the original start by clipping. (-10,0) moved to (0,0) skips
// 10, and (320,-100) to (320,0) skips 100.
TEST(ClipLineTest, Table) {
  struct Case {
    int32_t x1, y1, x2, y2;
    bool visible;
    int32_t cx1, cy1, cx2, cy2;
    int64_t skipped;
  };
  const int32_t m = INT32_MIN;
  const Case cases[] = {
      {10, 10, 20, 20, true, 10, 10, 20, 20, 0},   // inside
      {-10, 0, 10, 0, true, 0, 0, 10, 0, 10},      // start left
      {10, 0, 700, 0, true, 10, 0, 639, 0, 0},     // end right
      {-10, -10, 10, 10, true, 0, 0, 10, 10, 10},  // corner crossing
      {320, -100, 320, 600, true, 320, 0, 320, 479, 100},
      {-5, -5, -1, -1, false, 0, 0, 0, 0, 0},    // both left
      {700, 10, 700, 10, false, 0, 0, 0, 0, 0},  // same point outside
      {5, 5, 5, 5, true, 5, 5, 5, 5, 0},         // single point inside
      {100, 100, m, 100, false, 0, 0, 0, 0, 0},  // unmappable end
      {m, m, m, m, false, 0, 0, 0, 0, 0},
      {-100, 100, 100, -900, false, 0, 0, 0, 0, 0},  // passes outside the corner
  };
  for (const Case& c : cases) {
    const ClippedLine r = ClipLine(c.x1, c.y1, c.x2, c.y2, 0, 0, 639, 479);
    EXPECT_EQ(r.visible, c.visible) << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
    // Clipped ends are compared only when both the result and the case are visible; a visibility
    // mismatch is already reported above.
    if (r.visible && c.visible) {
      EXPECT_EQ((std::vector<int32_t>{r.x1, r.y1, r.x2, r.y2}),
                (std::vector<int32_t>{c.cx1, c.cy1, c.cx2, c.cy2}));
      EXPECT_EQ(r.skipped, c.skipped);
    }
  }
}

// NearestInt32 rounds ties to even, so 0.5 gives 0 and 2.5 gives 2. 2147483647.6 rounds to 2^31,
// past int32, which returns kNoPixel like NaN and the infinities. RoundHalfAway sends ties away
// from zero instead.
TEST(NearestInt32Test, Table) {
  struct Case {
    double v;
    int32_t expected;
  };
  const Case cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {-0.5, 0},
      {-1.5, -2},
      {2.4999, 2},
      {2147483647.0, 2147483647},
      {2147483647.6, kNoPixel},
      {-2147483649.0, kNoPixel},
      {std::nan(""), kNoPixel},
      {INFINITY, kNoPixel},
      {-INFINITY, kNoPixel},
  };
  for (const Case& c : cases) EXPECT_EQ(NearestInt32(c.v), c.expected) << c.v;
  EXPECT_EQ(RoundHalfAway(0.5), 1);
  EXPECT_EQ(RoundHalfAway(-0.5), -1);
  EXPECT_EQ(RoundHalfAway(1.49), 1);
}

}  // namespace
