// Graphics primitives, coordinate mapping, image handles and colour functions.
//
// Every statement acts on the write page (POINT(x, y) reads the read page) and returns at once
// while a runtime error is pending. Bad arguments raise the runtime error and change nothing.
// Pixel stores take pixel coordinates; statements take program coordinates, which VIEW and
// WINDOW map to pixels. Included by screen.h; the ScreenImage record is declared there.
#pragma once

#include <cstdint>

namespace runtime {

struct ScreenImage;
struct BasicString;

// ---- Pure helpers (no page state) ------------------------------------------------------
// The most negative 32-bit integer: the pixel of a coordinate that is not finite or too big.
constexpr int32_t kNoPixel = INT32_MIN;
// v rounded to nearest (ties to even) as a signed 32-bit value, or kNoPixel.
int32_t NearestInt32(double v);
// Rounds half away from zero (the stepping rule of lines and circles).
int32_t RoundHalfAway(double v);

struct PixelPoint {
  int32_t x;
  int32_t y;
};

// A line clipped to an inclusive rectangle: visible or not, the clipped end points, and how many
// pixels were cut from the start (the style pattern continues from there).
struct ClippedLine {
  bool visible;
  int32_t x1, y1, x2, y2;
  int64_t skipped;
};
ClippedLine ClipLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t left, int32_t top,
                     int32_t right, int32_t bottom);

// Default pixel aspect ratio of a mode (CIRCLE and DRAW).
double ModeAspect(int32_t mode);

// ---- Blend tables (built by the first 32-bit image) ------------------------------------
// blendChannels[(a << 16) | (s << 8) | d]: channel a/255 * s + (1 - a/255) * d, 16 MB.
// blendAlphas[(i << 8) | j]: alpha 1 - (1 - i/255)(1 - j/255), 64 KB.
extern uint8_t* blendChannels;
extern uint8_t* blendAlphas;
// Builds both tables once (program thread); later calls do nothing.
void BuildBlendTables();
// One source colour stored over one destination pixel of a 32-bit image with alpha blending.
uint32_t BlendPixel(uint32_t source, uint32_t destination);

// ---- Drawing on a given image (shared by the screen's .cpp files) ----------------------
// The same stores as below on any graphics image (write page, or the image a statement names).
void PutPixel(ScreenImage* image, int32_t x, int32_t y, uint32_t colour);
void PutPixelClipped(ScreenImage* image, int32_t x, int32_t y, uint32_t colour);
// The stored value: palette index ANDed with colourMask, or the 32-bit colour.
uint32_t GetPixel(const ScreenImage* image, int32_t x, int32_t y);
void FillRectOn(ScreenImage* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                uint32_t colour);
void FillBoxOn(ScreenImage* image, double x1, double y1, double x2, double y2, uint32_t colour);
void PlainLineOn(ScreenImage* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 uint32_t colour);
// Flood fill from a pixel inside the clip rectangle up to the border colour.
void PaintFrom(ScreenImage* image, int32_t x, int32_t y, uint32_t fill, uint32_t border);
// True for a valid image with pixel memory of 1 or 4 bytes a pixel.
bool IsGraphicsImage(const ScreenImage* image);
// The write page when it is a graphics image; otherwise runtime error 5 and null.
ScreenImage* GraphicsWritePage();

// ---- Pixel level (write page) ----------------------------------------------------------
// Stores one pixel; no bounds check (0 <= x < width, 0 <= y < height is the caller's promise).
void SetPixel(int32_t x, int32_t y, uint32_t colour);
// SetPixel inside the clip rectangle, nothing outside.
void SetPixelClipped(int32_t x, int32_t y, uint32_t colour);
// Inclusive pixel rectangle, x1 <= x2, y1 <= y2, inside the page; not clipped.
void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
// Program-coordinate box: mapped, ordered, clipped, filled.
void FillBox(double x1, double y1, double x2, double y2, uint32_t colour);
// Program coordinates to pixels through the write page's mapping (kNoPixel when unmappable).
PixelPoint MapPoint(double x, double y);
PixelPoint MapPointOn(const ScreenImage* image, double x, double y);
// Solid line between pixels, clipped to the view.
void PlainLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
// Line between program coordinates, mapped and clipped, with a 16-bit pattern (bit 15 first).
void StyledLine(double x1, double y1, double x2, double y2, uint32_t colour, uint32_t style);

// ---- Statements ------------------------------------------------------------------------

// Bits of the graphics statements' "passed" masks (STEP forms and the optional arguments).
enum : uint32_t {
  kPsetStep = 1,
  kPsetColourGiven = 2,
  kLineFirstPointGiven = 1,
  kLineSecondStep = 2,
  kLineFirstStep = 4,
  kLineColourGiven = 8,
  kLineStyleGiven = 16,
  kViewCoordinatesGiven = 1,
  kViewScreen = 2,
  kViewFillGiven = 4,
  kViewBorderGiven = 8,
  kWindowCoordinatesGiven = 1,
  kWindowScreen = 2,
  kCircleStep = 1,
  kCircleColourGiven = 2,
  kCircleStartGiven = 4,
  kCircleEndGiven = 8,
  kCircleAspectGiven = 16,
  kPaintStep = 1,
  kPaintFillGiven = 2,
  kPaintBorderGiven = 4,
  kPaintTileGiven = 8,
  // Image functions: the image reference (or CreateImage's mode, SetFont's image) given.
  kImageRefGiven = 1,
  kImageModeGiven = 1,
};
// passed: 1 STEP, 2 colour.
void PsetStatement(float x, float y, uint32_t colour, uint32_t passed);
void PresetStatement(float x, float y, uint32_t colour, uint32_t passed);
// POINT(x, y): the read page's pixel value, -1 outside its clip rectangle.
double PointFunction(float x, float y);
// POINT(n): 0/1 the graphics cursor in pixels, 2/3 in program coordinates.
double PointFunction(double n);
// box: 0 line, 1 B, 2 BF. passed: 1 first point, 2 STEP on the second point, 4 STEP on the
// first point, 8 colour, 16 style. The application passes 9.
void LineStatement(float x1, float y1, float x2, float y2, uint32_t colour, int32_t box,
                   int32_t style, uint32_t passed);
// passed: 1 coordinates, 2 SCREEN, 4 fill, 8 border.
void ViewStatement(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill, uint32_t border,
                   uint32_t passed);
// passed: 1 coordinates, 2 SCREEN.
void WindowStatement(float x1, float y1, float x2, float y2, uint32_t passed);
// passed: 1 STEP, 2 colour, 4 start, 8 end, 16 aspect.
void CircleStatement(double x, double y, double radius, uint32_t colour, double start, double end,
                     double aspect, uint32_t passed);
// passed: 1 STEP, 2 fill, 4 border, 8 tile pattern (not supported: runtime error 5).
void PaintStatement(float x, float y, uint32_t fill, uint32_t border, uint32_t passed);
void DrawStatement(BasicString* commands);

// ---- Image handles and colour functions ------------------------------------------------
// Image references: not passed = the write page; negative = handle; 0 or more = page number.
// passed bit 1: mode given.
int32_t CreateImage(int32_t width, int32_t height, int32_t mode, uint32_t passed);
// passed bit 1: ref given. Result: the new handle, or -1 when memory runs out.
int32_t CopyImage(int32_t ref, uint32_t passed);
void FreeImage(int32_t ref, uint32_t passed);
// Frees every free image (index 2 or more, not a screen page).
void FreeAllImages();
void SetDestination(int32_t ref);
void SetSource(int32_t ref);
int32_t GetDestination();
int32_t GetSource();
int32_t GetDisplay();
int32_t ImageWidth(int32_t ref, uint32_t passed);
int32_t ImageHeight(int32_t ref, uint32_t passed);
int32_t PixelSize(int32_t ref, uint32_t passed);
int32_t GetClearColour(int32_t ref, uint32_t passed);
int32_t BlendState(int32_t ref, uint32_t passed);
void BlendOn(int32_t ref, uint32_t passed);
void BlendOff(int32_t ref, uint32_t passed);
uint32_t DefaultColour(int32_t ref, uint32_t passed);
uint32_t BackgroundColour(int32_t ref, uint32_t passed);
// passed bit 1: ref given.
uint32_t GetPaletteColour(int32_t index, int32_t ref, uint32_t passed);
void SetPaletteColour(int32_t index, uint32_t colour, int32_t ref, uint32_t passed);
// passed: 1 source given (default the read page), 2 destination given (default the write page).
void CopyPalette(int32_t source, int32_t destination, uint32_t passed);
// passed: 1 colour given (else the "none" form), 2 ref given.
void SetClearColour(uint32_t colour, int32_t ref, uint32_t passed);
// passed: 1 colour given, 2 second colour given, 4 ref given.
void SetAlpha(int32_t alpha, uint32_t colour, uint32_t secondColour, int32_t ref, uint32_t passed);
// passed bit 1: ref given.
void SetPrintMode(int32_t mode, int32_t ref, uint32_t passed);
int32_t GetPrintMode(int32_t ref, uint32_t passed);
// passed bit 1: ref given.
uint32_t ColourRGB(int32_t red, int32_t green, int32_t blue, int32_t ref, uint32_t passed);
uint32_t ColourRGBA(int32_t red, int32_t green, int32_t blue, int32_t alpha, int32_t ref,
                    uint32_t passed);
int32_t ColourAlpha(uint32_t colour, int32_t ref, uint32_t passed);
int32_t ColourRed(uint32_t colour, int32_t ref, uint32_t passed);
int32_t ColourGreen(uint32_t colour, int32_t ref, uint32_t passed);
int32_t ColourBlue(uint32_t colour, int32_t ref, uint32_t passed);
// Palette entry nearest to (r, g, b) by summed channel distance; ties keep the lower index.
int32_t NearestPaletteIndex(int32_t red, int32_t green, int32_t blue, const ScreenImage* image);

}  // namespace runtime
