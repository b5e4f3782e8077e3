// The built-in glyph tables (one byte per pixel) and font metric tables.
#include <array>
#include <cstddef>
#include <cstdint>

#include "screen/fonts.h"

// romGlyphRows8x8 and romGlyphRows8x16: packed VGA glyph rows extracted at build time from the
// seabios VGA BIOS by tools/fontgen.
#include "glyph_data.inc"

namespace runtime {

namespace {

static_assert(sizeof romGlyphRows8x8 == 256 * 8, "8x8 set: 256 glyphs of 8 rows");
static_assert(sizeof romGlyphRows8x16 == 256 * 16, "8x16 set: 256 glyphs of 16 rows");

// Unpacks bit rows (bit 7 leftmost) into one byte per pixel: 0 or 255.
template <size_t Rows>
constexpr std::array<uint8_t, Rows * 8> Unpack(const uint8_t (&rows)[Rows]) {
  std::array<uint8_t, Rows * 8> out{};
  for (size_t r = 0; r < Rows; ++r)
    for (size_t c = 0; c < 8; ++c) out[r * 8 + c] = (rows[r] & (0x80u >> c)) ? 255 : 0;
  return out;
}

}  // namespace

constinit const std::array<uint8_t, 256 * kGlyph8x8Bytes> glyphs8x8 = Unpack(romGlyphRows8x8);
constinit const std::array<uint8_t, 256 * kGlyph8x16Bytes> glyphs8x16 = Unpack(romGlyphRows8x16);

// Metric tables by handle. Row per built-in handle: width, height, flags.
struct BuiltinFontRow {
  int32_t handle, width, height, flags;
};
constexpr BuiltinFontRow kBuiltinFonts[] = {
    {8, 8, 8, FontOptionMonospace},     // 8x8 set
    {9, 16, 8, FontOptionMonospace},    // 8x8 set, pixels doubled (40-column text)
    {14, 8, 14, FontOptionMonospace},   // rows 1-14 of the 8x16 set
    {15, 16, 14, FontOptionMonospace},  // the same, pixels doubled
    {16, 8, 16, FontOptionMonospace},   // 8x16 set
    {17, 16, 16, FontOptionMonospace},  // 8x16 set, pixels doubled
};
static_assert(sizeof kBuiltinFonts / sizeof kBuiltinFonts[0] == 6, "six built-in fonts");

int32_t fontWidth[kFontTableSize] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 16, 0, 0, 0, 0, 8, 16, 8, 16};
int32_t fontHeight[kFontTableSize] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 0, 0, 0, 0, 14, 14, 16, 16};
int32_t fontFlags[kFontTableSize] = {0, 0, 0, 0, 0, 0, 0, 0, 16, 16, 0, 0, 0, 0, 16, 16, 16, 16};

void FontStartup() {
  for (int32_t h = 0; h < kFontTableSize; ++h) fontWidth[h] = fontHeight[h] = fontFlags[h] = 0;
  for (const BuiltinFontRow& row : kBuiltinFonts) {
    fontWidth[row.handle] = row.width;
    fontHeight[row.handle] = row.height;
    fontFlags[row.handle] = row.flags;
  }
}

bool IsBuiltinFont(int32_t handle) {
  return handle == 8 || handle == 9 || handle == 14 || handle == 15 || handle == 16 || handle == 17;
}

const uint8_t* GlyphPixels(int32_t handle, uint8_t code) {
  switch (handle) {
    case 8:
    case 9:
      return glyphs8x8.data() + code * kGlyph8x8Bytes;
    case 14:
    case 15:
      return glyphs8x16.data() + code * kGlyph8x16Bytes + 8;
    case 16:
    case 17:
      return glyphs8x16.data() + code * kGlyph8x16Bytes;
    default:
      return nullptr;
  }
}

int32_t GlyphPixelWidth(int32_t handle) {
  return (handle == 9 || handle == 15 || handle == 17) ? 2 : 1;
}

}  // namespace runtime
