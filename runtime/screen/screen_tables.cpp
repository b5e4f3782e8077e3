// Screen data: the default palettes (built from their 6-bit DAC levels) and the mode table.
#include <array>
#include <cstdint>

#include "screen/screen_internal.h"

namespace runtime {

namespace {

// A 6-bit DAC level (0..63) as an 8-bit channel: floor(v * 255 / 63 + 0.5).
constexpr uint32_t DacLevel(uint32_t v) {
  return (v * 255 * 2 + 63) / 126;
}

constexpr uint32_t Opaque(uint32_t r6, uint32_t g6, uint32_t b6) {
  return 0xFF000000u | DacLevel(r6) << 16 | DacLevel(g6) << 8 | DacLevel(b6);
}

struct Dac {
  uint8_t r, g, b;  // 6-bit levels
};

// The sixteen colours of entries 0-15.
constexpr std::array<Dac, 16> kSixteenColours = {{
    {0, 0, 0},     //  0 black
    {0, 0, 42},    //  1 blue          0000AA
    {0, 42, 0},    //  2 green         00AA00
    {0, 42, 42},   //  3 cyan          00AAAA
    {42, 0, 0},    //  4 red           AA0000
    {42, 0, 42},   //  5 magenta       AA00AA
    {42, 21, 0},   //  6 brown         AA5500
    {42, 42, 42},  //  7 light grey    AAAAAA
    {21, 21, 21},  //  8 dark grey     555555
    {21, 21, 63},  //  9 light blue    5555FF
    {21, 63, 21},  // 10 light green   55FF55
    {21, 63, 63},  // 11 light cyan    55FFFF
    {63, 21, 21},  // 12 light red     FF5555
    {63, 21, 63},  // 13 light magenta FF55FF
    {63, 63, 21},  // 14 yellow        FFFF55
    {63, 63, 63},  // 15 white         FFFFFF
}};

// Entries 16-31: the grey ramp.
constexpr std::array<uint8_t, 16> kGreyRamp = {0,  5,  8,  11, 14, 17, 20, 24,
                                               28, 32, 36, 40, 45, 50, 56, 63};

// Entries 32-247: nine blocks of 24 hues, each from five levels (A, B, C, D, E).
constexpr std::array<std::array<uint8_t, 5>, 9> kHueBlockLevels = {{
    {0, 16, 31, 47, 63},   // block 0: full intensity, saturated       entries  32-55
    {31, 39, 47, 55, 63},  // block 1: full intensity, medium          entries  56-79
    {45, 49, 54, 58, 63},  // block 2: full intensity, pale            entries  80-103
    {0, 7, 14, 21, 28},    // block 3: medium intensity, saturated     entries 104-127
    {14, 17, 21, 24, 28},  // block 4: medium intensity, medium        entries 128-151
    {20, 22, 24, 26, 28},  // block 5: medium intensity, pale          entries 152-175
    {0, 4, 8, 12, 16},     // block 6: low intensity, saturated        entries 176-199
    {8, 10, 12, 14, 16},   // block 7: low intensity, medium           entries 200-223
    {11, 12, 13, 15, 16},  // block 8: low intensity, pale             entries 224-247
}};

// The 24 hues of a block as level numbers (0 = A .. 4 = E) for red, green, blue.
constexpr std::array<std::array<uint8_t, 3>, 24> kHueWheel = {{
    {0, 0, 4},  //  0 (A,A,E) blue
    {1, 0, 4},  //  1 (B,A,E)
    {2, 0, 4},  //  2 (C,A,E)
    {3, 0, 4},  //  3 (D,A,E)
    {4, 0, 4},  //  4 (E,A,E) magenta
    {4, 0, 3},  //  5 (E,A,D)
    {4, 0, 2},  //  6 (E,A,C)
    {4, 0, 1},  //  7 (E,A,B)
    {4, 0, 0},  //  8 (E,A,A) red
    {4, 1, 0},  //  9 (E,B,A)
    {4, 2, 0},  // 10 (E,C,A)
    {4, 3, 0},  // 11 (E,D,A)
    {4, 4, 0},  // 12 (E,E,A) yellow
    {3, 4, 0},  // 13 (D,E,A)
    {2, 4, 0},  // 14 (C,E,A)
    {1, 4, 0},  // 15 (B,E,A)
    {0, 4, 0},  // 16 (A,E,A) green
    {0, 4, 1},  // 17 (A,E,B)
    {0, 4, 2},  // 18 (A,E,C)
    {0, 4, 3},  // 19 (A,E,D)
    {0, 4, 4},  // 20 (A,E,E) cyan
    {0, 3, 4},  // 21 (A,D,E)
    {0, 2, 4},  // 22 (A,C,E)
    {0, 1, 4},  // 23 (A,B,E)
}};

constexpr std::array<uint32_t, 256> BuildVgaPalette() {
  std::array<uint32_t, 256> p{};
  for (int i = 0; i < 16; ++i) {
    p[i] = Opaque(kSixteenColours[i].r, kSixteenColours[i].g, kSixteenColours[i].b);
  }
  for (int i = 0; i < 16; ++i) p[16 + i] = Opaque(kGreyRamp[i], kGreyRamp[i], kGreyRamp[i]);
  for (int block = 0; block < 9; ++block) {
    for (int hue = 0; hue < 24; ++hue) {
      const auto& levels = kHueBlockLevels[block];
      const auto& wheel = kHueWheel[hue];
      p[32 + block * 24 + hue] = Opaque(levels[wheel[0]], levels[wheel[1]], levels[wheel[2]]);
    }
  }
  for (int i = 248; i < 256; ++i) p[i] = 0xFF000000u;
  return p;
}

// EGA entry i: red = 0xAA x bit 2 + 0x55 x bit 5, green bits 1 and 4, blue bits 0 and 3.
constexpr std::array<uint32_t, 64> BuildEgaPalette() {
  std::array<uint32_t, 64> p{};
  for (uint32_t i = 0; i < 64; ++i) {
    uint32_t r = 0xAA * (i >> 2 & 1) + 0x55 * (i >> 5 & 1);
    uint32_t g = 0xAA * (i >> 1 & 1) + 0x55 * (i >> 4 & 1);
    uint32_t b = 0xAA * (i & 1) + 0x55 * (i >> 3 & 1);
    p[i] = 0xFF000000u | r << 16 | g << 8 | b;
  }
  return p;
}

}  // namespace

constinit const std::array<uint32_t, 256> vgaPalette = BuildVgaPalette();
constinit const std::array<uint32_t, 64> egaPalette = BuildEgaPalette();
static_assert(BuildVgaPalette()[6] == 0xFFAA5500u && BuildVgaPalette()[15] == 0xFFFFFFFFu);
static_assert(BuildVgaPalette()[32] == 0xFF0000FFu && BuildVgaPalette()[247] == 0xFF2D3141u);
static_assert(BuildEgaPalette()[20] == 0xFFAA5500u && BuildEgaPalette()[63] == 0xFFFFFFFFu);

// SCREEN 10 pseudo-colours: the colour shown in blink phase 0 and in phase 1.
constinit const std::array<std::array<uint32_t, 2>, 9> monoBlinkTable = {{
    {0xFF000000u, 0xFF000000u},  // 0 black
    {0xFF000000u, 0xFF808080u},  // 1 black / grey
    {0xFF000000u, 0xFFFFFFFFu},  // 2 black / white
    {0xFF808080u, 0xFF000000u},  // 3 grey / black
    {0xFF808080u, 0xFF808080u},  // 4 grey
    {0xFF808080u, 0xFFFFFFFFu},  // 5 grey / white
    {0xFFFFFFFFu, 0xFF000000u},  // 6 white / black
    {0xFFFFFFFFu, 0xFF808080u},  // 7 white / grey
    {0xFFFFFFFFu, 0xFFFFFFFFu},  // 8 white
}};
static_assert(monoBlinkTable.size() == 9);

// EGA palette numbers of the SCREEN 9 default palette (entries 0-15).
constinit const std::array<uint8_t, 16> screen9Palette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                          56, 57, 58, 59, 60, 61, 62, 63};
// vgaPalette numbers of the SCREEN 1 default palette (entries 0-3).
constinit const std::array<uint8_t, 4> screen1Palette = {0, 3, 5, 7};
// SCREEN 10 pseudo-colours of attributes 0-3 (held in palette entries 4-7).
constinit const std::array<uint8_t, 4> screen10Attributes = {0, 4, 6, 8};

namespace {

// What SCREEN n builds (page size) and what ImageFrame sets for a mode.
constexpr std::array<ScreenModeInfo, 12> kScreenModes = {{
    // mode  width height bits font  foreground   background
    {0, 80, 25, 16, 16, 7, 0},                     // text, cells
    {1, 320, 200, 2, 8, 3, 0},                     // CGA 4 colours
    {2, 640, 200, 1, 8, 1, 0},                     // CGA 2 colours
    {7, 320, 200, 4, 8, 15, 0},                    // EGA 16 colours
    {8, 640, 200, 4, 8, 15, 0},                    // EGA 16 colours
    {9, 640, 350, 4, 14, 15, 0},                   // EGA 16 of 64
    {10, 640, 350, 2, 14, 3, 0},                   // EGA monochrome, blinking pseudo-colours
    {11, 640, 480, 1, 16, 1, 0},                   // VGA 2 colours
    {12, 640, 480, 4, 16, 15, 0},                  // VGA 16 colours
    {13, 320, 200, 8, 8, 15, 0},                   // VGA 256 colours
    {256, 0, 0, 8, 16, 15, 0},                     // free image, 256 colours
    {32, 0, 0, 32, 16, 0xFFFFFFFFu, 0xFF000000u},  // free image, 32-bit colour with alpha
}};

}  // namespace

const ScreenModeInfo* FindScreenMode(int32_t mode) {
  for (const ScreenModeInfo& info : kScreenModes) {
    if (info.mode == mode) return &info;
  }
  return nullptr;
}

}  // namespace runtime
