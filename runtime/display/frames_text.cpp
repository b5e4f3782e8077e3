// Text frames: incremental repaint of changed cells, blinking, and the cursor shapes.
#include <cstdlib>
#include <cstring>

#include "display/display_internal.h"
#include "ground/ground.h"
#include "screen/screen.h"

namespace runtime {

// Maps a cursor start/stop pair to the rows it paints in a cell of cellHeight rows. In a 16-row
// cell: start 6, stop 7 is the e == s + 1 case, giving rows 13..14. Start 0, stop 7 is s <= 1 with
// e >= 4, giving rows 0..15. Start 7, stop 2 wraps, giving rows 2..15.
CursorRows CursorRowsOf(int32_t start, int32_t stop, int32_t cellHeight) {
  const int32_t s = start, e = stop, ch = cellHeight;
  const int32_t bottom = ch - 1;
  // Bottom-anchored runs end at row 14 in a 16-row cell (the last row stays free, as on VGA).
  const int32_t anchor = ch == 16 ? 14 : bottom;
  // anchored(n) gives the n rows ending at anchor; in very short cells it can begin above row 0,
  // which the clamp before the return corrects.
  auto anchored = [&](int32_t lines) { return CursorRows{anchor - lines + 1, anchor}; };
  auto run = [&](int32_t first, int32_t last) {
    if (first >= ch) return CursorRows{};  // a start beyond the cell paints nothing
    // A stop beyond the cell is clipped, so the run still ends at the bottom row.
    return CursorRows{first, last < bottom ? last : bottom};
  };
  CursorRows rows;
  if (e == 0) {
    // A stop of 0 shows only the top row, and only when start is also 0.
    rows = s == 0 ? run(0, 0) : CursorRows{};
  } else if (e < s) {
    // A stop above the start wraps: the run goes from the stop down to the bottom row.
    rows = run(e, bottom);
  } else if (s == e) {
    rows = s < 4 ? run(s, s) : anchored(1);
  } else if (s <= 1) {
    rows = e < 4 ? run(s, e) : run(s, bottom);
  } else if (s == 2) {
    rows = e == 3 ? run(2, 3) : e == 4 ? anchored(3) : run(2, bottom);
  } else if (e == s + 1) {
    rows = anchored(2);
  } else if (e == s + 2) {
    rows = anchored(3);
  } else {
    // Any other start below stop paints the lower half of the cell, e.g. rows 8..15 of 16.
    rows = CursorRows{bottom - ch / 2 + 1, bottom};
  }
  if (rows.first < 0) rows.first = 0;
  return rows;
}

// The attribute holds the foreground in bits 0-3, the background in bits 4-6 and blink in bit 7.
// For example, 0x9E is foreground 14 over background 1, blinking; in blink phase 1 its foreground
// becomes the background, so the text vanishes.
void PaintTextCell(uint32_t* frame, int32_t frameWidth, int32_t col, int32_t row, uint8_t code,
                   uint8_t attribute, const uint32_t* palette, int32_t font, int32_t blinkPhase) {
  const int32_t cw = fontWidth[font];
  const int32_t ch = fontHeight[font];
  const int32_t doubled = GlyphPixelWidth(font);
  int32_t foreIndex = attribute & 15;
  const int32_t backIndex = (attribute >> 4) & 7;
  if ((attribute & 0x80) && blinkPhase == 1) foreIndex = backIndex;  // blinking text hides
  const uint32_t fore = palette[foreIndex];
  const uint32_t back = palette[backIndex];
  const uint8_t* glyph = GlyphPixels(font, code);
  // The offset is widened to 64 bits before multiplying, so large frames do not overflow 32-bit
  // arithmetic.
  uint32_t* out =
      frame + static_cast<int64_t>(row) * ch * frameWidth + static_cast<int64_t>(col) * cw;
  for (int32_t y = 0; y < ch; ++y, out += frameWidth) {
    // Glyph rows are 8 bytes apart, one byte per glyph pixel; a null glyph paints the whole cell
    // in the background colour.
    const uint8_t* glyphRow = glyph != nullptr ? glyph + y * 8 : nullptr;
    for (int32_t x = 0; x < cw; ++x) {
      // Dividing by doubled repeats each glyph byte across that many frame columns.
      bool on = glyphRow != nullptr && glyphRow[x / doubled] != 0;
      out[x] = on ? fore : back;
    }
  }
}

namespace {

// Paints the cursor lines of a cell in the foreground colour across the full cell width.
void PaintCursor(uint32_t* frame, int32_t frameWidth, int32_t col, int32_t row, uint32_t colour,
                 int32_t font, int32_t start, int32_t stop) {
  const int32_t cw = fontWidth[font];
  const int32_t ch = fontHeight[font];
  CursorRows rows = CursorRowsOf(start, stop, ch);
  for (int32_t y = rows.first; y <= rows.last; ++y) {
    // Cursor rows are offsets inside the cell, added to the cell's top pixel row.
    uint32_t* out =
        frame + (static_cast<int64_t>(row) * ch + y) * frameWidth + static_cast<int64_t>(col) * cw;
    for (int32_t x = 0; x < cw; ++x) out[x] = colour;
  }
}

}  // namespace

// Returns without taking a slot when cells, palette, blink phase and cursor are unchanged. Each
// ring slot keeps a TextBlockRecord of the cells its pixels show, so a reused slot can be brought
// up to date by repainting only what differs.
void BuildTextFrame(const ScreenImage* page, FrameSize size) {
  FrameBuilderState& b = frameBuilder;
  LivePageReads livePage;  // the program thread may be writing cells while they are read
  const int32_t cols = page->width;
  const int32_t rows = page->height;
  const int32_t font = page->font;
  bool incremental = previousFrameValid.load(std::memory_order_relaxed) != 0;

  const int32_t cellBytes = cols * rows * 2;
  if (cellBytes != b.previousCellsSize || b.previousCells == nullptr) {
    uint8_t* grown =
        static_cast<uint8_t*>(std::realloc(b.previousCells, cellBytes > 0 ? cellBytes : 1));
    if (grown == nullptr) CriticalErrorExit("Out of memory", "Critical Error #7");
    b.previousCells = grown;
    b.previousCellsSize = cellBytes;
    // A new page size means the kept cells describe another layout, so every cell is repainted.
    incremental = false;
  }
  // A palette change recolours every cell, so it also forces a full repaint once the new palette
  // is kept.
  if (!incremental ||
      std::memcmp(b.previousPalette, page->palette, sizeof b.previousPalette) != 0) {
    std::memcpy(b.previousPalette, page->palette, sizeof b.previousPalette);
    incremental = false;
  }
  const bool cellsDiffer =
      incremental && std::memcmp(b.previousCells, page->pixels, cellBytes) != 0;

  // Bit 3 of the frame counter flips the blink phase every 8 frames.
  const int32_t blink = (frameCounter.load(std::memory_order_relaxed) & 8) ? 1 : 0;
  int32_t cursorCol = page->cursorCol - 1;
  int32_t cursorRow = page->cursorRow - 1;
  // The page's cursor position is 1-based. With lineEndHold 2, the cursor is shown at column 0 of
  // the next row, provided that row exists.
  if (page->lineEndHold == 2 && page->cursorRow < rows) {
    cursorCol = 0;
    cursorRow = page->cursorRow;
  }
  // Packs visibility (bit 16), start (bits 8 up) and stop, so one compare catches any change of
  // cursor shape.
  const int32_t cursorLook =
      (page->cursorVisible ? 1 << 16 : 0) | (page->cursorStart << 8) | page->cursorStop;
  const bool cursorMoved = cursorCol != b.previousCursorCol || cursorRow != b.previousCursorRow ||
                           cursorLook != b.previousCursorLook;
  const bool textBlinkChanged = blink != b.previousTextBlink;
  const bool cursorBlinkChanged = blink != b.previousCursorBlink;
  if (incremental && !cellsDiffer && !textBlinkChanged && !cursorBlinkChanged && !cursorMoved) {
    return;  // nothing changed: no frame
  }

  if (!incremental) ++b.textEpoch;  // blocks painted before no longer match the page's look
  const int32_t newest = newestSlot.load(std::memory_order_relaxed);
  livePage.End();  // taking a slot may end the process
  FrameSlot* slot = TakeFrameSlot(size.width, size.height);
  const int32_t number = static_cast<int32_t>(slot - frameRing);
  TextBlockRecord& block = b.textBlocks[number];
  // How the block gets up to date. Catch-up: the recycled block shows an older text frame of
  // the same look; repaint the cells that differ from what it shows. Copy: start from the
  // newest frame and repaint what changed since it. Full: paint every cell.
  const bool catchUp = incremental && block.valid && block.epoch == b.textEpoch &&
                       block.font == font && block.cellBytes == cellBytes;
  // Copying needs a nonzero newest slot whose pixel buffer has this slot's byte size; otherwise
  // the frame is painted in full.
  if (!catchUp && incremental && newest != 0 && frameRing[newest].slotBytes == slot->slotBytes) {
    std::memcpy(slot->slotPixels, frameRing[newest].slotPixels, slot->slotBytes);
  } else if (!catchUp) {
    incremental = false;
  }
  if (block.cellBytes != cellBytes || block.cells == nullptr) {
    uint8_t* grown =
        static_cast<uint8_t*>(std::realloc(block.cells, cellBytes > 0 ? cellBytes : 1));
    if (grown == nullptr) CriticalErrorExit("Out of memory", "Critical Error #7");
    block.cells = grown;
    block.cellBytes = cellBytes;
  }

  livePage.Begin();
  const bool paintCursor = page->cursorVisible != 0 && blink == 1;
  const uint8_t* cells = page->pixels;
  uint8_t* previous = b.previousCells;
  uint8_t* shown = block.cells;
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t col = 0; col < cols; ++col) {
      const int32_t at = (row * cols + col) * 2;
      const uint8_t code = cells[at];
      const uint8_t attribute = cells[at + 1];
      const bool isCursor = col == cursorCol && row == cursorRow;
      bool redraw;
      // Catch-up compares against what this slot's pixels show. It redraws differing cells,
      // blinking cells whose phase changed, the cursor cell and the cell where the slot last drew
      // a cursor.
      if (catchUp) {
        redraw = code != shown[at] || attribute != shown[at + 1] ||
                 ((attribute & 0x80) && blink != block.blink) || isCursor ||
                 (col == block.cursorCol && row == block.cursorRow);
      } else {
        const bool wasCursor = col == b.previousCursorCol && row == b.previousCursorRow;
        redraw = !incremental || code != previous[at] || attribute != previous[at + 1] ||
                 ((attribute & 0x80) && textBlinkChanged) ||
                 (isCursor && (cursorBlinkChanged || cursorMoved)) || (wasCursor && cursorMoved);
      }
      // previousCells is written for every cell, redrawn or not, so after the loop it matches the
      // page, and block.cells copies it.
      previous[at] = code;
      previous[at + 1] = attribute;
      if (!redraw) continue;
      PaintTextCell(slot->slotPixels, size.width, col, row, code, attribute, b.previousPalette,
                    font, blink);
      if (isCursor && paintCursor) {
        // paintCursor needs blink phase 1, so the cursor shows in the cell's foreground colour
        // even while blinking text in that cell is hidden.
        PaintCursor(slot->slotPixels, size.width, col, row, b.previousPalette[attribute & 15], font,
                    page->cursorStart, page->cursorStop);
      }
    }
  }
  std::memcpy(shown, previous, cellBytes);
  block.valid = true;
  block.epoch = b.textEpoch;
  block.font = font;
  block.blink = blink;
  // -1 records that no cursor was painted, so a later catch-up has no cursor cell to erase.
  block.cursorCol = paintCursor ? cursorCol : -1;
  block.cursorRow = paintCursor ? cursorRow : -1;
  b.previousTextBlink = blink;
  b.previousCursorBlink = blink;
  b.previousCursorCol = cursorCol;
  b.previousCursorRow = cursorRow;
  b.previousCursorLook = cursorLook;
  PublishFrame(slot);
}

}  // namespace runtime
