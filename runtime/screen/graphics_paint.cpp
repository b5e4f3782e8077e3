// PAINT: breadth-first flood fill up to a border colour, with growable frontier lists.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ground/ground.h"
#include "screen/screen_internal.h"

namespace runtime {

namespace {

enum Direction : uint8_t { Left = 1, Right = 2, Up = 4, Down = 8, AllDirections = 15 };

struct FrontierPoint {
  uint16_t x, y;       // pixel
  uint8_t directions;  // Direction bits still to explore from here
};

// A frontier list that grows by doubling; when memory runs out it refuses new points and the
// fill stops short instead of overrunning.
struct Frontier {
  FrontierPoint* points = nullptr;  // storage, kept between fills
  size_t count = 0;                 // points in use
  size_t capacity = 0;              // points allocated
};

// Fill state, allocated once and reused by every PAINT (program thread only).
struct PaintState {
  Frontier lists[2];           // current and next frontier
  uint8_t* visited = nullptr;  // one byte per page pixel, all zero between fills
  size_t visitedSize = 0;      // bytes allocated for visited
};
PaintState paintState;

constexpr size_t kFrontierStart = 65536;
constexpr size_t kVisitedStart = 640 * 480;

bool Push(Frontier& list, uint16_t x, uint16_t y, uint8_t directions) {
  if (list.count == list.capacity) {
    const size_t grown = list.capacity ? list.capacity * 2 : kFrontierStart;
    void* more = std::realloc(list.points, grown * sizeof(FrontierPoint));
    if (!more) return false;
    list.points = static_cast<FrontierPoint*>(more);
    list.capacity = grown;
  }
  list.points[list.count++] = {x, y, directions};
  return true;
}

bool EnsureVisited(size_t bytes) {
  if (paintState.visitedSize >= bytes) return true;
  const size_t size = bytes > kVisitedStart ? bytes : kVisitedStart;
  uint8_t* map = static_cast<uint8_t*>(std::calloc(size, 1));
  if (!map) return false;
  std::free(paintState.visited);
  paintState.visited = map;
  paintState.visitedSize = size;
  return true;
}

}  // namespace

void PaintFrom(ScreenImage* image, int32_t x, int32_t y, uint32_t fill, uint32_t border) {
  if (x < image->viewX1 || x > image->viewX2 || y < image->viewY1 || y > image->viewY2) return;
  if (GetPixel(image, x, y) == border) return;
  const size_t width = image->width;
  if (!EnsureVisited(width * image->height)) return RaiseError(kOutOfMemory);
  uint8_t* visited = paintState.visited;
  Frontier* current = &paintState.lists[0];
  Frontier* next = &paintState.lists[1];
  current->count = next->count = 0;
  bool full = false;  // a list could not grow: no new points are taken, the fill ends early

  PutPixel(image, x, y, fill);
  visited[y * width + x] = 1;
  full = !Push(*current, static_cast<uint16_t>(x), static_cast<uint16_t>(y), AllDirections);
  const int32_t left = image->viewX1, right = image->viewX2, top = image->viewY1,
                bottom = image->viewY2;
  struct Step {
    uint8_t direction, back;
    int32_t dx, dy;
  };
  static constexpr Step kSteps[4] = {
      {Left, Right, -1, 0}, {Right, Left, 1, 0}, {Up, Down, 0, -1}, {Down, Up, 0, 1}};
  while (current->count > 0) {
    next->count = 0;
    for (size_t i = 0; i < current->count; ++i) {
      const FrontierPoint p = current->points[i];
      for (const Step& step : kSteps) {
        if (!(p.directions & step.direction)) continue;
        const int32_t nx = p.x + step.dx, ny = p.y + step.dy;
        if (nx < left || nx > right || ny < top || ny > bottom) continue;
        uint8_t& seen = visited[ny * width + nx];
        if (seen) continue;
        seen = 1;
        if (GetPixel(image, nx, ny) == border) continue;
        PutPixel(image, nx, ny, fill);
        if (!full && !Push(*next, static_cast<uint16_t>(nx), static_cast<uint16_t>(ny),
                           static_cast<uint8_t>(AllDirections & ~step.back)))
          full = true;
      }
    }
    Frontier* swap = current;
    current = next;
    next = swap;
  }
  std::memset(visited, 0, width * image->height);
}

void PaintStatement(float x, float y, uint32_t fill, uint32_t border, uint32_t passed) {
  if (ErrorPending()) return;
  ScreenImage* image = GraphicsWritePage();
  if (!image) return;
  if (passed & kPaintTileGiven)
    return RaiseError(kIllegalFunctionCall);  // the tile-pattern form is a separate entry point
  if (!(passed & kPaintFillGiven)) fill = image->foreColour;
  fill &= image->colourMask;
  if (!(passed & kPaintBorderGiven)) border = fill;
  border &= image->colourMask;
  const float penX = (passed & kPaintStep) ? image->penX + x : x;
  const float penY = (passed & kPaintStep) ? image->penY + y : y;
  // A point that is no number (or a STEP that overflows) lies off every page: nothing is
  // painted, and the pen keeps its place rather than becoming unusable.
  if (!std::isfinite(penX) || !std::isfinite(penY)) return;
  image->drawColour = fill;
  image->penX = penX;
  image->penY = penY;
  const PixelPoint p = MapPointOn(image, image->penX, image->penY);
  PaintFrom(image, p.x, p.y, fill, border);
}

}  // namespace runtime
