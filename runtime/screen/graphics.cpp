// Pixel stores (masking, alpha blending), fills, coordinate mapping, VIEW and WINDOW.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ground/ground.h"
#include "ground/single_rounding.h"
#include "screen/screen_internal.h"

namespace runtime {

// Indexed as (alpha << 16) | (source << 8) | destination. BuildBlendTables fills both tables, and
// BlendPixel builds them on first use.
uint8_t* blendChannels = nullptr;  // 256 x 256 x 256 blended channel values; null until built
uint8_t* blendAlphas = nullptr;    // 256 x 256 combined alphas; null until built

// ---- Pure helpers -------------------------------------------------------------------------

int32_t NearestInt32(double v) {
  // NaN and infinities have no pixel, so they map to kNoPixel like out-of-range values.
  if (!std::isfinite(v)) return kNoPixel;
  const double r = std::nearbyint(v);  // the default rounding mode: nearest, ties to even
  // The range test runs before the cast because converting a double outside the int32_t range is
  // undefined behaviour.
  if (r < -2147483648.0 || r > 2147483647.0) return kNoPixel;
  return static_cast<int32_t>(r);
}

int32_t RoundHalfAway(double v) {
  if (!std::isfinite(v)) return kNoPixel;
  // Adding or subtracting 0.5 and then truncating rounds halves away from zero: 2.5 gives 3, -2.5
  // gives -3 and 2.4 gives 2. NearestInt32 would turn 2.5 into 2.
  const double r = std::trunc(v < 0 ? v - 0.5 : v + 0.5);
  if (r < -2147483648.0 || r > 2147483647.0) return kNoPixel;
  return static_cast<int32_t>(r);
}

// The aspect CIRCLE uses when none is given. Modes not listed get 1.0, which leaves the radius
// unchanged.
double ModeAspect(int32_t mode) {
  switch (mode) {
    case 1:
    case 7:
    case 13:
      return 0.8333333333333334;
    case 2:
    case 8:
      return 0.4166666666666667;
    case 9:
    case 10:
      return 0.7291666666666666;
    default:
      return 1.0;
  }
}

// ---- Blend tables -------------------------------------------------------------------------

void BuildBlendTables() {
  // Building is skipped only when both tables exist. A failed build leaves both null, so the next
  // call tries again.
  if (blendChannels && blendAlphas) return;
  uint8_t* channels = static_cast<uint8_t*>(std::malloc(256u * 256u * 256u));
  uint8_t* alphas = static_cast<uint8_t*>(std::malloc(256u * 256u));
  // On a partial failure both blocks are freed (freeing null does nothing), so the globals are
  // never left half set.
  if (!channels || !alphas) {
    std::free(channels);
    std::free(alphas);
    RaiseError(kOutOfMemory);  // out of memory: blended stores cannot be made
    return;
  }
  // The weight f is a/255 in float. For example, a = 128, s = 200 and d = 0 give about 100.39,
  // which is stored as 100.
  for (int a = 0; a < 256; ++a) {
    const float f = static_cast<float>(a) / 255.0f;
    const float g = 1.0f - f;
    for (int s = 0; s < 256; ++s) {
      // Start of the 256-entry row for this alpha and source value. The destination value indexes
      // within it.
      uint8_t* row = channels + ((a << 16) | (s << 8));
      const float fs = f * static_cast<float>(s);
      for (int d = 0; d < 256; ++d) {
        const float v = fs + g * static_cast<float>(d);
        // v mixes two values in 0..255 with weights that sum to one, so after rounding it fits a
        // byte.
        row[d] = static_cast<uint8_t>(std::nearbyint(v));
      }
    }
  }
  for (int i = 0; i < 256; ++i)
    for (int j = 0; j < 256; ++j) {
      // The combined coverage is symmetric in i and j. For i = j = 128 it gives about 191.75,
      // which is stored as 192.
      const float v = (1.0f - (1.0f - i / 255.0f) * (1.0f - j / 255.0f)) * 255.0f;
      alphas[(i << 8) | j] = static_cast<uint8_t>(std::nearbyint(v));
    }
  // The pointers are published only after both tables are fully written, so a non-null pointer
  // always means a complete table.
  blendChannels = channels;
  blendAlphas = alphas;
}

// Colours are packed as alpha in bits 24-31, then red, green and blue.
uint32_t BlendPixel(uint32_t source, uint32_t destination) {
  const uint32_t a = source >> 24;
  // An opaque source replaces the pixel, alpha included. A fully transparent source leaves the
  // pixel as it was.
  if (a == 255) return source;
  if (a == 0) return destination;
  // If the tables cannot be built, a runtime error is raised and the pixel is left unchanged.
  if (!blendChannels) {
    BuildBlendTables();
    if (!blendChannels) return destination;
  }
  const uint32_t da = destination >> 24;
  // At half alpha the channels are averaged in packed form. Red and blue share one word with eight
  // spare bits between them, so the 9-bit sums cannot carry into each other. The mask then drops
  // the bit that red's low bit shifts into: 0xFF + 0x01 gives 0x80.
  if (a == 127 || a == 128) {
    const uint32_t rb = (((source & 0xFF00FF) + (destination & 0xFF00FF)) >> 1) & 0xFF00FF;
    const uint32_t g = (((source & 0xFF00) + (destination & 0xFF00)) >> 1) & 0xFF00;
    // The alpha table is symmetric, so indexing it as (a, da) here and as (da, a) below gives the
    // same value.
    return (static_cast<uint32_t>(blendAlphas[(a << 8) | da]) << 24) | rb | g;
  }
  // Each channel is looked up at (source << 8) | destination within this alpha's 64 KB block.
  const uint8_t* row = blendChannels + (a << 16);
  const uint32_t r = row[(((source >> 16) & 255) << 8) | ((destination >> 16) & 255)];
  const uint32_t g = row[(((source >> 8) & 255) << 8) | ((destination >> 8) & 255)];
  const uint32_t b = row[((source & 255) << 8) | (destination & 255)];
  return (static_cast<uint32_t>(blendAlphas[(da << 8) | a]) << 24) | (r << 16) | (g << 8) | b;
}

// ---- Pixel stores on a given image --------------------------------------------------------

void PutPixel(ScreenImage* image, int32_t x, int32_t y, uint32_t colour) {
  // The offset is computed in size_t so that y * width cannot overflow 32 bits. There is no bounds
  // check.
  const size_t at = static_cast<size_t>(y) * image->width + static_cast<size_t>(x);
  if (image->bytesPerPixel == 1) {
    // An 8-bit image stores a palette index cut down by its colourMask.
    image->pixels[at] = static_cast<uint8_t>(colour & image->colourMask);
    return;
  }
  if (image->bytesPerPixel != 4) return;  // text cells are never pixel targets
  uint32_t* p = reinterpret_cast<uint32_t*>(image->pixels) + at;
  *p = image->noBlend ? colour : BlendPixel(colour, *p);
}

void PutPixelClipped(ScreenImage* image, int32_t x, int32_t y, uint32_t colour) {
  // The clip rectangle is inclusive on all four sides.
  if (x < image->viewX1 || x > image->viewX2 || y < image->viewY1 || y > image->viewY2) return;
  PutPixel(image, x, y, colour);
}

uint32_t GetPixel(const ScreenImage* image, int32_t x, int32_t y) {
  const size_t at = static_cast<size_t>(y) * image->width + static_cast<size_t>(x);
  // The read applies the same mask as the store, so it returns what PutPixel would have kept.
  if (image->bytesPerPixel == 1) return image->pixels[at] & image->colourMask;
  if (image->bytesPerPixel == 4) return reinterpret_cast<const uint32_t*>(image->pixels)[at];
  // Images with any other pixel size read as 0.
  return 0;
}

void FillRectOn(ScreenImage* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                uint32_t colour) {
  // Keeping the row width as size_t makes y * w a size_t product.
  const size_t w = static_cast<size_t>(image->width);
  // The span is inclusive, so x1 == x2 fills one pixel. The caller must supply x1 <= x2.
  const size_t count = static_cast<size_t>(x2 - x1 + 1);
  if (image->bytesPerPixel == 1) {
    const uint8_t value = static_cast<uint8_t>(colour & image->colourMask);
    for (int32_t y = y1; y <= y2; ++y) std::memset(image->pixels + y * w + x1, value, count);
    return;
  }
  if (image->bytesPerPixel != 4) return;
  uint32_t* base = reinterpret_cast<uint32_t*>(image->pixels);
  const uint32_t a = colour >> 24;
  // For an opaque or non-blending fill, the first row is written once and then copied to the rows
  // below.
  if (image->noBlend || a == 255) {
    uint32_t* first = base + y1 * w + x1;
    for (size_t i = 0; i < count; ++i) first[i] = colour;
    for (int32_t y = y1 + 1; y <= y2; ++y) std::memcpy(base + y * w + x1, first, count * 4);
    return;
  }
  // A fully transparent colour changes nothing, so no pixel is touched.
  if (a == 0) return;
  for (int32_t y = y1; y <= y2; ++y) {
    uint32_t* p = base + y * w + x1;
    // Partial alpha blends each pixel separately through BlendPixel.
    for (size_t i = 0; i < count; ++i) p[i] = BlendPixel(colour, p[i]);
  }
}

// Clamps a possibly unordered pixel box to the clip rectangle; false when nothing is left.
static bool ClampBox(const ScreenImage* image, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                     int32_t* out) {
  // Corners may come in any order. A kNoPixel corner is simply the most negative value here.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // A box lying wholly outside the view draws nothing.
  if (x2 < image->viewX1 || x1 > image->viewX2 || y2 < image->viewY1 || y1 > image->viewY2)
    return false;
  // Each result lies within the int32 view bounds, so the casts keep their values.
  out[0] = static_cast<int32_t>(std::max<int64_t>(x1, image->viewX1));
  out[1] = static_cast<int32_t>(std::max<int64_t>(y1, image->viewY1));
  out[2] = static_cast<int32_t>(std::min<int64_t>(x2, image->viewX2));
  out[3] = static_cast<int32_t>(std::min<int64_t>(y2, image->viewY2));
  return true;
}

void FillBoxOn(ScreenImage* image, double x1, double y1, double x2, double y2, uint32_t colour) {
  // Both corners are mapped on their own, and ClampBox then orders them.
  const PixelPoint a = MapPointOn(image, x1, y1);
  const PixelPoint b = MapPointOn(image, x2, y2);
  int32_t box[4];
  if (!ClampBox(image, a.x, a.y, b.x, b.y, box)) return;
  FillRectOn(image, box[0], box[1], box[2], box[3], colour);
}

// coordMapping 0 uses program coordinates as pixels. Mapping 1 adds the view origin. Mapping 2
// applies the window scale and offset first, then the origin.
PixelPoint MapPointOn(const ScreenImage* image, double x, double y) {
  int32_t px, py;
  if (image->coordMapping == 2) {
    // With scaleX 2, scaleAddX 10 and x 3.5, the sum is 17, which gives pixel 17 before the origin
    // is added.
    px = NearestInt32(x * image->scaleX + image->scaleAddX);
    py = NearestInt32(y * image->scaleY + image->scaleAddY);
  } else {
    px = NearestInt32(x);
    py = NearestInt32(y);
  }
  if (image->coordMapping != 0) {
    // The origin is added in 64 bits; a sum that leaves 32 bits is unmappable too.
    const int64_t sx = static_cast<int64_t>(px) + image->viewOriginX;
    const int64_t sy = static_cast<int64_t>(py) + image->viewOriginY;
    // kNoPixel stays kNoPixel; adding the origin to it would give an ordinary-looking value.
    px = (px == kNoPixel || sx < INT32_MIN || sx > INT32_MAX) ? kNoPixel : static_cast<int32_t>(sx);
    py = (py == kNoPixel || sy < INT32_MIN || sy > INT32_MAX) ? kNoPixel : static_cast<int32_t>(sy);
  }
  return {px, py};
}

bool IsGraphicsImage(const ScreenImage* image) {
  // The null test comes first, so the field reads that follow are made only on a real image.
  return image && image->valid && !image->isText && image->pixels &&
         (image->bytesPerPixel == 1 || image->bytesPerPixel == 4);
}

ScreenImage* GraphicsWritePage() {
  ScreenImage* image = writePage.image;
  if (!IsGraphicsImage(image)) {
    // The error leaves the image unchanged and returns null, which callers test before drawing.
    RaiseError(kIllegalFunctionCall);
    return nullptr;
  }
  return image;
}

// ---- Pixel level on the write page ------------------------------------------------------

void SetPixel(int32_t x, int32_t y, uint32_t colour) {
  // No validity or bounds checks are made here; the pixel store trusts its caller.
  PutPixel(writePage.image, x, y, colour);
}

void SetPixelClipped(int32_t x, int32_t y, uint32_t colour) {
  PutPixelClipped(writePage.image, x, y, colour);
}

void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  FillRectOn(writePage.image, x1, y1, x2, y2, colour);
}

void FillBox(double x1, double y1, double x2, double y2, uint32_t colour) {
  FillBoxOn(writePage.image, x1, y1, x2, y2, colour);
}

PixelPoint MapPoint(double x, double y) {
  return MapPointOn(writePage.image, x, y);
}

// ---- VIEW ----------------------------------------------------------------------------------

void ViewStatement(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill, uint32_t border,
                   uint32_t passed) {
  // While an earlier error is pending, the statement does nothing.
  if (ErrorPending()) return;
  ScreenImage* image = writePage.image;
  if (!image || !image->valid) return RaiseError(kIllegalFunctionCall);
  const bool coords = passed & kViewCoordinatesGiven;
  if (coords) {
    const int32_t w = image->width, h = image->height;
    // Every coordinate is checked before any field changes, so a refused VIEW leaves the page
    // untouched.
    if (x1 < 0 || x1 >= w || x2 < 0 || x2 >= w || y1 < 0 || y1 >= h || y2 < 0 || y2 >= h)
      return RaiseError(kIllegalFunctionCall);
  } else if (passed & (2 | 4 | 8)) {
    return RaiseError(kIllegalFunctionCall);
  }
  // Every VIEW that gets past the checks resets these two fields.
  image->turnAngle = 0;
  image->drawScale = 1;
  if (coords) {
    image->viewX1 = std::min(x1, x2);
    image->viewX2 = std::max(x1, x2);
    image->viewY1 = std::min(y1, y2);
    image->viewY2 = std::max(y1, y2);
    // VIEW SCREEN clips only and keeps absolute coordinates. Plain VIEW measures coordinates from
    // the view's top-left.
    const bool screen = passed & kViewScreen;
    image->viewOriginX = screen ? 0 : image->viewX1;
    image->viewOriginY = screen ? 0 : image->viewY1;
    // Mapping 1 is turned on so the origin is applied. A window mapping of 2 stays as it is.
    if (image->coordMapping == 0) image->coordMapping = 1;
  } else {
    image->viewX1 = image->viewY1 = 0;
    image->viewX2 = image->width - 1;
    image->viewY2 = image->height - 1;
    image->viewOriginX = image->viewOriginY = 0;
    // Only the origin-only mapping falls back to 0. A window stays in force over the full page.
    if (image->coordMapping == 1) image->coordMapping = 0;
  }
  if (image->isText) return;  // a text page only records the rectangle
  if (image->coordMapping == 2) {
    // The window is mapped onto the new view, relative to the view origin as WINDOW does it.
    image->scaleX = RoundToSingle(double(image->viewX2 - image->viewX1) /
                                  (double(image->windowX2) - image->windowX1));
    image->scaleY = RoundToSingle(double(image->viewY2 - image->viewY1) /
                                  (double(image->windowY2) - image->windowY1));
    image->scaleAddX = RoundToSingle(-double(image->windowX1) * image->scaleX);
    image->scaleAddY = RoundToSingle(-double(image->windowY1) * image->scaleY);
    // A window stored with y1 > y2 is measured from windowY2, so the window's largest y lands on
    // the view's top row.
    if (image->windowY1 > image->windowY2)
      image->scaleAddY =
          RoundToSingle(-double(image->windowY2) * image->scaleY + (image->viewY2 - image->viewY1));
  }
  // The window rectangle goes through the current mapping and is clipped to the new view.
  if (passed & kViewFillGiven)
    FillBoxOn(image, image->windowX1, image->windowY1, image->windowX2, image->windowY2, fill);
  if (passed & kViewBorderGiven) {
    // The border runs one pixel outside the view. A side is drawn only when it lies on the page,
    // and its length is clamped to the page.
    const int32_t left = image->viewX1 - 1, right = image->viewX2 + 1;
    const int32_t top = image->viewY1 - 1, bottom = image->viewY2 + 1;
    const int32_t w = image->width, h = image->height;
    const int32_t xa = std::max(left, 0), xb = std::min(right, w - 1);
    const int32_t ya = std::max(top, 0), yb = std::min(bottom, h - 1);
    if (top >= 0) FillRectOn(image, xa, top, xb, top, border);
    if (bottom < h) FillRectOn(image, xa, bottom, xb, bottom, border);
    if (left >= 0) FillRectOn(image, left, ya, left, yb, border);
    if (right < w) FillRectOn(image, right, ya, right, yb, border);
  }
}

// ---- WINDOW --------------------------------------------------------------------------------

void WindowStatement(float x1, float y1, float x2, float y2, uint32_t passed) {
  if (ErrorPending()) return;
  ScreenImage* image = GraphicsWritePage();
  if (!image) return;
  const bool coords = passed & kWindowCoordinatesGiven, screen = passed & kWindowScreen;
  // SCREEN without coordinates, identical coordinates and non-finite coordinates are all refused
  // before anything changes.
  if (screen && !coords) return RaiseError(kIllegalFunctionCall);
  if (coords && (x1 == x2 || y1 == y2)) return RaiseError(kIllegalFunctionCall);
  if (coords && !(std::isfinite(x1) && std::isfinite(x2) && std::isfinite(y1) && std::isfinite(y2)))
    return RaiseError(kIllegalFunctionCall);
  // The cursor in pixel-relative form (window mapping undone, no origin).
  double penX = image->penX, penY = image->penY;
  // The pen is kept in window units under mapping 2. It is turned back into view-relative pixels
  // so it can be re-expressed in the new window.
  if (image->coordMapping == 2) {
    penX = image->scaleAddX + double(image->scaleX) * image->penX;
    penY = image->scaleAddY + double(image->scaleY) * image->penY;
  }
  if (coords) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Without SCREEN, y1 becomes the larger value. For y from 0 to 100 over a view 199 pixels
    // tall, scaleY is -1.99 and addY is 199, so 0 maps to the bottom row and 100 to the top.
    if (!screen) std::swap(y1, y2);  // y grows upwards
    // A view 0 to 319 wide with x from 0 to 10 gives scaleX 31.9.
    const float scaleX = RoundToSingle(double(image->viewX2 - image->viewX1) / (double(x2) - x1));
    const float scaleY = RoundToSingle(double(image->viewY2 - image->viewY1) / (double(y2) - y1));
    const float addX = RoundToSingle(-double(x1) * scaleX);
    const float addY =
        screen ? RoundToSingle(-double(y1) * scaleY)
               : RoundToSingle(double(image->viewY2 - image->viewY1) - double(y2) * scaleY);
    // A window too small or too large for SINGLE scales (or a VIEW one pixel wide), or one
    // in which the current point has no SINGLE coordinates, is refused like a degenerate one.
    const double newPenX = (penX - addX) / scaleX, newPenY = (penY - addY) / scaleY;
    if (!(scaleX != 0 && scaleY != 0 && std::isfinite(scaleX) && std::isfinite(scaleY) &&
          std::isfinite(addX) && std::isfinite(addY) && std::isfinite(RoundToSingle(newPenX)) &&
          std::isfinite(RoundToSingle(newPenY))))
      return RaiseError(kIllegalFunctionCall);
    // A window that equals the page's own pixel grid takes the reset path, where no scaling is
    // applied.
    const bool identity = x1 == 0 && y1 == 0 && x2 == image->width - 1 && y2 == image->height - 1 &&
                          scaleX == 1 && scaleY == 1 && addX == 0 && addY == 0;
    if (!identity) {
      // All the window fields and the pen are set together, and only after every check has passed.
      image->coordMapping = 2;
      image->scaleX = scaleX;
      image->scaleY = scaleY;
      image->scaleAddX = addX;
      image->scaleAddY = addY;
      image->windowX1 = x1;
      image->windowY1 = y1;
      image->windowX2 = x2;
      image->windowY2 = y2;
      image->penX = RoundToSingle(newPenX);
      image->penY = RoundToSingle(newPenY);
      return;
    }
  }
  // This path serves both WINDOW without coordinates and an identity window.
  image->coordMapping = 1;
  image->scaleX = image->scaleY = 1;
  image->scaleAddX = image->scaleAddY = 0;
  image->windowX1 = image->windowY1 = 0;
  image->windowX2 = static_cast<float>(image->width - 1);
  image->windowY2 = static_cast<float>(image->height - 1);
  // Mapping 0 applies only when there is also no view: the full page with a zero origin.
  if (image->viewX1 == 0 && image->viewY1 == 0 && image->viewX2 == image->width - 1 &&
      image->viewY2 == image->height - 1 && image->viewOriginX == 0 && image->viewOriginY == 0)
    image->coordMapping = 0;
  // With no window, the pen is kept in pixel-relative units.
  image->penX = RoundToSingle(penX);
  image->penY = RoundToSingle(penY);
}

}  // namespace runtime
