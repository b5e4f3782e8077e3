// CIRCLE: outlines, arcs with radius lines, and ellipses through the aspect ratio.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ground/ground.h"
#include "ground/single_rounding.h"
#include "screen/screen_internal.h"

namespace runtime {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
// Steps per quarter are capped so that an absurd radius cannot stall the program; the cap is far
// beyond any circle whose outline can touch a page.
constexpr double kMaxQuarterSteps = 4194304;
constexpr double kMaxRadius = 268435456;

struct Arc {
  double start, end;
  bool outside;  // the angles were exchanged: draw outside [start, end]
};

bool InArc(const Arc& arc, double angle) {
  const bool in = angle >= arc.start && angle <= arc.end;
  return arc.outside ? !in : in;
}

// Mapped like MapPoint, without rounding.
double MapX(const ScreenImage* image, double x) {
  if (image->coordMapping == 2) return x * image->scaleX + image->scaleAddX + image->viewOriginX;
  if (image->coordMapping == 1) return x + image->viewOriginX;
  return x;
}
double MapY(const ScreenImage* image, double y) {
  if (image->coordMapping == 2) return y * image->scaleY + image->scaleAddY + image->viewOriginY;
  if (image->coordMapping == 1) return y + image->viewOriginY;
  return y;
}

void RadiusLine(ScreenImage* image, int32_t cx, int32_t cy, double angle, double rx, double ry,
                uint32_t colour) {
  const double ex = std::trunc(std::cos(angle) * rx + 0.5);
  const double ey = std::trunc(std::sin(angle) * ry - 0.5);
  PlainLineOn(image, cx, cy, static_cast<int32_t>(cx + ex), static_cast<int32_t>(cy - ey), colour);
}

void PlotMirrored(ScreenImage* image, int32_t cx, int32_t cy, int32_t px, int32_t py, double a,
                  const Arc& arc, uint32_t colour) {
  if (InArc(arc, a)) PutPixelClipped(image, cx + px, cy - py, colour);
  if (InArc(arc, kPi - a)) PutPixelClipped(image, cx - px, cy - py, colour);
  if (InArc(arc, kPi + a)) PutPixelClipped(image, cx - px, cy + py, colour);
  if (InArc(arc, kTwoPi - a)) PutPixelClipped(image, cx + px, cy + py, colour);
}

}  // namespace

void CircleStatement(double x, double y, double radius, uint32_t colour, double start, double end,
                     double aspect, uint32_t passed) {
  if (ErrorPending()) return;
  ScreenImage* image = GraphicsWritePage();
  if (!image) return;
  if (!(passed & kCircleStartGiven)) start = 0;
  if (!(passed & kCircleEndGiven)) end = kTwoPi;
  if (!std::isfinite(start) || !std::isfinite(end)) return RaiseError(kIllegalFunctionCall);
  bool startLine = false, endLine = false;
  if (start < 0) {
    start = -start;
    startLine = true;
  }
  if (end < 0) {
    end = -end;
    endLine = true;
  }
  if (start > kTwoPi || end > kTwoPi) return RaiseError(kIllegalFunctionCall);
  Arc arc{start, end, false};
  if (start > end) {
    std::swap(arc.start, arc.end);
    std::swap(startLine, endLine);
    arc.outside = true;
  }
  if (passed & kCircleStep) {
    x += image->penX;
    y += image->penY;
  }
  // The centre becomes the pen. A centre that is no SINGLE number lies off every page: nothing
  // is drawn, and the pen keeps its place rather than becoming unusable.
  const float penX = RoundToSingle(x), penY = RoundToSingle(y);
  if (!std::isfinite(penX) || !std::isfinite(penY)) return;
  image->penX = penX;
  image->penY = penY;
  if (!(passed & kCircleColourGiven)) colour = image->foreColour;
  image->drawColour = colour;

  const double mx = MapX(image, x), my = MapY(image, y);
  double rx = std::fabs(MapX(image, x + radius) - mx);
  double ry = rx;
  const double fullRadius = rx;
  if (!(passed & kCircleAspectGiven)) aspect = ModeAspect(image->mode);
  if (aspect >= 0) {
    if (aspect < 1)
      ry = aspect * rx;
    else if (aspect > 1)
      rx = rx / aspect;
  } else if (aspect > -1) {
    ry = (aspect + 1) * rx;
  }
  if (!std::isfinite(mx) || !std::isfinite(my) || !std::isfinite(rx) || !std::isfinite(ry)) return;
  // Beyond this size no part of an outline can be placed in 32-bit pixel arithmetic.
  if (rx > kMaxRadius || ry > kMaxRadius) return;
  if (mx - rx - 0.5 > image->viewX2 || mx + rx + 0.5 < image->viewX1 ||
      my - ry - 0.5 > image->viewY2 || my + ry + 0.5 < image->viewY1)
    return;
  const int32_t cx = RoundHalfAway(mx), cy = RoundHalfAway(my);
  if (cx == kNoPixel || cy == kNoPixel) return;

  const int64_t n =
      static_cast<int64_t>(std::min(std::trunc(fullRadius * kTwoPi / 4 + 0.5), kMaxQuarterSteps));
  if (startLine) RadiusLine(image, cx, cy, arc.start, rx, ry, colour);
  if (n == 0) {
    PlotMirrored(image, cx, cy, static_cast<int32_t>(std::trunc(rx + 0.5)), 0, 0, arc, colour);
  } else {
    const double delta = (kPi / 2) / static_cast<double>(n);
    const double cosDelta = std::cos(delta), sinDelta = std::sin(delta);
    double c = 1, s = 0;
    // Points are plotted one step behind, so that a point adjacent to the last plotted one
    // and to the next can be left out: the outline stays one pixel thin.
    int32_t prevX = static_cast<int32_t>(std::trunc(rx + 0.5)), prevY = 0;
    PlotMirrored(image, cx, cy, prevX, prevY, 0, arc, colour);
    int32_t lastX = prevX, lastY = prevY;
    for (int64_t k = 1; k <= n; ++k) {
      const double nc = c * cosDelta - s * sinDelta;
      s = s * cosDelta + c * sinDelta;
      c = nc;
      const int32_t px = static_cast<int32_t>(std::trunc(c * rx + 0.5));
      const int32_t py = static_cast<int32_t>(std::trunc(s * ry + 0.5));
      const bool adjacent = std::abs(px - lastX) <= 1 && std::abs(py - lastY) <= 1;
      if (!adjacent) {
        PlotMirrored(image, cx, cy, prevX, prevY, static_cast<double>(k) * delta, arc, colour);
        lastX = prevX;
        lastY = prevY;
      }
      prevX = px;
      prevY = py;
    }
    PlotMirrored(image, cx, cy, prevX, prevY, static_cast<double>(n) * delta, arc, colour);
  }
  if (endLine) RadiusLine(image, cx, cy, arc.end, rx, ry, colour);
}

}  // namespace runtime
