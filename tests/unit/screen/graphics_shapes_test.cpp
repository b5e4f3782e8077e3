// CIRCLE, PAINT and DRAW on pages in memory.
#include <cmath>
#include <functional>

#include "graphics_fixture.h"

using namespace runtime;

namespace {

constexpr double kPi = 3.141592653589793;

struct Bounds {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Bounds LitBounds(const std::vector<std::pair<int, int>>& lit) {
  Bounds b;
  for (const auto& [x, y] : lit) {
    b.left = std::min(b.left, x);
    b.right = std::max(b.right, x);
    b.top = std::min(b.top, y);
    b.bottom = std::max(b.bottom, y);
  }
  return b;
}

TEST_F(GraphicsTest, CircleInScreen12IsRoundAndThin) {
  Screen(12);
  CircleStatement(320, 240, 100, 0, 0, 0, 0, 0);
  const auto lit = LitPixels();
  const Bounds b = LitBounds(lit);
  EXPECT_EQ(b.left, 220);
  EXPECT_EQ(b.right, 420);
  EXPECT_EQ(b.top, 140);
  EXPECT_EQ(b.bottom, 340);
  for (const auto& [x, y] : lit) {
    const double r = std::hypot(x - 320.0, y - 240.0);
    EXPECT_NEAR(r, 100.0, 0.75) << x << "," << y;
    EXPECT_EQ(Pixel(x, y), 15u);
    // Mirror images are all lit.
    EXPECT_NE(Pixel(640 - x, y), 0u);
    EXPECT_NE(Pixel(x, 480 - y), 0u);
  }
  // One pixel thin: no lit pixel has more than two lit 8-neighbours.
  for (const auto& [x, y] : lit) {
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) n += (dx || dy) && Pixel(x + dx, y + dy);
    EXPECT_LE(n, 2) << x << "," << y;
  }
  EXPECT_EQ(Page()->penX, 320);
  EXPECT_EQ(Page()->drawColour, 15u);
}

TEST_F(GraphicsTest, CircleInScreen9UsesTheModeAspect) {
  Screen(9);
  CircleStatement(320, 175, 100, 2, 0, 0, 0, 2);
  const Bounds b = LitBounds(LitPixels());
  EXPECT_EQ(b.left, 220);
  EXPECT_EQ(b.right, 420);
  EXPECT_EQ(b.top, 175 - 73);
  EXPECT_EQ(b.bottom, 175 + 73);
}

TEST_F(GraphicsTest, CircleAspectArcsAndRadiusLines) {
  struct Case {
    const char* what;
    double start, end, aspect;
    uint32_t passed;
    std::function<bool(int, int)> allowed;  // where lit pixels may be
    std::vector<std::pair<int, int>> mustBeLit;
  };
  const Case cases[] = {
      {"aspect 2 halves the width",
       0,
       0,
       2,
       16,
       [](int x, int) { return x >= 270 && x <= 370; },
       {{270, 240}, {370, 240}, {320, 140}, {320, 340}}},
      {"aspect -0.5",
       0,
       0,
       -0.5,
       16,
       [](int, int y) { return y >= 190 && y <= 290; },
       {{320, 190}, {420, 240}}},
      // Points on a quadrant boundary also plot their mirror image: one pixel of slack.
      {"quarter arc",
       0,
       kPi / 2,
       0,
       4 | 8,
       [](int x, int y) { return x >= 319 && y <= 241; },
       {{420, 240}, {320, 140}}},
      {"exchanged angles draw outside the range",
       3 * kPi / 2,
       kPi / 2,
       0,
       4 | 8,
       [](int x, int) { return x >= 319; },
       {{420, 240}, {410, 197}, {410, 283}}},
      {"negative start draws a radius line",
       -kPi / 2,
       0,
       0,
       4,
       [](int x, int y) { return !(x > 321 && y < 239); },
       {{320, 200}, {320, 240}, {220, 240}}},
      {"negative end draws a radius line",
       0,
       -kPi,
       0,
       4 | 8,
       [](int, int y) { return y <= 240; },
       {{260, 240}, {320, 240}, {420, 240}}},
  };
  for (const Case& c : cases) {
    SetUp();
    Screen(12);
    CircleStatement(320, 240, 100, 1, c.start, c.end, c.aspect, 2 | c.passed);
    ASSERT_EQ(Error(), 0u) << c.what;
    for (const auto& [x, y] : LitPixels())
      EXPECT_TRUE(c.allowed(x, y)) << c.what << ": " << x << "," << y;
    for (const auto& [x, y] : c.mustBeLit)
      EXPECT_EQ(Pixel(x, y), 1u) << c.what << ": " << x << "," << y;
  }
}

TEST_F(GraphicsTest, CircleErrorsAndOddInputs) {
  Screen(12);
  const auto before = Snapshot();
  CircleStatement(320, 240, 10, 1, 7, 0, 0, 2 | 4);
  EXPECT_EQ(TakeError(), 5u);
  CircleStatement(320, 240, 10, 1, 0, -6.3, 0, 2 | 8);
  EXPECT_EQ(TakeError(), 5u);
  CircleStatement(320, 240, 10, 1, NAN, 0, 0, 2 | 4);
  EXPECT_EQ(TakeError(), 5u);
  EXPECT_EQ(Snapshot(), before);
  // Off the page, infinite or absurd sizes draw nothing (or only what lies on the page).
  CircleStatement(5000, 5000, 10, 1, 0, 0, 0, 2);
  CircleStatement(INFINITY, 0, 10, 1, 0, 0, 0, 2);
  CircleStatement(320, 240, NAN, 1, 0, 0, 0, 2);
  CircleStatement(320, 240, 1e30, 1, 0, 0, 0, 2);
  EXPECT_EQ(Error(), 0u);
  EXPECT_EQ(Lit(), 0);
  CircleStatement(320, 240, 0, 1, 0, 0, 0, 2);  // radius 0: the centre
  EXPECT_EQ(LitPixels(), (std::vector<std::pair<int, int>>{{320, 240}}));
}

TEST_F(GraphicsTest, PaintStopsAtTheBorder) {
  Screen(12);
  LineStatement(10, 10, 20, 20, 3, 1, 0, 9);
  PsetStatement(15, 15, 5, 2);  // another colour inside is painted over
  PaintStatement(12, 12, 2, 3, 2 | 4);
  EXPECT_EQ(Error(), 0u);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      const bool border =
          (x == 10 || x == 20 || y == 10 || y == 20) && x >= 10 && x <= 20 && y >= 10 && y <= 20;
      const bool inside = x > 10 && x < 20 && y > 10 && y < 20;
      EXPECT_EQ(Pixel(x, y), border ? 3u : inside ? 2u : 0u) << x << "," << y;
    }
  EXPECT_EQ(Page()->drawColour, 2u);
  // Started on the border colour: no pixel changes.
  const std::vector<uint8_t> before(Page()->pixels, Page()->pixels + 640 * 480);
  PaintStatement(10, 15, 4, 3, 2 | 4);
  EXPECT_EQ(std::vector<uint8_t>(Page()->pixels, Page()->pixels + 640 * 480), before);
  // Default border is the fill colour; outside the clip rectangle nothing happens.
  PaintStatement(100, 100, 3, 0, 2);
  EXPECT_EQ(Pixel(639, 479), 3u);
  EXPECT_EQ(Pixel(15, 15), 2u);
  PaintStatement(1, 1, 1, 1, 6 | 8);
  EXPECT_EQ(TakeError(), 5u);  // tile patterns are not supported
}

TEST_F(GraphicsTest, PaintRespectsTheViewAnd32BitPages) {
  Screen(12);
  ViewStatement(100, 100, 199, 199, 0, 0, 3);
  PaintStatement(150, 150, 4, 15, 2 | 4);
  EXPECT_EQ(Lit(), 100 * 100);
  PaintStatement(5, 5, 6, 15, 2 | 4);  // outside the view: nothing
  EXPECT_EQ(Lit(), 100 * 100);
  const int32_t handle = CreateImage(40, 30, 32, 1);
  SetDestination(handle);
  LineStatement(0, 10, 39, 10, 0xFFFF0000u, 0, 0, 9);
  PaintStatement(0, 0, 0xFF00FF00u, 0xFFFF0000u, 2 | 4);
  EXPECT_EQ(Pixel(39, 9), 0xFF00FF00u);
  EXPECT_EQ(Pixel(0, 11), 0u);
}

// Carves an H-tree of corridors into a wall: tens of thousands of branch tips lie at the same
// distance from the centre, so the fill's frontier must grow far beyond its first size.
void CarveHTree(int cx, int cy, int len, int minLen) {
  if (len < minLen) return;
  PlainLine(cx - len, cy, cx + len, cy, 0);
  PlainLine(cx - len, cy - len, cx - len, cy + len, 0);
  PlainLine(cx + len, cy - len, cx + len, cy + len, 0);
  for (int sx : {-1, 1})
    for (int sy : {-1, 1}) CarveHTree(cx + sx * len, cy + sy * len, len / 2, minLen);
}

TEST_F(GraphicsTest, PaintFrontierGrowsInsteadOfOverrunning) {
  Screen(12);
  const int32_t handle = CreateImage(4096, 4096, 256, 1);
  ASSERT_LT(handle, -1);
  SetDestination(handle);
  FillRect(0, 0, 4095, 4095, 9);
  CarveHTree(2048, 2048, 1024, 4);
  int open = 0;
  for (int y = 0; y < 4096; ++y)
    for (int x = 0; x < 4096; ++x) open += Pixel(x, y) == 0;
  PaintStatement(2048, 2048, 1, 9, 2 | 4);
  int filled = 0, left = 0;
  for (int y = 0; y < 4096; ++y)
    for (int x = 0; x < 4096; ++x) {
      filled += Pixel(x, y) == 1;
      left += Pixel(x, y) == 0;
    }
  EXPECT_EQ(filled, open);
  EXPECT_EQ(left, 0);
  FreeImage(handle, 1);
}

// DRAW ---------------------------------------------------------------------------------------

void Draw(const std::string& commands) {
  TestString s(commands);
  DrawStatement(&s);
}

TEST_F(GraphicsTest, DrawMoves) {
  struct Case {
    const char* commands;
    std::vector<std::pair<int, int>> lit;
    float penX, penY;
  };
  const Case cases[] = {
      {"BM10,10 R3", {{10, 10}, {11, 10}, {12, 10}, {13, 10}}, 13, 10},
      {"bm10,10 d2", {{10, 10}, {10, 11}, {10, 12}}, 10, 12},
      {"BM10,10;U2", {{10, 8}, {10, 9}, {10, 10}}, 10, 8},
      {"BM10,10 L1 E1", {{10, 9}, {9, 10}, {10, 10}}, 10, 9},
      {"BM10,10 F2", {{10, 10}, {11, 11}, {12, 12}}, 12, 12},
      {"BM10,10 G1 H1", {{8, 10}, {10, 10}, {9, 11}}, 8, 10},
      {"BM10,10 NR2 D1", {{10, 10}, {11, 10}, {12, 10}, {10, 11}}, 10, 11},
      {"BM10,10 BR5 R1", {{15, 10}, {16, 10}}, 16, 10},
      {"BM10,10 M+2,-1", {{12, 9}, {10, 10}, {11, 10}}, 12, 9},
      {"BM10,10 S8 R1", {{10, 10}, {11, 10}, {12, 10}}, 12, 10},
      {"BM10,10 TA90 R2", {{10, 8}, {10, 9}, {10, 10}}, 10, 8},
      {"BM10,10 A2 R2", {{8, 10}, {9, 10}, {10, 10}}, 8, 10},
      {"BM10,10 R-2", {{8, 10}, {9, 10}, {10, 10}}, 8, 10},
      {"BM10,10 R1.5", {{10, 10}, {11, 10}, {12, 10}}, 11.5, 10},
      {"BM10,10 C4 R1", {{10, 10}, {11, 10}}, 11, 10},
  };
  for (const Case& c : cases) {
    SetUp();
    Screen(12);
    Draw(c.commands);
    ASSERT_EQ(Error(), 0u) << c.commands;
    EXPECT_EQ(LitPixels(), c.lit) << c.commands;
    EXPECT_FLOAT_EQ(Page()->penX, c.penX) << c.commands;
    EXPECT_FLOAT_EQ(Page()->penY, c.penY) << c.commands;
  }
}

TEST_F(GraphicsTest, DrawStateCarriesOverAndAspectApplies) {
  Screen(12);
  Draw("C4 S8 TA90 BM0,0");
  EXPECT_EQ(Page()->drawColour, 4u);
  EXPECT_EQ(Page()->drawScale, 2.0);
  EXPECT_EQ(Page()->turnAngle, 90.0);
  Draw("BM20,20 R1");  // scale 2 and the turn apply: two pixels up
  EXPECT_EQ(Pixel(20, 18), 4u);
  ViewStatement(0, 0, 0, 0, 0, 0, 0);  // VIEW resets angle and scale
  EXPECT_EQ(Page()->turnAngle, 0.0);
  EXPECT_EQ(Page()->drawScale, 1.0);
  SetUp();
  Screen(9);
  Draw("BM100,100 TA90 R10");  // 10 x 0.729 rounds to 7 pixels up
  EXPECT_EQ(LitBounds(LitPixels()).top, 93);
  Draw("BM200,100 TA0 U10");
  EXPECT_EQ(Pixel(200, 90), 15u);
}

TEST_F(GraphicsTest, DrawPaintAndWindowCursor) {
  Screen(12);
  LineStatement(10, 10, 20, 20, 3, 1, 0, 9);
  Draw("BM15,15 P2,3");
  EXPECT_EQ(Pixel(12, 12), 2u);
  EXPECT_EQ(Pixel(25, 25), 0u);
  SetUp();
  Screen(12);
  WindowStatement(0, 0, 639, 479, 1);  // y grows upwards
  PsetStatement(10, 10, 1, 2);         // pixel (10, 469)
  Draw("U2");                          // up on the page, in the colour PSET used last
  EXPECT_EQ(Pixel(10, 467), 1u);
  EXPECT_NEAR(Page()->penY, 12.0f, 1e-3);
}

// Places bytes in the data block of conventional memory (for X and "=" references).
void Poke(uint16_t offset, std::initializer_list<uint8_t> bytes) {
  std::memcpy(conventionalMemory + dataBlockAddress + offset, std::data(bytes), bytes.size());
}
std::string Reference(uint8_t type, uint16_t offset) {
  return std::string{char(type), char(offset & 255), char(offset >> 8)};
}

TEST_F(GraphicsTest, DrawSubstringsAndVariables) {
  Screen(12);
  // A string "R2" at data offset 40000, described at offset 40100 (length, text offset).
  Poke(40000, {'R', '2'});
  Poke(40100, {2, 0, 0x40, 0x9C});
  Poke(40200, {3, 0});                                   // INTEGER 3
  Poke(40210, {0, 0, 0x80, 0x40});                       // SINGLE 4.0
  Poke(40220, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0x40});  // extended 2.0
  Draw("BM10,10 X" + Reference(3, 40100) + " D1");
  EXPECT_EQ(LitPixels(),
            (std::vector<std::pair<int, int>>{{10, 10}, {11, 10}, {12, 10}, {12, 11}}));
  SetUp();
  Screen(12);
  Draw("BM10,10 R=" + Reference(2, 40200) + ";D=" + Reference(4, 40210) +
       ";L=" + Reference(6, 40220));
  ASSERT_EQ(Error(), 0u);
  EXPECT_EQ(Pixel(13, 10), 15u);
  EXPECT_EQ(Pixel(13, 14), 15u);
  EXPECT_EQ(Pixel(11, 14), 15u);
  EXPECT_FLOAT_EQ(Page()->penX, 11);
  // A string that calls itself: nesting stops at 8192 with error 6, and nothing is drawn.
  Poke(41000, {'X', 3, 0x2C, 0xA0});  // "X" + reference to its own descriptor at 41004
  Poke(41004, {4, 0, 0x28, 0xA0});
  SetUp();
  Screen(12);
  Draw("R5 X" + Reference(3, 41004));
  EXPECT_EQ(TakeError(), 6u);
  EXPECT_EQ(Lit(), 0);
}

TEST_F(GraphicsTest, MalformedDrawStringsAreError5AndChangeNothing) {
  Screen(12);
  const auto before = Snapshot();
  const char* bad[] = {"Q",  "R5 Q", "C1.5", "C",       "A4", "A1.5",   "S-1",
                       "TB", "M10",  "M10,", "M,5",     "P1", "P1,2.5", "R.",
                       "R+", "X",    "R5 =", "BM5,5 N", "T",  "R1 C2 Z"};
  for (const char* s : bad) {
    Draw(s);
    EXPECT_EQ(TakeError(), 5u) << s;
    EXPECT_EQ(Snapshot(), before) << s;
  }
  Draw("R2 X" + Reference(7, 0));  // only strings may be called
  EXPECT_EQ(TakeError(), 5u);
  Draw("R=" + Reference(99, 0));  // unknown variable type
  EXPECT_EQ(TakeError(), 5u);
  Draw("R=" + Reference(8, 65535));  // the variable would run past the data block
  EXPECT_EQ(TakeError(), 5u);
  EXPECT_EQ(Snapshot(), before);
  Draw("");
  Draw(" ;\t");
  EXPECT_EQ(Error(), 0u);
}

}  // namespace
