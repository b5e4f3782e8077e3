// Seeded random statements and arguments thrown at the graphics, glyph and image operations:
// nothing may crash or write outside its memory (run under the address/UB sanitizer build).
#include <chrono>
#include <cmath>
#include <limits>
#include <random>

#include "graphics_fixture.h"

using namespace runtime;

namespace {

// Produces random statement arguments from a seeded Mersenne Twister, so a given seed replays the
// same sequence of calls. handles_ keeps image results for later Ref picks.
class Fuzzer {
 public:
  explicit Fuzzer(uint32_t seed) : rng_(seed) {}

  // Both bounds are inclusive. Each call builds a fresh distribution over the shared engine.
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  // Int(1, 100) <= percent, so Chance(80) is true for 80 of the 100 equally likely draws.
  bool Chance(int percent) { return Int(1, 100) <= percent; }

  // Mostly on-page coordinates, sometimes edges, far values and non-numbers.
  float Coord() {
    // Ten equally likely cases. One in ten each gives infinity, NaN, a multiple of 1e9 from -3e9
    // to 3e9 (0 included), or a half-integer in -699.5..1400.5. The other six in ten give a plain
    // integer in -50..700.
    switch (Int(0, 9)) {
      case 0:
        return std::numeric_limits<float>::infinity();
      case 1:
        return std::numeric_limits<float>::quiet_NaN();
      case 2:
        return static_cast<float>(Int(-3, 3)) * 1e9f;
      case 3:
        return static_cast<float>(Int(-700, 1400)) + 0.5f;
      default:
        return static_cast<float>(Int(-50, 700));
    }
  }
  // Two of six cases fall outside 0..6.28: either a negative down to -7.00, or 6.00..7.00. The
  // rest are 0..6.28 in steps of 0.01.
  double Angle() {
    switch (Int(0, 5)) {
      case 0:
        return -Int(0, 700) / 100.0;
      case 1:
        return Int(600, 700) / 100.0;
      default:
        return Int(0, 628) / 100.0;
    }
  }
  // Four times in five this is a small index 0..300, which still passes 255. Otherwise it is any
  // 32-bit value.
  uint32_t Colour() {
    return Chance(80) ? static_cast<uint32_t>(Int(0, 300)) : static_cast<uint32_t>(rng_());
  }
  // Case 0 gives page numbers 0..3, case 1 gives zero or negatives down to -12, and case 2 gives a
  // raw 32-bit value. Cases 3..5 pick a recorded handle, or 0 while none is recorded.
  int32_t Ref() {
    switch (Int(0, 5)) {
      case 0:
        return Int(0, 3);  // page numbers
      case 1:
        return -Int(0, 12);
      case 2:
        return static_cast<int32_t>(rng_());
      default:
        return handles_.empty() ? 0 : handles_[Int(0, static_cast<int>(handles_.size()) - 1)];
    }
  }
  // Five flag bits, 0..31. Callers AND this with 1, 3, 7 or 15 to stay within smaller flag sets.
  uint32_t Mask() { return static_cast<uint32_t>(Int(0, 31)); }

  // Up to 24 characters. Each character has a 5% chance of being any byte 0..255, NUL and high
  // bytes included.
  std::string DrawCommands() {
    static const char kAlphabet[] = "UDLRFGHEMBNCSTAPXudlr0123456789+-.,=; \t";
    std::string s;
    const int n = Int(0, 24);
    for (int i = 0; i < n; ++i) {
      if (Chance(5))
        s += static_cast<char>(Int(0, 255));
      else
        s += kAlphabet[Int(0, sizeof kAlphabet - 2)];
    }
    return s;
  }

  // Runs one of 28 statements chosen at random. A pending error blocks later drawing, so it is
  // cleared at the end of every step.
  void Step() {
    switch (Int(0, 27)) {
      case 0: {
        static const int kModes[] = {0, 1, 2, 7, 8, 9, 10, 11, 12, 13};
        ScreenStatement(kModes[Int(0, 9)], 0, 0, 0, 0, 1);
        // After a mode change Ref's handle case has nothing to pick until new images are created.
        handles_.clear();
        break;
      }
      case 1:
        PsetStatement(Coord(), Coord(), Colour(), Mask());
        break;
      case 2:
        PresetStatement(Coord(), Coord(), Colour(), Mask());
        break;
      case 3:
        LineStatement(Coord(), Coord(), Coord(), Coord(), Colour(), Int(-1, 3), Int(-70000, 70000),
                      Mask());
        break;
      case 4:
        // Nine times in ten the radius is an integer 0..400; otherwise it is any Coord value,
        // infinities and NaN included.
        CircleStatement(Coord(), Coord(), Chance(90) ? Int(0, 400) : Coord(), Colour(), Angle(),
                        Angle(), Int(-300, 300) / 100.0, Mask());
        break;
      case 5:
        PaintStatement(Coord(), Coord(), Colour(), Colour(), Mask() & 7);
        break;
      case 6:
        ViewStatement(Int(-5, 700), Int(-5, 500), Int(-5, 700), Int(-5, 500), Colour(), Colour(),
                      Mask() & 15);
        break;
      case 7:
        WindowStatement(Coord(), Coord(), Coord(), Coord(), Mask() & 3);
        break;
      case 8: {
        TestString s(DrawCommands());
        DrawStatement(&s);
        break;
      }
      case 9:
        PointFunction(Coord(), Coord());
        break;
      case 10:
        PointFunction(static_cast<double>(Int(-1, 5)));
        break;
      case 11: {
        static const int kModes[] = {0, 1, 2, 7, 9, 10, 11, 12, 13, 256, 32, 4};
        const int32_t h = CreateImage(Int(-1, 300), Int(-1, 200), kModes[Int(0, 11)], Mask() & 1);
        // Only results below -1 are recorded as handles, so other return values are never reused
        // by Ref.
        if (h < -1) handles_.push_back(h);
        break;
      }
      case 12: {
        const int32_t h = CopyImage(Ref(), Mask() & 1);
        if (h < -1) handles_.push_back(h);
        break;
      }
      case 13:
        FreeImage(Ref(), Mask() & 1);
        break;
      case 14:
        SetDestination(Ref());
        break;
      case 15:
        SetSource(Ref());
        break;
      case 16:
        SetClearColour(Colour(), Ref(), Mask() & 3);
        break;
      case 17:
        SetAlpha(Int(-2, 260), Colour(), Colour(), Ref(), Mask() & 7);
        break;
      case 18:
        SetPrintMode(Int(0, 4), Ref(), Mask() & 1);
        break;
      case 19:
        ColourRGBA(Int(-9, 300), Int(-9, 300), Int(-9, 300), Int(-9, 300), Ref(), Mask() & 1);
        ColourRed(Colour(), Ref(), Mask() & 1);
        break;
      case 20:
        SetPaletteColour(Int(-2, 257), Colour(), Ref(), Mask() & 1);
        CopyPalette(Ref(), Ref(), Mask() & 3);
        break;
      case 21:
        // The cursor is forced to -2..90 columns and -2..70 rows only on a graphics page.
        // DrawGlyph then runs with codes 0..600 in either case.
        if (writePage.image && !writePage.image->isText) {
          writePage.image->cursorCol = static_cast<int16_t>(Int(-2, 90));
          writePage.image->cursorRow = static_cast<int16_t>(Int(-2, 70));
          writePage.image->glyphFill = static_cast<uint8_t>(Int(1, 3));
        }
        DrawGlyph(Int(0, 600));
        break;
      case 22: {
        TestString s(DrawCommands());
        DrawStringAt(Coord(), Coord(), &s, Ref(), Mask() & 3);
        PrintWidth(&s, Ref(), Mask() & 1);
        break;
      }
      case 23:
        ReadCharAt(Int(-1, 70), Int(-1, 90), Int(0, 1));
        break;
      case 24:
        SetFont(Int(6, 18), Ref(), Mask() & 1);
        break;
      case 25:
        FontWidth(Int(0, 20), Mask() & 1);
        FontHeight(Int(0, 20), Mask() & 1);
        break;
      case 26:
        FreeAllImages();
        // The freed handles are forgotten too; only raw Ref values can still name them.
        handles_.clear();
        break;
      case 27:
        BlendOn(Ref(), Mask() & 1);
        BlendOff(Ref(), Mask() & 1);
        break;
    }
    errorState.pendingError.store(0);
  }

 private:
  std::mt19937 rng_;
  std::vector<int32_t> handles_;
};

// Runs four seeds of up to 20000 steps each. After every seed a short line checks that SCREEN and
// drawing still work.
TEST_F(GraphicsTest, RandomStatementsNeverCrash) {
  // Random bytes in the data block give X and "=" references something to point at; the block
  // is restored afterwards for the string store.
  const std::vector<uint8_t> saved(conventionalMemory + dataBlockAddress,
                                   conventionalMemory + dataBlockAddress + dataBlockSize);
  // A fixed seed makes the block contents the same on every run.
  std::mt19937 fill(7);
  for (uint32_t i = 0; i < dataBlockSize; ++i)
    conventionalMemory[dataBlockAddress + i] = static_cast<uint8_t>(fill());
  // One 30-second budget covers all four seeds. Once it passes, the remaining seeds do only SetUp
  // and the final check.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    // Restarts fonts and screen and clears the error, so one seed's state does not carry into the
    // next.
    SetUp();
    Fuzzer fuzzer(seed);
    for (int i = 0; i < 20000 && std::chrono::steady_clock::now() < deadline; ++i) fuzzer.Step();
    // The screen is still usable afterwards.
    ScreenStatement(12, 0, 0, 0, 0, 1);
    // Fuzzing may have left the destination on an image or an unknown reference. This points
    // writing back at page 0 before the check.
    SetDestination(0);
    // Flags 9 pass both points. The line runs (0,0)-(10,0) in colour 1, so pixel (10,0) must read
    // 1.
    LineStatement(0, 0, 10, 0, 1, 0, 0, 9);
    EXPECT_EQ(Error(), 0u) << "seed " << seed;
    EXPECT_EQ(Pixel(10, 0), 1u) << "seed " << seed;
  }
  std::memcpy(conventionalMemory + dataBlockAddress, saved.data(), dataBlockSize);
}

}  // namespace
