// Built-in fonts: the code page 437 glyph tables, the font metric tables and the font
// statements (glyph drawing, print width, text at a point, reading a character back).
//
// Invariants: the glyph tables are constant data for the whole run (the frame thread reads
// them without synchronisation); handles 8, 9, 14, 15, 16 and 17 always exist; no other
// handle below 32 is ever valid, and no font is ever loaded (LoadFont always fails).
#pragma once

#include <array>
#include <cstdint>

namespace runtime {

struct ScreenImage;
struct BasicString;

// ---- Font handles and option bits ------------------------------------------------------
enum FontOption : int32_t {
  FontOptionBold = 1,
  FontOptionItalic = 2,
  FontOptionUnderline = 4,
  FontOptionDontBlend = 8,
  FontOptionMonospace = 16,
  FontOptionUnicode = 32,
};
constexpr int32_t kFontTableSize = 32;    // handles 0..31; loaded fonts would start at 32
constexpr int32_t kFirstLoadedFont = 32;  // first handle a loaded font would get

// ---- Metric tables (indexed by handle; 0 for handles that are not fonts) ----------------
// Written by FontStartup before any other thread exists; read-only afterwards.
extern int32_t fontWidth[kFontTableSize];
extern int32_t fontHeight[kFontTableSize];
extern int32_t fontFlags[kFontTableSize];

// ---- Glyph tables: one byte per pixel (0 background, 255 foreground), 8 bytes a row ------
constexpr int32_t kGlyph8x8Bytes = 64;    // 8 rows of 8 pixels
constexpr int32_t kGlyph8x16Bytes = 128;  // 16 rows of 8 pixels
extern const std::array<uint8_t, 256 * kGlyph8x8Bytes> glyphs8x8;
extern const std::array<uint8_t, 256 * kGlyph8x16Bytes> glyphs8x16;

// True for the six built-in handles (8, 9, 14, 15, 16, 17).
bool IsBuiltinFont(int32_t handle);
// First pixel row of a code's glyph for a built-in handle (9, 15, 17 use the glyphs of 8, 14,
// 16; handle 14 starts one row into the 8x16 glyph); 8 bytes a row, fontHeight rows. Null for
// any other handle.
const uint8_t* GlyphPixels(int32_t handle, uint8_t code);
// Width of one glyph pixel on screen: 2 for the double-width handles 9, 15, 17, else 1.
int32_t GlyphPixelWidth(int32_t handle);

// Sets the metric tables for the built-in handles; called once by start-up.
void FontStartup();

// ---- Statements and functions ----------------------------------------------------------
// Draws the glyph of code (modulo 256) at the write page's text cursor with glyphFill.
void DrawGlyph(int32_t code);
// Width in pixels of text in the image's font (passed bit 1: image given, else the write page).
int32_t PrintWidth(BasicString* text, int32_t image, uint32_t passed);
// Draws text at a point of the write page (passed bit 1 STEP, bit 2 image given).
void DrawStringAt(float x, float y, BasicString* text, int32_t image, uint32_t passed);
// The character code (or with wantColour its colour) shown at row, column of the read page.
int32_t ReadCharAt(int32_t row, int32_t column, int32_t wantColour);
// The character code shown at column, row of the given image (pure read, no error raised;
// 32 for a position outside the image or a page whose font cannot be read back).
int32_t ReadCharAt(const ScreenImage* image, int32_t column, int32_t row);
// Selects a font for the write page or the named image (passed bit 1: image given).
void SetFont(int32_t handle, int32_t image, uint32_t passed);
// Metrics of handle 8, 14, 16 (or a loaded font); of the write page's font when not passed.
int32_t FontWidth(int32_t handle, uint32_t passed);
int32_t FontHeight(int32_t handle, uint32_t passed);
// Reads the font file and hands it to the font engine, which has no rasteriser here: the
// result is always -1 (or runtime error 5 for a bad size or option list).
// passed bit 1: options given.
int32_t LoadFont(BasicString* fileName, int32_t size, BasicString* options, uint32_t passed);
void FreeFont(int32_t handle);

}  // namespace runtime
