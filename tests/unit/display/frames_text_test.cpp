// Text frames: sizes per font, blinking, the cursor shapes, incremental repaint.
#include "frames_fixture.h"

using namespace runtime;

namespace {

TEST_F(FramesTest, TextFrameSizeFollowsTheFontCell) {
  struct Case {
    int font;
    int width;
    int height;
  };
  const Case cases[] = {
      {16, 640, 400}, {8, 640, 200}, {9, 1280, 200}, {14, 640, 350}, {17, 1280, 400}};
  for (const Case& c : cases) {
    ResetFrameRing();
    ResetFrameBuilder();
    TestPage page = TestPage::Text(80, 25, c.font);
    BuildFrameFrom(&page.image);
    ASSERT_NE(newestSlot.load(), 0) << "font " << c.font;
    EXPECT_EQ(Newest().slotWidth, c.width) << "font " << c.font;
    EXPECT_EQ(Newest().slotHeight, c.height) << "font " << c.font;
    EXPECT_EQ(Newest().slotBytes, c.width * c.height * 4) << "font " << c.font;
  }
}

// Pixels of the 8 x 16 cell at (0, 0) that the glyph of code sets.
std::vector<bool> GlyphMask(int font, uint8_t code) {
  const uint8_t* glyph = GlyphPixels(font, code);
  std::vector<bool> mask;
  for (int y = 0; y < fontHeight[font]; ++y) {
    for (int x = 0; x < fontWidth[font]; ++x) {
      mask.push_back(glyph[y * 8 + x / GlyphPixelWidth(font)] != 0);
    }
  }
  return mask;
}

TEST_F(FramesTest, BlinkingAttributeShowsTheCharacterOnlyInPhaseZero) {
  TestPage page = TestPage::Text(80, 25, 16);
  page.SetCell(0, 0, 'A', 0x8F);  // blinking bright white on black
  page.SetCell(1, 0, 'A', 0x0F);  // the same without blink
  const std::vector<bool> mask = GlyphMask(16, 'A');
  for (uint32_t phase = 0; phase < 2; ++phase) {
    frameCounter.store(phase * 8);
    BuildFrameFrom(&page.image);
    const FrameSlot& frame = Newest();
    int foreground = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool on = mask[y * 8 + x];
        const uint32_t expectBlink = (on && phase == 0) ? TestColour(15) : TestColour(0);
        EXPECT_EQ(PixelAt(frame, x, y), expectBlink)
            << "phase " << phase << " at " << x << "," << y;
        EXPECT_EQ(PixelAt(frame, 8 + x, y), on ? TestColour(15) : TestColour(0))
            << "steady cell, phase " << phase;
        foreground += on;
      }
    }
    EXPECT_GT(foreground, 10);
    Present();
  }
}

TEST_F(FramesTest, CursorShapeTable) {
  struct Case {
    int start, stop, cell, first, last;  // first > last: nothing painted
  };
  const Case cases[] = {
      {0, 0, 16, 0, 0},    // e = 0, s = 0: the top row
      {5, 0, 16, 1, 0},    // e = 0, s > 0: nothing
      {6, 3, 16, 3, 15},   // 0 < e < s: from e to the bottom
      {20, 18, 16, 1, 0},  // ... a start beyond the cell paints nothing
      {2, 2, 16, 2, 2},    // s = e < 4: row s
      {4, 4, 16, 14, 14},  // s = e >= 4: bottom-anchored one line (row 14 in 16-row cells)
      {7, 7, 8, 7, 7},     // ... in an 8-row cell the bottom row
      {0, 3, 16, 0, 3},    // s <= 1, e < 4: rows s to e
      {1, 5, 16, 1, 15},   // s <= 1, e >= 4: from s to the bottom
      {2, 3, 16, 2, 3},    // s = 2, e = 3
      {2, 4, 16, 12, 14},  // s = 2, e = 4: bottom-anchored three lines
      {2, 9, 14, 2, 13},   // s = 2, e >= 5: from row 2 to the bottom
      {6, 7, 16, 13, 14},  // s >= 3, e = s + 1: two anchored lines
      {3, 5, 8, 5, 7},     // s >= 3, e = s + 2: three anchored lines
      {4, 20, 16, 8, 15},  // s >= 3, e >= s + 3: the lower half
      {3, 9, 14, 7, 13},   // ... of a 14-row cell
  };
  for (const Case& c : cases) {
    CursorRows rows = CursorRowsOf(c.start, c.stop, c.cell);
    if (c.first > c.last) {
      EXPECT_GT(rows.first, rows.last) << c.start << "," << c.stop << " cell " << c.cell;
    } else {
      EXPECT_EQ(rows.first, c.first) << c.start << "," << c.stop << " cell " << c.cell;
      EXPECT_EQ(rows.last, c.last) << c.start << "," << c.stop << " cell " << c.cell;
    }
  }
}

TEST_F(FramesTest, VisibleCursorPaintsItsRowsInPhaseOne) {
  TestPage page = TestPage::Text(80, 25, 16);
  page.SetCell(2, 1, ' ', 0x1E);  // yellow on blue
  page.image.cursorCol = 3;
  page.image.cursorRow = 2;
  page.image.cursorVisible = 1;
  page.image.cursorStart = 6;
  page.image.cursorStop = 7;
  frameCounter.store(8);
  BuildFrameFrom(&page.image);
  const FrameSlot& frame = Newest();
  for (int y = 0; y < 16; ++y) {
    const uint32_t expected = (y == 13 || y == 14) ? TestColour(14) : TestColour(1);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(PixelAt(frame, 16 + x, 16 + y), expected) << y;
  }
  // Phase 0 hides it again.
  Present();
  frameCounter.store(16);
  BuildFrameFrom(&page.image);
  for (int y = 0; y < 16; ++y) EXPECT_EQ(PixelAt(Newest(), 16, 16 + y), TestColour(1));
}

TEST_F(FramesTest, CursorAfterAFullLineShowsAtTheStartOfTheNextRow) {
  TestPage page = TestPage::Text(80, 25, 16);
  page.image.cursorVisible = 1;
  page.image.cursorStart = 0;
  page.image.cursorStop = 0;
  page.image.cursorCol = 80;
  page.image.cursorRow = 3;
  page.image.lineEndHold = 2;
  frameCounter.store(8);
  BuildFrameFrom(&page.image);
  EXPECT_EQ(PixelAt(Newest(), 0, 3 * 16), TestColour(7)) << "row 4, column 1";
  EXPECT_EQ(PixelAt(Newest(), 79 * 8, 2 * 16), TestColour(0)) << "not on the parked cell";
  // On the last row the cursor stays where it is.
  Present();
  page.image.cursorRow = 25;
  BuildFrameFrom(&page.image);
  EXPECT_EQ(PixelAt(Newest(), 79 * 8, 24 * 16), TestColour(7));
}

TEST_F(FramesTest, IncrementalFrameEqualsAFullRebuild) {
  TestPage page = TestPage::Text(80, 25, 16);
  page.image.cursorVisible = 1;
  page.SetCell(5, 5, 'x', 0x8E);
  frameCounter.store(0);
  BuildFrameFrom(&page.image);
  Present();
  // Change some cells, move the cursor and cross a blink phase.
  page.SetCell(10, 3, 'Q', 0x4F);
  page.SetCell(79, 24, 219, 0x02);
  page.image.cursorCol = 20;
  page.image.cursorRow = 7;
  frameCounter.store(8);
  BuildFrameFrom(&page.image);
  std::vector<uint32_t> incremental(Newest().slotPixels,
                                    Newest().slotPixels + Newest().slotBytes / 4);
  previousFrameValid.store(0);
  Present();
  BuildFrameFrom(&page.image);
  std::vector<uint32_t> full(Newest().slotPixels, Newest().slotPixels + Newest().slotBytes / 4);
  EXPECT_EQ(incremental, full);
}

// Builds a fixed pseudo-random sequence of page changes, cursor moves and blink phases and
// returns every frame's pixels. With `full` every frame is painted from scratch.
std::vector<std::vector<uint32_t>> FramesOfSequence(bool full) {
  ResetFrameRing();
  ResetFrameBuilder();
  TestPage page = TestPage::Text(40, 12, 16);
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  std::vector<std::vector<uint32_t>> frames;
  uint32_t counter = 0;
  for (int step = 0; step < 120; ++step) {
    for (uint32_t k = next(4); k > 0; --k) {
      page.SetCell(next(40), next(12), static_cast<uint8_t>('A' + next(8)),
                   static_cast<uint8_t>(next(2) ? 0x8F : 0x1E));
    }
    if (next(3) == 0) {
      page.image.cursorCol = static_cast<int16_t>(1 + next(40));
      page.image.cursorRow = static_cast<int16_t>(1 + next(12));
    }
    if (next(10) == 0) page.image.cursorVisible ^= 1;
    counter += next(9);
    frameCounter.store(counter);
    if (full) previousFrameValid.store(0);
    const uint32_t before = framesBuilt.load();
    BuildFrameFrom(&page.image);
    MarkOlderFramesSeen();
    if (framesBuilt.load() != before || full) {
      const FrameSlot& newest = frameRing[newestSlot.load()];
      frames.emplace_back(newest.slotPixels, newest.slotPixels + newest.slotBytes / 4);
    } else {
      frames.push_back(frames.back());
    }
  }
  return frames;
}

TEST_F(FramesTest, RecycledAndCopiedFramesEqualFullRebuilds) {
  const auto incremental = FramesOfSequence(false);
  const auto full = FramesOfSequence(true);
  ASSERT_EQ(incremental.size(), full.size());
  for (size_t i = 0; i < full.size(); ++i) {
    ASSERT_EQ(incremental[i], full[i]) << "frame " << i;
  }
}

TEST_F(FramesTest, UnchangedTextPageBuildsOnlyAtBlinkPhaseChanges) {
  TestPage page = TestPage::Text(80, 25, 16);
  for (uint32_t counter = 0; counter < 32; ++counter) {
    frameCounter.store(counter);
    BuildFrameFrom(&page.image);
    Present();
  }
  // The first frame, then one at each change of bit 3: counters 8, 16 and 24.
  EXPECT_EQ(framesBuilt.load(), 4u);
}

}  // namespace
