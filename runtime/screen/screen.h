// Screen emulation: images and screen pages in memory, modes and palettes, text output.
//
// How the pieces meet. Every picture the program shows is a ScreenImage record in
// imageTable: the pages of the current screen (pageTable maps page numbers to table
// indices) and the free images a program creates by handle (handle = -index). Output goes
// to writePage, reading statements read readPage, and the frame thread (display.h) turns
// displayPage into frames. screen_modes.cpp builds and switches screens (SCREEN, WIDTH,
// PCOPY, PALETTE, RUN's reset, start-up), image_table.cpp owns the table, the page roles and
// the image building blocks, screen_tables.cpp holds the palettes and the mode table,
// text_output.cpp puts PRINT's text on the write page and text_statements.cpp has CLS,
// LOCATE, COLOR, VIEW PRINT and the function-key line. graphics.h draws pixels, lines and
// shapes and handles free images; fonts.h draws glyphs.
//
// Invariants:
// - Table slots 0 and 1 are never valid; a handle is the negative of an index >= 2.
// - All pages of one screen share page 0's palette (only page 0 has OwnsPalette).
// - writePage/readPage/displayPage always name valid slots once ScreenStartup has run, and
//   their pointers equal &imageTable[index] (re-derived whenever the table moves).
// - Palette-image pixels are always stored ANDed with colourMask.
// - Only the program thread changes images; the frame thread reads displayPage. Records are
//   never moved or freed under the frame thread: SCREEN rebuilds, WIDTH resizes and table
//   growth pause it first (PauseFrameThread).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "screen/fonts.h"

namespace runtime {

struct BasicString;

// ---- The image record ----------------------------------------------------------------------

// Bits of ScreenImage::flags.
enum ImageFlag : uint32_t {
  OwnsPalette = 1,  // free `palette` with the image
  ScreenPage = 2,   // the image is a page of the current screen
  OwnsPixels = 4,   // free `pixels` with the image
};

// One screen page or free image. Text pages hold two-byte cells (character, attribute:
// foreground bits 0-3, background bits 4-6, blink bit 7); graphics pages hold one palette
// index or one 0xAARRGGBB value per pixel, row by row.
struct ScreenImage {
  void* lockRef;          // memory-lock handle of memory-block access (unused here)
  uint64_t lockId;        // released when the slot is freed and non-zero
  uint8_t valid;          // slot in use
  uint8_t isText;         // 1 for a text page (mode 0)
  uint16_t width;         // pixels; columns for a text page
  uint16_t height;        // pixels; rows for a text page
  uint8_t bytesPerPixel;  // 1 palette index, 2 text cell, 4 32-bit colour
  uint8_t bitsPerPixel;   // 1, 2, 4, 8, 16 (text) or 32
  uint32_t colourMask;    // (1 << bitsPerPixel) - 1; all ones for 32 bits
  uint16_t mode;          // 0, 1, 2, 7..13, 256 (8-bit free image), 32 (32-bit image)
  uint32_t foreColour;    // COLOR foreground
  uint32_t backColour;    // COLOR background
  uint32_t drawColour;    // colour last used by a graphics statement
  int32_t font;           // font handle: 8, 9, 14, 15, 16, 17 built in
  int16_t printTop;       // first row of the print area, 1-based
  int16_t printBottom;    // last row of the print area, 1-based
  int16_t cursorCol;      // text cursor column, 1-based
  int16_t cursorRow;      // text cursor row, 1-based
  uint8_t cursorVisible;  // LOCATE visible argument (text pages default 0)
  uint8_t cursorStart;    // LOCATE start scan line (default 4)
  uint8_t cursorStop;     // LOCATE stop scan line (default 4)
  uint8_t* pixels;        // cell or pixel memory
  uint32_t flags;         // ImageFlag bits
  uint32_t* palette;      // 256 entries 0xAARRGGBB; null for 32-bit images
  int32_t clearColour;    // palette index transparent when copied; -1 none
  uint8_t noBlend;        // 32-bit images: store colours without alpha blending
  uint8_t lineEndHold;    // 1 PRINT parked on the last column; 2 LOCATE kept it parked
  uint8_t glyphFill;      // 1 foreground only, 2 background only, 3 both
  // Graphics state block: copied as one unit when the active page changes
  // (CopyGraphicsState); viewX1 starts it and drawScale ends the record.
  int32_t viewX1, viewY1, viewX2, viewY2;        // clip rectangle in pixels, inclusive
  int32_t viewOriginX, viewOriginY;              // added to graphics coordinates (VIEW)
  float penX, penY;                              // graphics cursor (last point referenced)
  uint8_t coordMapping;                          // 0 pixels, 1 VIEW origin, 2 WINDOW scaling
  float scaleX, scaleY, scaleAddX, scaleAddY;    // WINDOW: pixel = scale*c + add
  float windowX1, windowY1, windowX2, windowY2;  // WINDOW corners
  double turnAngle;                              // DRAW turn angle (degrees)
  double drawScale;                              // DRAW scale
};

// ---- Text grid -----------------------------------------------------------------------------

// Text grid of an image: text pages `width` x `height`, graphics pages cells of its font.
int32_t TextColumns(const ScreenImage* image);
int32_t TextRows(const ScreenImage* image);
// Cell size of a font handle in pixels (a zero width counts as 1).
int32_t CellWidth(int32_t font);
int32_t CellHeight(int32_t font);

// ---- Pages -----------------------------------------------------------------------------------

// A page role: table index and record pointer (program thread only).
struct PageRole {
  int32_t index = 0;             // imageTable index
  ScreenImage* image = nullptr;  // &imageTable[index]
};
// The display page is read by the frame thread. Writer: program thread (SCREEN, FreeImage,
// table growth under the frame pause). Reader: frame thread each frame. Stores release,
// the frame thread loads acquire (image first); a stale read shows the old page one frame
// longer, and the old page stays valid until a paused rebuild frees it.
struct DisplayRole {
  std::atomic<int32_t> index{0};
  std::atomic<ScreenImage*> image{nullptr};
};

extern PageRole writePage;       // destination of all output
extern PageRole readPage;        // source of reading statements (POINT, SCREEN function)
extern DisplayRole displayPage;  // shown in the window

// Makes the image at index the write page (re-derives the pointer).
void SetWritePage(int32_t index);

// ---- Words the frame builder reads --------------------------------------------------------

// 1 frames are built automatically; 0 manual display; -1 build one more frame, then 0.
// Program thread writes; the frame thread reads each pass and stores -1 -> 0. Relaxed: a
// stale read builds or skips one frame.
extern std::atomic<int32_t> autoDisplay;
// Handshake with the frame builder while pages are replaced. Writers: the program thread
// stores 1 (only from 0) and later 0; the frame thread stores 2 to acknowledge 1.
// Readers: both. Release/acquire; a stale read only delays the acknowledgement by a pass.
extern std::atomic<int32_t> displayPause;
// Bumped by the program thread (release) whenever pages are replaced or resized or change
// font; the frame builder compares it with the count its previous frame was built at and
// then builds the next frame whole. A stale read costs one frame, repaired by the next.
extern std::atomic<uint32_t> screenLayoutChanges;

// ---- Palettes (screen_tables.cpp) ---------------------------------------------------------

// Every entry carries alpha 255 in its top byte.
extern const std::array<uint32_t, 256> vgaPalette;  // standard VGA default palette
extern const std::array<uint32_t, 64> egaPalette;   // EGA 64-colour palette
// SCREEN 10 pseudo-colours 0-8: the colour shown in blink phase 0 and in phase 1.
extern const std::array<std::array<uint32_t, 2>, 9> monoBlinkTable;

// ---- Font metric tables ------------------------------------------------------------------
// fontWidth, fontHeight and fontFlags (indexed by font handle), the glyph tables and
// DrawGlyph live in fonts.h, included above.

// ---- Statements of screen modes and pages -------------------------------------------------

// Bits of the statements' "passed" masks: which optional arguments were given. A statement
// ignores an argument whose bit is clear and applies its default.
enum : uint32_t {
  kScreenModeGiven = 1,
  kScreenColourSwitchGiven = 2,
  kScreenActivePageGiven = 4,
  kScreenVisualPageGiven = 8,
  kScreenRefreshGiven = 16,
  kWidthColumnsGiven = 1,
  kWidthRowsGiven = 2,
  kPaletteAttributeGiven = 1,
  kPaletteColourGiven = 2,
  kClsMethodGiven = 1,
  kClsColourGiven = 2,
  kLocateRowGiven = 1,
  kLocateColumnGiven = 2,
  kLocateCursorGiven = 4,
  kLocateStartGiven = 8,
  kLocateStopGiven = 16,
  kColorForegroundGiven = 1,
  kColorBackgroundGiven = 2,
  kColorBorderGiven = 4,
  kViewPrintTopGiven = 1,
  kViewPrintBottomGiven = 2,
};

// SCREEN mode, colour switch, active page, visual page, refresh. passed: 1 mode, 2 colour
// switch, 4 active page, 8 visual page, 16 refresh.
void ScreenStatement(int32_t mode, int32_t colourSwitch, int32_t activePage, int32_t visualPage,
                     int32_t refresh, uint32_t passed);
// WIDTH: target 0 the screen, 2 the printer. passed: 1 columns, 2 rows.
void WidthStatement(int32_t target, int32_t columns, int32_t rows, uint32_t passed);
// PCOPY source, destination (page numbers or image handles).
void PcopyStatement(int32_t source, int32_t destination);
// PALETTE attribute, colour; passed = 0 restores the mode's palette.
void PaletteStatement(int32_t attribute, int32_t colour, uint32_t passed);
// First step of RUN: back to the start-up 80 x 25 screen.
void ScreenReset();
// Start-up: image table with slots 0 and 1 reserved, SCREEN 0, tallTextAllowed.
void ScreenStartup();

// ---- Text output (text_output.cpp) ---------------------------------------------------------

// PRINT one string item at the cursor; with newline set, ends the line afterwards.
void PrintString(BasicString* text, bool newline);
// The same for raw bytes (used by PRINT helpers, INPUT's echo and the key line).
void PrintBytes(const uint8_t* bytes, int32_t length, bool newline);
// The comma separator: next 14-column print zone.
void PrintComma();
// PRINT helpers for translated code. A PRINT statement is a sequence of items followed by
// PrintEnd() (newline) unless it ends with ';' or ','.
void PrintItem(BasicString* text);  // PrintFit + PrintString(text, no newline)
void PrintItem(const char* text);   // the same for a literal
void PrintSingle(float value);      // a number: its STR$ text and one space, as one item
void PrintDouble(double value);
void PrintInteger(int16_t value);
void PrintLong(int32_t value);
void PrintEnd();  // PrintString("", newline)

// CLS method, colour. passed: 1 method, 2 colour.
void ClsStatement(int32_t method, uint32_t colour, uint32_t passed);
// LOCATE row, column, visible, start, stop. passed bits 1, 2, 4, 8, 16.
void LocateStatement(int32_t row, int32_t column, int32_t visible, int32_t start, int32_t stop,
                     uint32_t passed);
// COLOR foreground, background, border. passed bits 1, 2, 4.
void ColorStatement(uint32_t foreground, uint32_t background, uint32_t border, uint32_t passed);
// VIEW PRINT top TO bottom; passed = 0 for the whole page.
void ViewPrintStatement(int32_t top, int32_t bottom, uint32_t passed);
// Value 2 turns control-character processing off, anything else on.
void ControlCharsStatement(int32_t value);
// KEY ON / KEY OFF.
void KeyLineStatement(bool on);
}  // namespace runtime

// The rest of the screen subsystem: pixels, lines, shapes and images (fonts are above).
#include "screen/graphics.h"
