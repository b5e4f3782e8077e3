// Colour functions: palette entries, palette copies, colour values from components and back.
#include <cstring>

#include "ground/ground.h"
#include "screen/screen_internal.h"

namespace runtime {

namespace {

ScreenImage* ImageOf(int32_t ref, bool passed) {
  const int32_t index = ResolveImageRef(ref, passed);
  // ResolveImageRef may raise an error itself, and that is checked before the index is used.
  if (ErrorPending()) return nullptr;
  // Indexes 0 and 1 are refused with the same error as an invalid index.
  if (!ValidImageIndex(index) || index < 2) {
    RaiseError(kInvalidHandle);
    return nullptr;
  }
  return &imageTable[index];
}

int32_t Clamp255(int32_t v) {
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

// Highest palette index a colour value may name: colourMask, but never past the 256 entries.
uint32_t PaletteLimit(const ScreenImage* image) {
  // A mask of 15 allows indexes 0 to 15; a mask of 0xFFFFFF is capped at 255.
  return image->colourMask < 255 ? image->colourMask : 255;
}

}  // namespace

int32_t NearestPaletteIndex(int32_t red, int32_t green, int32_t blue, const ScreenImage* image) {
  if (!image || !image->palette) return 0;
  // Text images search only the first 16 entries, whatever their mask.
  const int32_t entries = image->isText ? 16 : static_cast<int32_t>(PaletteLimit(image)) + 1;
  // 1000 exceeds the largest possible sum of the three differences, 765, so entry 0 always becomes
  // the first best. On a tie the lower index stays, since only a strictly smaller distance
  // replaces it.
  int32_t best = 1000, bestIndex = 0;
  for (int32_t i = 0; i < entries; ++i) {
    const uint32_t e = image->palette[i];
    const int32_t r = (e >> 16) & 255, g = (e >> 8) & 255, b = e & 255;
    const int32_t distance = (red > r ? red - r : r - red) + (green > g ? green - g : g - green) +
                             (blue > b ? blue - b : b - blue);
    if (distance == 0) return i;
    if (distance < best) {
      best = distance;
      bestIndex = i;
    }
  }
  return bestIndex;
}

uint32_t GetPaletteColour(int32_t index, int32_t ref, uint32_t passed) {
  if (ErrorPending()) return 0;
  const ScreenImage* image = ImageOf(ref, passed & kImageRefGiven);
  if (!image) return 0;
  if (!image->palette || index < 0 || index > 255) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  // The stored entry is returned with alpha forced to 255, whatever SetPaletteColour stored.
  return image->palette[index] | 0xFF000000u;
}

void SetPaletteColour(int32_t index, uint32_t colour, int32_t ref, uint32_t passed) {
  if (ErrorPending()) return;
  ScreenImage* image = ImageOf(ref, passed & kImageRefGiven);
  if (!image) return;
  // All 256 entries can be set, past the colourMask limit that colour values obey.
  if (!image->palette || index < 0 || index > 255) return RaiseError(kIllegalFunctionCall);
  image->palette[index] = colour;
}

void CopyPalette(int32_t source, int32_t destination, uint32_t passed) {
  if (ErrorPending()) return;
  // Bit 1 of passed says the source was given and bit 2 the destination; without bit 1 the source
  // is the read page.
  const ScreenImage* from = (passed & 1) ? ImageOf(source, true) : readPage.image;
  if (ErrorPending()) return;
  ScreenImage* to = ImageOf(destination, passed & 2);
  if (!to) return;
  // A page created on first reference may have moved the table: the default source is re-read.
  if (!(passed & 1)) from = readPage.image;
  if (!from || !from->palette || !to->palette) return RaiseError(kIllegalFunctionCall);
  // Images that share one palette table are left alone, as the copy would change nothing.
  if (from->palette != to->palette) std::memcpy(to->palette, from->palette, 256 * sizeof(uint32_t));
}

uint32_t ColourRGB(int32_t red, int32_t green, int32_t blue, int32_t ref, uint32_t passed) {
  if (ErrorPending()) return 0;
  const ScreenImage* image = ImageOf(ref, passed & kImageRefGiven);
  if (!image) return 0;
  red = Clamp255(red);
  green = Clamp255(green);
  blue = Clamp255(blue);
  // On a 32-bit image, (300, -5, 128) clamps to (255, 0, 128) and gives 0xFFFF0080; a palette
  // image gets the nearest index instead.
  if (image->bytesPerPixel == 4)
    return 0xFF000000u | (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue);
  return static_cast<uint32_t>(NearestPaletteIndex(red, green, blue, image));
}

uint32_t ColourRGBA(int32_t red, int32_t green, int32_t blue, int32_t alpha, int32_t ref,
                    uint32_t passed) {
  if (ErrorPending()) return 0;
  const ScreenImage* image = ImageOf(ref, passed & kImageRefGiven);
  if (!image) return 0;
  red = Clamp255(red);
  green = Clamp255(green);
  blue = Clamp255(blue);
  alpha = Clamp255(alpha);
  if (image->bytesPerPixel == 4)
    return (uint32_t(alpha) << 24) | (uint32_t(red) << 16) | (uint32_t(green) << 8) |
           uint32_t(blue);
  // A fully transparent request on a palette image gives its clear colour when one is set (-1
  // means none).
  if (alpha == 0 && image->clearColour != -1) return static_cast<uint32_t>(image->clearColour);
  return static_cast<uint32_t>(NearestPaletteIndex(red, green, blue, image));
}

// One component of a colour: shift 24 alpha, 16 red, 8 green, 0 blue.
static int32_t Component(uint32_t colour, int32_t ref, uint32_t passed, int shift) {
  if (ErrorPending()) return 0;
  const ScreenImage* image = ImageOf(ref, passed & kImageRefGiven);
  if (!image) return 0;
  // On 32-bit images the colour is taken as a packed value and is not checked.
  if (image->bytesPerPixel == 4) return static_cast<int32_t>((colour >> shift) & 255);
  // On a palette image the colour must be an index no higher than PaletteLimit.
  if (colour > PaletteLimit(image) || !image->palette) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  // The alpha of a palette colour is 0 for the clear colour and 255 for every other index.
  if (shift == 24) return static_cast<int32_t>(colour) == image->clearColour ? 0 : 255;
  return static_cast<int32_t>((image->palette[colour] >> shift) & 255);
}

int32_t ColourAlpha(uint32_t colour, int32_t ref, uint32_t passed) {
  return Component(colour, ref, passed, 24);
}
int32_t ColourRed(uint32_t colour, int32_t ref, uint32_t passed) {
  return Component(colour, ref, passed, 16);
}
int32_t ColourGreen(uint32_t colour, int32_t ref, uint32_t passed) {
  return Component(colour, ref, passed, 8);
}
int32_t ColourBlue(uint32_t colour, int32_t ref, uint32_t passed) {
  return Component(colour, ref, passed, 0);
}

}  // namespace runtime
