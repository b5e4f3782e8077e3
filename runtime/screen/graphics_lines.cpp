// Line clipping, plain and styled lines, PSET, PRESET, POINT and LINE with its box forms.
#include <cmath>
#include <cstdlib>

#include "ground/ground.h"
#include "ground/single_rounding.h"
#include "screen/screen_internal.h"

namespace runtime {

namespace {

// Moves point (ax, ay) along the line towards (bx, by) onto the rectangle's edge. The
// differences wrap like 32-bit integers, so a point that cannot be mapped gives no crossing.
bool MoveOntoEdge(int32_t& ax, int32_t& ay, int32_t bx, int32_t by, int32_t left, int32_t top,
                  int32_t right, int32_t bottom) {
  // Wrapping differences keep the arithmetic defined for far-apart points; a wrapped difference
  // just leads to no crossing.
  const int32_t dx = static_cast<int32_t>(static_cast<uint32_t>(bx) - static_cast<uint32_t>(ax));
  const int32_t dy = static_cast<int32_t>(static_cast<uint32_t>(by) - static_cast<uint32_t>(ay));
  // The signs of h and v give the direction towards b. ClipLine has already excluded equal points,
  // so both divisors are never zero together.
  const double h = double(dx) / std::fabs(double(dy));  // a zero divisor gives an infinity
  const double v = double(dy) / std::fabs(double(dx));
  // Crossings are rounded to single precision before rounding to a pixel.
  const auto through = [](double value) { return NearestInt32(RoundToSingle(value)); };
  // Each test needs the point beyond an edge and heading back towards it, with the crossing inside
  // the other span. For example, a (-10, 5) towards (10, 25) with left 0 gives h = v = 1 and y =
  // 15, so a becomes (0, 15).
  if (ax > right && h < 0) {
    const double y = ay + (double(ax) - right) * v;
    if (y >= top && y <= bottom) {
      ax = right;
      ay = through(y);
      return true;
    }
  }
  if (ax < left && h > 0) {
    const double y = ay + (double(left) - ax) * v;
    if (y >= top && y <= bottom) {
      ax = left;
      ay = through(y);
      return true;
    }
  }
  if (ay < top && v > 0) {
    const double x = ax + (double(top) - ay) * h;
    if (x >= left && x <= right) {
      ax = through(x);
      ay = top;
      return true;
    }
  }
  if (ay > bottom && v < 0) {
    const double x = ax + (double(ay) - bottom) * h;
    if (x >= left && x <= right) {
      ax = through(x);
      ay = bottom;
      return true;
    }
  }
  return false;
}

// Edges are inclusive.
bool Outside(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return x < left || x > right || y < top || y > bottom;
}

// A zero-length line also counts, as it is only asked about an end that lies outside.
bool TriviallyInvisible(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t left, int32_t top,
                        int32_t right, int32_t bottom) {
  return (ax == bx && ay == by) || (ax < left && bx < left) || (ax > right && bx > right) ||
         (ay < top && by < top) || (ay > bottom && by > bottom);
}

// Rounds a stepped coordinate half away from zero. Clipped lines lie inside the page, so the
// value is never below -0.5 and truncating value + 0.5 is the rounding.
inline int32_t StepRound(float v) {
  return static_cast<int32_t>(double(v) + 0.5);
}

// Walks a clipped line: count pixels along the main axis, the cross coordinate in single
// precision; store(x, y) plots a pixel. pattern is the doubled style, already rotated for the
// skipped pixels; a pixel is plotted when bit 0 of the pattern rotated by one more is set.
template <bool Styled, typename Store>
void WalkLine(const ClippedLine& line, uint32_t pattern, Store store) {
  // The main axis is x only when dx > dy strictly. Both ends are plotted, giving steps + 1 pixels.
  // For example, (0,0)-(4,2) steps cross by 0.5: rows 0, 1, 1, 2, 2.
  const int32_t dx = std::abs(line.x2 - line.x1), dy = std::abs(line.y2 - line.y1);
  const bool alongX = dx > dy;
  const int32_t steps = alongX ? dx : dy;
  const int32_t stepMain = alongX ? (line.x2 >= line.x1 ? 1 : -1) : (line.y2 >= line.y1 ? 1 : -1);
  int32_t main = alongX ? line.x1 : line.y1;
  float cross = static_cast<float>(alongX ? line.y1 : line.x1);
  const float span = static_cast<float>(alongX ? line.y2 - line.y1 : line.x2 - line.x1);
  const float increment = steps == 0 ? 0.0f : span / static_cast<float>(steps);
  for (int32_t i = 0; i <= steps; ++i) {
    bool plot = true;
    if constexpr (Styled) {
      // Rotating before the test makes the first pixel use bit 31, the top bit of the doubled
      // style.
      pattern = (pattern << 1) | (pattern >> 31);
      plot = pattern & 1;
    }
    if (plot) {
      if (alongX)
        store(main, StepRound(cross));
      else
        store(StepRound(cross), main);
    }
    main += stepMain;
    cross += increment;
  }
}

template <bool Styled>
void DrawClippedAs(ScreenImage* image, const ClippedLine& line, uint32_t colour, uint32_t pattern) {
  if (image->bytesPerPixel == 1) {
    // Palette pages (the application's path): one masked byte store a pixel.
    uint8_t* pixels = image->pixels;
    const size_t width = image->width;
    const uint8_t value = static_cast<uint8_t>(colour & image->colourMask);
    WalkLine<Styled>(line, pattern,
                     [=](int32_t x, int32_t y) { pixels[size_t(y) * width + size_t(x)] = value; });
  } else {
    // Deeper pages go through PutPixel with the unmasked colour.
    WalkLine<Styled>(line, pattern, [=](int32_t x, int32_t y) { PutPixel(image, x, y, colour); });
  }
}

void DrawClipped(ScreenImage* image, const ClippedLine& line, uint32_t colour, uint32_t pattern,
                 bool styled) {
  if (styled)
    DrawClippedAs<true>(image, line, colour, pattern);
  else
    DrawClippedAs<false>(image, line, colour, pattern);
}

}  // namespace

ClippedLine ClipLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t left, int32_t top,
                     int32_t right, int32_t bottom) {
  // skipped counts the main-axis pixels cut from the start, so a style keeps the phase it would
  // have had from the original point.
  ClippedLine out{false, x1, y1, x2, y2, 0};
  if (Outside(x1, y1, left, top, right, bottom)) {
    if (TriviallyInvisible(x1, y1, x2, y2, left, top, right, bottom)) return out;
    if (!MoveOntoEdge(out.x1, out.y1, x2, y2, left, top, right, bottom)) return out;
    // For example, start (-10, 5) moved to (0, 15) gives mx = my = 10, so skipped = 10.
    const int64_t mx = std::llabs(int64_t(out.x1) - x1), my = std::llabs(int64_t(out.y1) - y1);
    out.skipped = mx > my ? mx : my;
  }
  // The second end is clipped towards the already-moved first end.
  if (Outside(out.x2, out.y2, left, top, right, bottom)) {
    if (TriviallyInvisible(out.x2, out.y2, out.x1, out.y1, left, top, right, bottom)) return out;
    if (!MoveOntoEdge(out.x2, out.y2, out.x1, out.y1, left, top, right, bottom)) return out;
  }
  // Rounding of a crossing can in rare cases land just outside: such a line is not drawn.
  if (Outside(out.x1, out.y1, left, top, right, bottom) ||
      Outside(out.x2, out.y2, left, top, right, bottom))
    return out;
  out.visible = true;
  return out;
}

void PlainLineOn(ScreenImage* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 uint32_t colour) {
  const ClippedLine line =
      ClipLine(x1, y1, x2, y2, image->viewX1, image->viewY1, image->viewX2, image->viewY2);
  if (line.visible) DrawClipped(image, line, colour, 0, false);
}

void PlainLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  PlainLineOn(writePage.image, x1, y1, x2, y2, colour);
}

static void StyledLineOn(ScreenImage* image, double x1, double y1, double x2, double y2,
                         uint32_t colour, uint32_t style) {
  const PixelPoint a = MapPointOn(image, x1, y1);
  const PixelPoint b = MapPointOn(image, x2, y2);
  const ClippedLine line =
      ClipLine(a.x, a.y, b.x, b.y, image->viewX1, image->viewY1, image->viewX2, image->viewY2);
  if (!line.visible) return;
  // Multiplying by 65537 copies the 16 style bits into both halves, e.g. 0xF0F0 becomes
  // 0xF0F0F0F0. A 32-bit rotation then acts as a 16-bit one, and the turn is skipped mod 16.
  uint32_t pattern = (style & 0xFFFF) * 65537u;
  const uint32_t turn = static_cast<uint32_t>(line.skipped & 15);
  if (turn) pattern = (pattern << turn) | (pattern >> (32 - turn));
  // A full style walks without testing the pattern.
  const bool solid = (style & 0xFFFF) == 0xFFFF;
  DrawClipped(image, line, colour, pattern, !solid);
}

void StyledLine(double x1, double y1, double x2, double y2, uint32_t colour, uint32_t style) {
  StyledLineOn(writePage.image, x1, y1, x2, y2, colour, style);
}

// ---- PSET, PRESET, POINT --------------------------------------------------------------------

static void PsetCommon(float x, float y, uint32_t colour, uint32_t passed, bool reset) {
  // The pen moves even when the point ends up off the page. PRESET without a colour uses the
  // background colour, PSET the foreground colour.
  if (ErrorPending()) return;
  ScreenImage* image = GraphicsWritePage();
  if (!image) return;
  if (passed & kPsetStep) {
    image->penX += x;
    image->penY += y;
  } else {
    image->penX = x;
    image->penY = y;
  }
  if (!(passed & kPsetColourGiven)) colour = reset ? image->backColour : image->foreColour;
  image->drawColour = colour;
  const PixelPoint p = MapPointOn(image, image->penX, image->penY);
  // Mapped coordinates clip to the view; otherwise the limit is the whole page.
  if (image->coordMapping != 0) {
    if (p.x < image->viewX1 || p.x > image->viewX2 || p.y < image->viewY1 || p.y > image->viewY2)
      return;
  } else if (p.x < 0 || p.x >= image->width || p.y < 0 || p.y >= image->height) {
    return;
  }
  PutPixel(image, p.x, p.y, colour);
}

void PsetStatement(float x, float y, uint32_t colour, uint32_t passed) {
  PsetCommon(x, y, colour, passed, false);
}

void PresetStatement(float x, float y, uint32_t colour, uint32_t passed) {
  PsetCommon(x, y, colour, passed, true);
}

// Reads from the read page; a point outside the view gives -1.
double PointFunction(float x, float y) {
  if (ErrorPending()) return 0;
  const ScreenImage* image = readPage.image;
  if (!IsGraphicsImage(image)) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  const PixelPoint p = MapPointOn(image, x, y);
  if (p.x < image->viewX1 || p.x > image->viewX2 || p.y < image->viewY1 || p.y > image->viewY2)
    return -1;
  return GetPixel(image, p.x, p.y);
}

double PointFunction(double n) {
  if (ErrorPending()) return 0;
  const ScreenImage* image = writePage.image;
  if (!IsGraphicsImage(image)) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  // n is rounded, e.g. 0.4 selects 0. Cases 0 and 1 give the pen in mapped pixel coordinates,
  // while 2 and 3 give the pen as stored.
  const int32_t which = NearestInt32(n);
  const bool window = image->coordMapping == 2;
  switch (which) {
    case 0:
      return NearestInt32(window ? double(image->penX) * image->scaleX + image->scaleAddX
                                 : image->penX);
    case 1:
      return NearestInt32(window ? double(image->penY) * image->scaleY + image->scaleAddY
                                 : image->penY);
    case 2:
      return image->penX;
    case 3:
      return image->penY;
    default:
      RaiseError(kIllegalFunctionCall);
      return 0;
  }
}

// ---- LINE ----------------------------------------------------------------------------------

void LineStatement(float x1, float y1, float x2, float y2, uint32_t colour, int32_t box,
                   int32_t style, uint32_t passed) {
  if (ErrorPending()) return;
  ScreenImage* image = GraphicsWritePage();
  if (!image) return;
  if (box < 0 || box > 2) return RaiseError(kIllegalFunctionCall);
  // Without a first point the pen is used. A STEP first point is relative to the pen, and a STEP
  // second point is relative to the resolved first point. For example, pen (10,10) with
  // STEP(5,0)-STEP(0,5) gives (15,10) to (15,15).
  if (!(passed & kLineFirstPointGiven)) {
    x1 = image->penX;
    y1 = image->penY;
  } else if (passed & kLineFirstStep) {
    x1 = image->penX + x1;
    y1 = image->penY + y1;
  }
  if (passed & kLineSecondStep) {
    x2 = x1 + x2;
    y2 = y1 + y2;
  }
  // The pen moves to the second point before drawing.
  image->penX = x2;
  image->penY = y2;
  if (!(passed & kLineColourGiven)) colour = image->foreColour;
  image->drawColour = colour;
  // With no style given, 0xFFFF draws solid.
  const uint32_t pattern =
      (passed & kLineStyleGiven) ? static_cast<uint32_t>(style) & 0xFFFF : 0xFFFF;
  // Box 1 draws four sides, each restarting the pattern. Box 2 fills and ignores the style.
  if (box == 0) {
    StyledLineOn(image, x1, y1, x2, y2, colour, pattern);
  } else if (box == 1) {
    StyledLineOn(image, x1, y1, x2, y1, colour, pattern);
    StyledLineOn(image, x2, y1, x2, y2, colour, pattern);
    StyledLineOn(image, x2, y2, x1, y2, colour, pattern);
    StyledLineOn(image, x1, y2, x1, y1, colour, pattern);
  } else {
    FillBoxOn(image, x1, y1, x2, y2, colour);
  }
}

}  // namespace runtime
