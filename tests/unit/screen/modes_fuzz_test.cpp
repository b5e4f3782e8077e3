// A seeded random walk through the screen and text statements with good and bad arguments:
// nothing may crash or leave the write page's text state outside its grid.
#include <chrono>
#include <random>

#include "modes_fixture.h"

using namespace runtime;

namespace {

using FuzzTest = ScreenTest;

// The generator is seeded once, so a given seed always replays the same statement sequence;
// images_ keeps the handles made in case 16 so that later steps can select or free them.
class Walk {
 public:
  explicit Walk(uint32_t seed) : random_(seed) {}

  int32_t Pick(std::initializer_list<int32_t> values) {
    return *(values.begin() + Below(static_cast<uint32_t>(values.size())));
  }
  // A plain modulo of the next draw gives 0 to n-1. n must be at least 1, which is why the cases
  // that index images_ check it for emptiness first.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }
  // Mostly small values around the interesting range, sometimes extremes.
  int32_t Value(int32_t low, int32_t high) {
    // One draw in eight returns an edge constant, one in eight a full 32-bit draw (negative about
    // half the time after the cast), and six in eight a uniform value in [low, high]. For example,
    // Value(-1, 9) adds Below(11) to -1, giving -1..9.
    switch (Below(8)) {
      case 0:
        return Pick({INT32_MIN, -1, 0, 1, 255, 256, 65535, INT32_MAX});
      case 1:
        return static_cast<int32_t>(random_());
      default:
        return low + static_cast<int32_t>(Below(static_cast<uint32_t>(high - low + 1)));
    }
  }
  // Produces a random mask of the low `bits` bits, used as the statements' argument-given flags;
  // Passed(5) yields 0..31.
  uint32_t Passed(uint32_t bits) { return Below(1u << bits); }

  void Step() {
    // There are twenty equally likely cases: printing random bytes takes three (4 to 6), LOCATE
    // takes two, and only the value 19 reaches the default number print.
    switch (Below(20)) {
      case 0:
        // The mode list mixes valid modes with refused ones (3, 14) and negative values, which
        // name image handles, so both the image-as-screen path and its errors are reached.
        ScreenStatement(Pick({0, 1, 2, 7, 8, 9, 10, 11, 12, 13, 3, 14, -2, -12, -100000}), 0,
                        Value(-1, 9), Value(-1, 9), 0, Passed(5));
        break;
      case 1: {
        // Free images stay small: a failing allocation would end the sanitizer run.
        const bool freeImage = writePage.image->mode == 32 || writePage.image->mode == 256 ||
                               (writePage.image->flags & ScreenPage) == 0;
        const int32_t cols = freeImage ? Value(-2, 120) : Value(-2, 300);
        const int32_t rows = freeImage ? Value(-2, 60) : Value(-2, 300);
        // Value can still return an extreme from its first two branches, so oversized sizes for a
        // free image are dropped here rather than passed on.
        if (freeImage && (cols > 300 || rows > 300)) break;
        // The first argument comes from {0, 0, 0, 2, 1}, so 0 is drawn three times as often as
        // each of the others.
        WidthStatement(Pick({0, 0, 0, 2, 1}), cols, rows, Passed(2));
        break;
      }
      case 2:
        PcopyStatement(Value(-20, 9), Value(-20, 9));
        break;
      case 3:
        PaletteStatement(Value(-2, 300), Value(-2, 0x3F3F3F + 2), Passed(1) * 3);
        break;
      case 4:
      case 5:
      case 6: {
        std::string text;
        // One string in four is up to 299 bytes long and the rest under 12; one byte in four is a
        // control code below 32.
        const uint32_t length = Below(4) == 0 ? Below(300) : Below(12);
        for (uint32_t i = 0; i < length; ++i) {
          uint8_t c = static_cast<uint8_t>(Below(4) == 0 ? Below(32) : 32 + Below(224));
          if (c == 7) c = 'b';  // the bell would only slow the walk down
          text += static_cast<char>(c);
        }
        // Half the prints apply the fitting rule first, and the trailing newline flag is also
        // random, so both print paths get mixed.
        if (Below(2) == 0) PrintFitLength(static_cast<int32_t>(text.size()));
        PrintBytes(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()),
                   Below(2) == 0);
        break;
      }
      case 7:
        PrintComma();
        break;
      case 8:
        ClsStatement(Value(-1, 3), static_cast<uint32_t>(Value(0, 20)), Passed(2));
        break;
      case 9:
      case 10:
        LocateStatement(Value(-1, 62), Value(-1, 130), Value(-1, 2), Value(-1, 33), Value(-1, 33),
                        Passed(5));
        break;
      case 11:
        ColorStatement(static_cast<uint32_t>(Value(-1, 40)), static_cast<uint32_t>(Value(-1, 70)),
                       0, Passed(3));
        break;
      case 12:
        ViewPrintStatement(Value(-1, 62), Value(-1, 62), Passed(1) * 3);
        break;
      case 13:
        ControlCharsStatement(Value(0, 3));
        break;
      case 14:
        KeyLineStatement(Below(2) == 0);
        break;
      case 15:
        NewLine();
        break;
      case 16: {
        const int32_t width = Value(-1, 200);
        const int32_t height = Value(-1, 120);
        // The product is taken in 64 bits because extremes such as INT32_MAX times 120 overflow 32
        // bits; anything over 4M pixels is skipped.
        if (static_cast<int64_t>(width) * height > (1 << 22)) break;  // kept small, as above
        const int32_t index =
            ImageNew(width, height, Pick({0, 1, 2, 7, 9, 10, 11, 12, 13, 256, 32, 5}));
        // ImageNew returns 0 when it refuses, so only real handles are kept.
        if (index != 0) images_.push_back(index);
        break;
      }
      case 17:
        if (!images_.empty() && Below(2) == 0) {
          const int32_t index = images_[Below(static_cast<uint32_t>(images_.size()))];
          // The slot is checked again because other statements in the walk may have freed it or
          // changed its flags since it was stored.
          if (ValidImageIndex(index) && (imageTable[index].flags & ScreenPage) == 0) {
            SetWritePage(index);
          }
        } else if (pageTableSize > 0 && pageTable[0] != 0) {
          SetWritePage(pageTable[0]);
        }
        break;
      case 18:
        if (!images_.empty()) {
          const uint32_t at = Below(static_cast<uint32_t>(images_.size()));
          const int32_t index = images_[at];
          // The handle leaves the list whether or not it gets freed, so the walk never picks it
          // again.
          images_.erase(images_.begin() + at);
          if (ValidImageIndex(index) && (imageTable[index].flags & ScreenPage) == 0) {
            // The write and read roles move back to the display page before the memory goes, so
            // neither is left on the freed slot.
            if (writePage.index == index) SetWritePage(displayPage.index.load());
            if (readPage.index == index) SetReadPage(displayPage.index.load());
            FreeImageMemory(index);
          }
        }
        break;
      default:
        // Dividing by 7 gives fractions with long decimal expansions for the number formatter.
        PrintSingle(static_cast<float>(Value(-100000, 100000)) / 7.0f);
        break;
    }
  }

 private:
  std::mt19937 random_;
  std::vector<int32_t> images_;
};

// The 1-based cursor and the print window must lie within the text grid of the page. Because
// ASSERT is used inside a void helper, the caller has to wrap it in ASSERT_NO_FATAL_FAILURE to
// stop.
void ExpectTextStateInGrid(const ScreenImage* page) {
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->valid, 1);
  const int32_t cols = TextColumns(page);
  const int32_t rows = TextRows(page);
  // An image smaller than one text cell, such as 1 by 1, has no grid to check against.
  if (cols < 1 || rows < 1) return;  // an image smaller than one text cell
  ASSERT_GE(page->cursorCol, 1);
  ASSERT_LE(page->cursorCol, cols);
  ASSERT_GE(page->cursorRow, 1);
  ASSERT_LE(page->cursorRow, rows);
  ASSERT_GE(page->printTop, 1);
  ASSERT_LE(page->printTop, page->printBottom);
  ASSERT_LE(page->printBottom, rows);
}

TEST_F(FuzzTest, RandomStatementsNeverBreakTheScreen) {
  // The seed is fixed and printed with the step count, so any failure can be replayed up to the
  // same step.
  const uint32_t seed = 20261212;
  Walk walk(seed);
  // The walk runs for three seconds in batches of 50 steps, so the total step count depends on the
  // speed of the machine.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int steps = 0;
  while (std::chrono::steady_clock::now() < end) {
    for (int i = 0; i < 50; ++i, ++steps) {
      walk.Step();
      // Bad arguments are meant to raise errors; clearing the error after each step stops one from
      // leaking into the next.
      ClearError();
      ASSERT_NO_FATAL_FAILURE(ExpectTextStateInGrid(writePage.image))
          << "seed " << seed << " step " << steps;
      // The display pointer must still equal its table entry after image-table growth has moved
      // the table.
      ASSERT_EQ(displayPage.image.load(), &imageTable[displayPage.index.load()]);
      ASSERT_TRUE(ValidImageIndex(displayPage.index.load()));
    }
  }
  // This guards against a walk so slow that it tested almost nothing.
  EXPECT_GT(steps, 100);
}

}  // namespace
