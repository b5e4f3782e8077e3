// Internals of the screen subsystem that its files and its tests share: the image table and
// its building blocks, the page table, the mode table and screen state, the frame-builder
// pause, and the text output's cursor steps. Other layers use screen.h.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "screen/screen.h"

namespace runtime {

// Copies the graphics state block (viewX1 .. drawScale) from src to dst.
void CopyGraphicsState(ScreenImage* dst, const ScreenImage* src);

constexpr int32_t ImageTableGrowth = 4096;  // initial room and growth step, slots and stack

extern ScreenImage* imageTable;     // slots by index; moves when it grows
extern int32_t imageTableCapacity;  // slots allocated
extern int32_t imageTableUsed;      // next never-used index
extern int32_t* imageFreeStack;     // freed indices, reused last-in first-out
extern int32_t imageFreeCount;      // entries on the free stack
extern int32_t imageFreeCapacity;   // room of the free stack

// Takes a slot (a freed one first), sets `valid`, returns its index. Growing the table
// fails with critical error 502, growing the free stack with 503.
int32_t AllocImageSlot();
// Releases slot i (lock, record zeroed, index pushed); nothing for a bad or free index.
void FreeImageSlot(int32_t i);
// Frees an image completely: owned pixels, owned palette, then the slot.
void FreeImageMemory(int32_t i);
// True when i names a valid slot.
bool ValidImageIndex(int32_t i);

// Image building blocks; each returns the new index or 0 on failure.
int32_t ImageFrame(uint8_t* memory, int32_t width, int32_t height, int32_t mode);
int32_t ImageNew(int32_t width, int32_t height, int32_t mode);
void ImageReset(int32_t index);
void SetImageFont(int32_t font, ScreenImage* image);
// Resolves an image reference: not passed -> write page, negative -> handle (error 258),
// 0 or more -> page number (created on demand). Returns the index, 0 after an error.
int32_t ResolveImageRef(int32_t ref, bool passed);
void RestorePalette(ScreenImage* image);
void ResetColours();

// Sets a role to the image at index (re-derives the pointer).
void SetWritePage(int32_t index);
void SetReadPage(int32_t index);
void SetDisplayPage(int32_t index);

extern int32_t* pageTable;        // image index by page number; 0 = page not built
extern int32_t pageTableSize;     // entries in pageTable (at least 1)
extern int32_t activePageNumber;  // page last made active by SCREEN (0 after a mode change)

// Highest page number a program may use (the page table is indexed by page number).
constexpr int32_t MaxPageNumber = 65535;
// Makes page n exist (like page 0) and returns its index; 0 after an error (5 for a page
// number out of range, 7 when memory runs out).
int32_t EnsurePage(int32_t n);

extern int32_t pendingTextCols;    // set by WIDTH before it runs SCREEN 0; -1 none
extern int32_t pendingTextRows;    // likewise
extern int32_t pendingTextFont;    // likewise
extern uint8_t page0IsImage;       // page 0 is a free image given to SCREEN
extern uint8_t tallTextAllowed;    // LOCATE may grow 80 x 25 to 80 x 50 (start-up screen only)
extern uint8_t textMemory[65536];  // the first text pages (80 x 25 pages 4096 bytes apart)
extern uint8_t vgaMemory[64000];   // the SCREEN 13 page
extern int32_t printerLineWidth;   // WIDTH LPRINT value (80 until set)

// Stops the frame builder (when automatic display is on and, if checkStarted, the frame
// thread runs) and bumps screenLayoutChanges; returns whether it paused. ResumeFrameThread
// takes that result and releases the builder. Pauses nest: the builder runs again when the
// outermost pause is released.
bool PauseFrameThread(bool checkStarted);
void ResumeFrameThread(bool paused);

extern const std::array<uint8_t, 16> screen9Palette;     // egaPalette numbers, entries 0-15
extern const std::array<uint8_t, 4> screen1Palette;      // vgaPalette numbers, entries 0-3
extern const std::array<uint8_t, 4> screen10Attributes;  // pseudo-colours of attributes 0-3

// Mode table: what SCREEN n builds and what ImageFrame sets for a mode.
struct ScreenModeInfo {
  int32_t mode;           // SCREEN number (256 and 32: free images only)
  int32_t width, height;  // page size (0 for free-image modes)
  int32_t bitsPerPixel;   // 1, 2, 4, 8, 16 (text) or 32
  int32_t font;           // default font handle
  uint32_t foreColour;    // default foreground
  uint32_t backColour;    // default background
};
// Row for a mode, or null when the mode does not exist.
const ScreenModeInfo* FindScreenMode(int32_t mode);

// Converts a PALETTE colour (blue*65536 + green*256 + red, each 0-63) to 0xFFRRGGBB;
// returns false when the value has other bits set.
bool PaletteColourToRgb(int32_t colour, uint32_t* rgb);

extern uint8_t controlCharsOff;      // control characters print as glyphs (statement value 2)
extern uint8_t literalControlChars;  // set while the function-key line is drawn
extern uint8_t keyLineOn;            // KEY ON / KEY OFF
extern uint8_t keyLineForce;         // next DrawKeyLine redraws (SCREEN, CLS)
extern uint8_t keyLineShown;         // keyLineOn at the last unforced DrawKeyLine

// Keeps the cursor and print area inside the page's text grid whatever happened to the page
// (a font change on a graphics image, a resize), so that no text store leaves the page.
void KeepTextStateInGrid(ScreenImage* page);

// Cell attribute for a text page from COLOR values.
uint8_t TextAttribute(uint32_t foreColour, uint32_t backColour);

// The fitting rule: a new line first when the item would not fit on the current line.
void PrintFit(BasicString* text);
void PrintFitLength(int32_t length);

// Cursor to column 1 of the next row, scrolling the print area when needed.
void NewLine();
// Stores one character at the cursor without moving it.
void PutChar(int32_t code);

// Redraws the function-key line on the bottom row of page 0 when needed.
void DrawKeyLine();

}  // namespace runtime
