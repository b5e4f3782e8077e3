// VIEW and WINDOW: coordinate mapping, clipping, fills, borders and their errors.
#include "graphics_fixture.h"

using namespace runtime;

namespace {

// One PSET point in window or view units, with the pixel where it should land.
struct MapCase {
  float x, y;
  int px, py;  // -1: nothing drawn
};

// PSETs each point on a fresh SCREEN 12 page prepared by `setup` and checks where it landed.
template <typename Setup>
void CheckPsets(GraphicsTest* test, Setup setup, std::initializer_list<MapCase> cases,
                const char* label) {
  // Each case restarts fonts and the screen in SCREEN 12 without SetUp, so no VIEW or WINDOW from
  // an earlier case remains. Only pixels of colour 9 are collected.
  for (const MapCase& c : cases) {
    FontStartup();
    ScreenStartup();
    ScreenStatement(12, 0, 0, 0, 0, 1);
    setup();
    ASSERT_EQ(errorState.pendingError.load(), 0u) << label;
    PsetStatement(c.x, c.y, 9, 2);
    std::vector<std::pair<int, int>> lit;
    const ScreenImage* p = writePage.image;
    for (int y = 0; y < p->height; ++y)
      for (int x = 0; x < p->width; ++x)
        if (p->pixels[y * p->width + x] == 9) lit.push_back({x, y});
    if (c.px < 0)
      EXPECT_TRUE(lit.empty()) << label << " (" << c.x << ", " << c.y << ")";
    else
      EXPECT_EQ(lit, (std::vector<std::pair<int, int>>{{c.px, c.py}}))
          << label << " (" << c.x << ", " << c.y << ")";
  }
  (void)test;
}

// With flag 1 the window's y axis points up, so (0,0) lands on row 479. The point 50 maps to x 319
// and y 479-239.5 = 239.5, which rounds to 240. Flag 3 keeps y pointing down.
TEST_F(GraphicsTest, WindowAndViewMapping) {
  CheckPsets(
      this, [] { WindowStatement(0, 0, 100, 100, 1); },
      {{0, 0, 0, 479}, {100, 100, 639, 0}, {50, 50, 319, 240}},
      "WINDOW");  // 50 x 6.39f is just below 319.5
  CheckPsets(
      this, [] { WindowStatement(0, 0, 100, 100, 3); }, {{0, 0, 0, 0}, {100, 100, 639, 479}},
      "WINDOW SCREEN");
  CheckPsets(
      this, [] { WindowStatement(100, 100, 0, 0, 1); }, {{0, 0, 0, 479}},
      "WINDOW reversed corners");
  // Plain VIEW coordinates are relative to its corner, (10,10). 90 lands on 100, the last column
  // inside, and 91 or -1 fall outside and draw nothing. With flag 3, coordinates are absolute but
  // still clipped, so (0,0) is outside.
  CheckPsets(
      this, [] { ViewStatement(10, 10, 100, 100, 0, 0, 1); },
      {{0, 0, 10, 10}, {90, 90, 100, 100}, {91, 0, -1, -1}, {-1, 0, -1, -1}}, "VIEW");
  CheckPsets(
      this, [] { ViewStatement(100, 100, 10, 10, 0, 0, 1); }, {{0, 0, 10, 10}},
      "VIEW reversed corners");
  CheckPsets(
      this, [] { ViewStatement(10, 10, 100, 100, 0, 0, 3); }, {{0, 0, -1, -1}, {10, 10, 10, 10}},
      "VIEW SCREEN");
  CheckPsets(
      this,
      [] {
        // The view is 100 x 100 pixels. With the window's y axis pointing up, (0,0) is its
        // bottom-left (10,109) and (1,1) its top-right (109,10).
        ViewStatement(10, 10, 109, 109, 0, 0, 1);
        WindowStatement(0, 0, 1, 1, 1);
      },
      {{0, 0, 10, 109}, {1, 1, 109, 10}}, "VIEW then WINDOW");
  // The window follows a later VIEW onto the new rectangle, the same as in the other order.
  CheckPsets(
      this,
      [] {
        WindowStatement(0, 0, 1, 1, 1);
        ViewStatement(10, 10, 109, 109, 0, 0, 1);
      },
      {{0, 0, 10, 109}, {1, 1, 109, 10}}, "WINDOW then VIEW");
  CheckPsets(
      this,
      [] {
        WindowStatement(0, 0, 1, 1, 1);
        WindowStatement(0, 0, 0, 0, 0);
      },
      {{5, 6, 5, 6}}, "WINDOW reset");
  CheckPsets(
      this,
      [] {
        ViewStatement(10, 10, 100, 100, 0, 0, 1);
        ViewStatement(0, 0, 0, 0, 0, 0, 0);
      },
      {{5, 6, 5, 6}}, "VIEW reset");
}

// SCREEN leaves the pen at the page centre. PSET (64,48) moves it to x 64, which becomes
// 64*10/639, about 1.0016 window units. A window equal to the page sets coordMapping back to 0 and
// recovers x 64 within rounding.
TEST_F(GraphicsTest, WindowKeepsTheCursorAndIdentityWindowIsPlainPixels) {
  Screen(12);
  PsetStatement(64, 48, 1, 2);
  WindowStatement(0, 0, 10, 10, 3);  // the cursor converts into window units
  EXPECT_FLOAT_EQ(Page()->penX, 64.0f * 10 / 639);
  EXPECT_EQ(PointFunction(0.0), 64.0);  // pixel form through the window
  WindowStatement(0, 0, 639, 479, 3);   // identity: plain pixels again
  EXPECT_EQ(Page()->coordMapping, 0);
  EXPECT_NEAR(Page()->penX, 64.0f, 1e-3);
}

// The fill covers 11 x 11 = 121 pixels. The border is one pixel outside it: 13*13 - 121 = 48.
TEST_F(GraphicsTest, ViewFillAndBorder) {
  Screen(12);
  ViewStatement(10, 10, 20, 20, 2, 3, 1 | 4 | 8);
  int inside = 0, frame = 0;
  for (const auto& [x, y] : LitPixels()) {
    if (Pixel(x, y) == 2) {
      ++inside;
      EXPECT_TRUE(x >= 10 && x <= 20 && y >= 10 && y <= 20);
    } else {
      ++frame;
      EXPECT_EQ(Pixel(x, y), 3u);
      EXPECT_TRUE(x == 9 || x == 21 || y == 9 || y == 21);
    }
  }
  EXPECT_EQ(inside, 121);
  EXPECT_EQ(frame, 48);
  // A frame off the page is drawn only where it lies on the page.
  SetUp();
  Screen(12);
  // Only the border flag is set. Its top row at y = -1 and its side columns -1 and 640 are off the
  // page, which leaves the 640 pixels of row 11.
  ViewStatement(0, 0, 639, 10, 0, 5, 1 | 8);
  EXPECT_EQ(Lit(), 640);
  EXPECT_EQ(Pixel(0, 11), 5u);
}

TEST_F(GraphicsTest, BoxFillIsClippedToTheView) {
  Screen(12);
  // Flag 3 makes the view absolute: columns 100..199 and rows 100..149 give the 100 x 50 count
  // below.
  ViewStatement(100, 100, 199, 149, 0, 0, 3);
  LineStatement(0, 0, 639, 479, 7, 2, 0, 9);
  EXPECT_EQ(Lit(), 100 * 50);
  EXPECT_EQ(Pixel(100, 100), 7u);
  EXPECT_EQ(Pixel(199, 149), 7u);
  LineStatement(0, 0, 639, 479, 8, 0, 0, 9);  // clipped diagonal stays inside too
  EXPECT_EQ(Lit(), 100 * 50);
}

TEST_F(GraphicsTest, ViewAndWindowErrorsChangeNothing) {
  Screen(12);
  ViewStatement(10, 10, 20, 20, 0, 0, 1);
  const auto before = Snapshot();
  struct Bad {
    const char* what;
    void (*run)();
  };
  const Bad bad[] = {
      {"VIEW x 640", [] { ViewStatement(0, 0, 640, 10, 0, 0, 1); }},
      {"VIEW y -1", [] { ViewStatement(0, -1, 10, 10, 0, 0, 1); }},
      {"VIEW SCREEN alone", [] { ViewStatement(0, 0, 0, 0, 0, 0, 2); }},
      {"VIEW fill alone", [] { ViewStatement(0, 0, 0, 0, 1, 0, 4); }},
      {"VIEW border alone", [] { ViewStatement(0, 0, 0, 0, 0, 1, 8); }},
      {"WINDOW x1 = x2", [] { WindowStatement(5, 0, 5, 10, 1); }},
      {"WINDOW y1 = y2", [] { WindowStatement(0, 3, 10, 3, 1); }},
      {"WINDOW SCREEN alone", [] { WindowStatement(0, 0, 0, 0, 2); }},
  };
  // Each bad call must raise error 5 and leave the page bytes and record the same as the snapshot
  // taken with the 10..20 view.
  for (const Bad& b : bad) {
    b.run();
    EXPECT_EQ(TakeError(), 5u) << b.what;
    EXPECT_EQ(Snapshot(), before) << b.what;
  }
}

TEST_F(GraphicsTest, ViewOnTextPageOnlyRecordsTheRectangle) {
  ViewStatement(1, 1, 10, 5, 1, 2, 1 | 4 | 8);
  EXPECT_EQ(Error(), 0u);
  EXPECT_EQ(Page()->viewX1, 1);
  EXPECT_EQ(Page()->viewY2, 5);
  // 80 x 25 cells; the first byte of each two-byte cell still holds a space, so neither fill nor
  // border was drawn.
  for (int i = 0; i < 80 * 25; ++i) EXPECT_EQ(Page()->pixels[i * 2], ' ');
}

}  // namespace
