// Text statements: CLS, LOCATE, COLOR, VIEW PRINT, control characters, the function-key line.
#include <algorithm>
#include <cstring>

#include "ground/ground.h"
#include "screen/screen_internal.h"
#include "screen/text_watch.h"
#include "values/values.h"

namespace runtime {

namespace {

// Fills text rows first..last (1-based, inclusive) of a text page with spaces of attribute.
void FillTextRows(ScreenImage* page, int32_t first, int32_t last, uint8_t attribute) {
  // Rows are clamped to 1..height, the row count of a text page; an empty range leaves the loop
  // without filling.
  first = std::max(first, 1);
  last = std::min(last, static_cast<int32_t>(page->height));
  for (int32_t row = first; row <= last; ++row) {
    // Each text row is width cells of two bytes: character, then attribute.
    uint8_t* cell = page->pixels + (row - 1) * static_cast<size_t>(page->width) * 2;
    for (int32_t col = 0; col < page->width; ++col) {
      cell[2 * col] = 32;
      cell[2 * col + 1] = attribute;
    }
  }
}

// Fills pixel rows first..last (0-based, inclusive, clamped to the page) across the whole
// width; one-byte pages store the colour's low bits, 32-bit pages replace the pixels.
void FillPixelRows(ScreenImage* page, int32_t first, int32_t last, uint32_t colour) {
  first = std::max(first, 0);
  last = std::min(last, static_cast<int32_t>(page->height) - 1);
  // A range that lies wholly outside the page, or is reversed, fills nothing.
  if (first > last) return;
  const size_t lineBytes = static_cast<size_t>(page->width) * page->bytesPerPixel;
  uint8_t* start = page->pixels + first * lineBytes;
  const size_t bytes = (last - first + 1) * lineBytes;
  if (page->bytesPerPixel == 4) {
    for (size_t i = 0; i < bytes; i += 4) std::memcpy(start + i, &colour, 4);
  } else {
    std::memset(start, static_cast<int>(colour & page->colourMask), bytes);
  }
}

}  // namespace

// ---- CLS ------------------------------------------------------------------------------------

void ClsStatement(int32_t method, uint32_t colour, uint32_t passed) {
  if (ErrorPending()) return;
  ScreenImage* page = writePage.image;
  if (page == nullptr) return;
  // passed carries one bit per argument given; arguments without their bit are ignored.
  const bool methodPassed = (passed & kClsMethodGiven) != 0;
  const bool colourPassed = (passed & kClsColourGiven) != 0;
  // On pages other than 32-bit the colour must fit colourMask; the method must be 0, 1 or 2.
  // Either failure raises Illegal function call and changes nothing.
  if ((colourPassed && page->bitsPerPixel != 32 && colour > page->colourMask) ||
      (methodPassed && (method < 0 || method > 2))) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  const uint32_t fill = colourPassed ? colour : page->backColour;
  KeepTextStateInGrid(page);
  // CLS 1 leaves a text page as it is.
  const bool clears = !(methodPassed && method == 1 && page->isText != 0);
  // The watcher is told rows printTop..printBottom for CLS 2 and rows 1..TextRows for any other
  // clearing.
  if (textRowWatch.rowsClearing != nullptr && clears) {
    const bool printArea = methodPassed && method == 2;
    textRowWatch.rowsClearing(page, printArea ? page->printTop : 1,
                              printArea ? page->printBottom : TextRows(page));
  }
  // The cursor is reset before the method is looked at, so CLS 1 on a text page still homes it.
  page->cursorCol = 1;
  page->cursorRow = page->printTop;
  page->lineEndHold = 0;  // the next PRINT starts on the cleared top row
  page->turnAngle = 0;
  page->drawScale = 1.0;

  if (page->isText != 0) {
    // fill's low 3 bits become the background, foreground bit 4 becomes the blink bit (16 x 8 =
    // 128), and the foreground's low nibble is kept. Example: fill 1, fore 14 gives 0x1E.
    const auto attribute = static_cast<uint8_t>((fill & 7) * 16 + (page->foreColour & 16) * 8 +
                                                (page->foreColour & 15));
    if (methodPassed && method == 1) return;
    if (methodPassed && method == 2) {
      FillTextRows(page, page->printTop, page->printBottom, attribute);
      return;
    }
    // CLS 0 blanks every row. With no method, the print area and the last row are blanked, then
    // the key line is redrawn.
    if (methodPassed) {
      FillTextRows(page, 1, page->height, attribute);
    } else {
      FillTextRows(page, page->printTop, page->printBottom, attribute);
      FillTextRows(page, page->height, page->height, attribute);
    }
    // Forcing makes DrawKeyLine redraw the line it just blanked, even if its on/off state has not
    // changed.
    keyLineForce = 1;
    DrawKeyLine();
    return;
  }

  const int32_t cellHeight = CellHeight(page->font);
  if (methodPassed && method == 2) {
    FillPixelRows(page, (page->printTop - 1) * cellHeight, page->printBottom * cellHeight - 1,
                  fill);
    return;
  }
  // With no method or CLS 1 and a coordinate mapping, only the window box is filled, with noBlend
  // forced on for the fill and restored afterwards; page is read again after FillBox.
  if ((!methodPassed || method == 1) && page->coordMapping != 0) {
    const uint8_t noBlend = page->noBlend;
    page->noBlend = 1;
    FillBox(page->windowX1, page->windowY1, page->windowX2, page->windowY2, fill);
    page = writePage.image;
    page->noBlend = noBlend;
  } else {
    FillPixelRows(page, 0, page->height - 1, fill);
  }
  // The graphics cursor goes to the middle of the view (in window coordinates with WINDOW).
  const int32_t middleX = (page->viewX2 - page->viewX1 + 1) / 2;
  const int32_t middleY = (page->viewY2 - page->viewY1 + 1) / 2;
  // With mapping 2 the middle is mapped back into window coordinates by undoing scale and offset;
  // zero scales are skipped to avoid dividing by zero.
  if (page->coordMapping == 2 && page->scaleX != 0 && page->scaleY != 0) {
    page->penX = (static_cast<float>(middleX) - page->scaleAddX) / page->scaleX;
    page->penY = (static_cast<float>(middleY) - page->scaleAddY) / page->scaleY;
  } else {
    page->penX = static_cast<float>(middleX);
    page->penY = static_cast<float>(middleY);
  }
  keyLineForce = 1;
  DrawKeyLine();
}

// ---- LOCATE ---------------------------------------------------------------------------------

void LocateStatement(int32_t row, int32_t column, int32_t visible, int32_t start, int32_t stop,
                     uint32_t passed) {
  if (ErrorPending()) return;
  ScreenImage* page = writePage.image;
  if (page == nullptr) return;
  const bool rowPassed = (passed & kLocateRowGiven) != 0;
  const bool columnPassed = (passed & kLocateColumnGiven) != 0;
  const bool visiblePassed = (passed & kLocateCursorGiven) != 0;
  const bool startPassed = (passed & kLocateStartGiven) != 0;
  const bool stopPassed = (passed & kLocateStopGiven) != 0;
  int32_t rows = TextRows(page);
  int32_t cols = TextColumns(page);

  if (rowPassed) {
    // A row above the print area raises Illegal function call.
    if (row < page->printTop) {
      RaiseError(kIllegalFunctionCall);
      return;
    }
    // A row below the print area that is not the last row is allowed only on the start-up text
    // screen, which then grows to 50 rows.
    if (row != rows && row > page->printBottom) {
      // The start-up screen grows to 80 x 50 for a row below 25, keeping its text.
      const bool tallText =
          tallTextAllowed != 0 && page->isText != 0 && (page->flags & ScreenPage) != 0;
      // The grow permission is used up by this attempt, whether or not it succeeds.
      tallTextAllowed = 0;
      if (!tallText || row > 50 || (columnPassed && (column < 1 || column > cols))) {
        RaiseError(kIllegalFunctionCall);
        return;
      }
      // 4000 bytes hold 80 x 25 cells of two bytes; they are copied out before WIDTH resizes the
      // screen and copied back after.
      static uint8_t savedCells[4000];
      std::memcpy(savedCells, textMemory, sizeof savedCells);
      const uint32_t fore = page->foreColour;
      const uint32_t back = page->backColour;
      WidthStatement(0, 80, 50, kWidthColumnsGiven | kWidthRowsGiven);
      if (ErrorPending()) return;
      std::memcpy(textMemory, savedCells, sizeof savedCells);
      // WIDTH replaces the write page, so the page and its grid size are read again and the
      // colours restored.
      page = writePage.image;
      page->foreColour = fore;
      page->backColour = back;
      rows = TextRows(page);
      cols = TextColumns(page);
    }
  }
  if ((columnPassed && (column < 1 || column > cols)) ||
      (visiblePassed && static_cast<uint32_t>(visible) > 1) ||
      (startPassed && static_cast<uint32_t>(start) > 31) ||
      (stopPassed && static_cast<uint32_t>(stop) > 31)) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  // Position changes happen only after all checks pass, so a failing LOCATE moves nothing.
  if (rowPassed) {
    page->cursorRow = static_cast<int16_t>(row);
    page->lineEndHold = 0;
  }
  if (columnPassed) {
    page->cursorCol = static_cast<int16_t>(column);
    page->lineEndHold = 0;
  }
  // A LOCATE without a position marks a held line end with 2 instead of 1.
  if (!rowPassed && !columnPassed && page->lineEndHold != 0) page->lineEndHold = 2;

  // Cursor looks belong to the screen: every page of it follows the write page.
  const bool allPages = (page->flags & ScreenPage) != 0;
  if (visiblePassed) page->cursorVisible = visible != 0 ? 1 : 0;
  if (startPassed) page->cursorStart = static_cast<uint8_t>(start);
  if (stopPassed) page->cursorStop = static_cast<uint8_t>(stop);
  if (allPages) {
    // Entries of 0 in pageTable are skipped; each other listed image gets the cursor looks just
    // set, including the write page itself if listed.
    for (int32_t n = 0; n < pageTableSize; ++n) {
      if (pageTable[n] == 0) continue;
      ScreenImage* other = &imageTable[pageTable[n]];
      if (visiblePassed) other->cursorVisible = page->cursorVisible;
      if (startPassed || stopPassed) {
        other->cursorStart = page->cursorStart;
        other->cursorStop = page->cursorStop;
      }
    }
  }
}

// ---- COLOR ----------------------------------------------------------------------------------

void ColorStatement(uint32_t foreground, uint32_t background, uint32_t /*border*/,
                    uint32_t passed) {
  if (ErrorPending()) return;
  ScreenImage* page = writePage.image;
  if (page == nullptr) return;
  const bool forePassed = (passed & kColorForegroundGiven) != 0;
  const bool backPassed = (passed & kColorBackgroundGiven) != 0;
  // Giving a border colour always raises Illegal function call.
  if ((passed & kColorBorderGiven) != 0) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  // Highest foreground and background of the mode; UINT32_MAX accepts anything.
  uint32_t foreMax = 15;
  uint32_t backMax = 15;
  switch (page->mode) {
    case 0:
      foreMax = 31;
      break;
    case 1:
      // Mode 1 accepts any background, since only its lowest bit is used.
      backMax = UINT32_MAX;
      break;
    case 2:
      foreMax = 1;
      break;
    case 9:
      backMax = 63;
      break;
    case 10:
      foreMax = 3;
      backMax = 8;
      break;
    case 11:
      foreMax = 1;
      backMax = 1;
      break;
    case 13:
    case 256:
      foreMax = 255;
      backMax = 255;
      break;
    case 32:
      foreMax = UINT32_MAX;
      backMax = UINT32_MAX;
      break;
    default:
      break;  // 7, 8, 12
  }
  // A value above the mode's maximum raises Illegal function call before anything changes.
  if ((forePassed && foreground > foreMax) || (backPassed && background > backMax)) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  uint32_t* palette = page->palette;
  switch (page->mode) {
    case 0:
      // In mode 0 only the low 3 bits of the background are kept; the foreground, up to 31, is
      // stored later with bit 4 as blink.
      if (backPassed) page->backColour = background & 7;
      break;
    case 1:
      // The foreground picks the background colour, the background the colour set.
      if (forePassed) palette[0] = vgaPalette[foreground];
      if (backPassed) {
        const bool odd = (background & 1) != 0;
        palette[1] = vgaPalette[odd ? 3 : 2];
        palette[2] = vgaPalette[odd ? 5 : 4];
        palette[3] = vgaPalette[odd ? 7 : 6];
      }
      return;
    case 2:
    case 7:
    case 8:
      // Modes 2, 7 and 8 change palette entry 0 to vgaPalette entry background; mode 9 takes it
      // from the 64-entry egaPalette.
      if (backPassed) palette[0] = vgaPalette[background];
      break;
    case 9:
      if (backPassed) palette[0] = egaPalette[background];
      break;
    case 10:
      // Mode 10 stores the pseudo-colour number (0..8) itself in entry 4, not an ARGB colour.
      if (backPassed) palette[4] = background;
      break;
    default:  // 11, 12, 13, 256, 32
      // The remaining modes store the background value directly as the page's background colour.
      if (backPassed) page->backColour = background;
      break;
  }
  if (forePassed) page->foreColour = foreground;
}

// ---- VIEW PRINT -----------------------------------------------------------------------------

void ViewPrintStatement(int32_t top, int32_t bottom, uint32_t passed) {
  if (ErrorPending()) return;
  ScreenImage* page = writePage.image;
  if (page == nullptr) return;
  const int32_t rows = TextRows(page);
  // With arguments, 1 <= top <= bottom <= rows must hold; without them the print area becomes the
  // whole page.
  if (passed != 0) {
    if (top < 1 || top > rows || bottom < top || bottom > rows) {
      RaiseError(kIllegalFunctionCall);
      return;
    }
    page->printTop = static_cast<int16_t>(top);
    page->printBottom = static_cast<int16_t>(bottom);
  } else {
    page->printTop = 1;
    page->printBottom = static_cast<int16_t>(std::max(1, rows));
  }
  // The cursor goes to the start of the new print area and any held line end is dropped.
  page->cursorRow = page->printTop;
  page->cursorCol = 1;
  page->lineEndHold = 0;
}

// ---- Control characters and the function-key line ------------------------------------------

void ControlCharsStatement(int32_t value) {
  if (ErrorPending()) return;
  // Only value 2 switches interpretation off; any other value switches it back on.
  controlCharsOff = value == 2 ? 1 : 0;
}

void KeyLineStatement(bool on) {
  if (ErrorPending()) return;
  keyLineOn = on ? 1 : 0;
  // Without keyLineForce, DrawKeyLine draws only if this changed the state from the one last
  // shown.
  DrawKeyLine();
}

namespace {

// The glyph shown for a control code inside a function-key text.
uint8_t KeyLineGlyph(uint8_t code) {
  // Maps the control codes 7-13 and 28-31 to the glyph codes drawn for them; other bytes are drawn
  // as they are.
  switch (code) {
    case 7:
      return 14;
    case 8:
      return 254;
    case 9:
      return 26;
    case 10:
      return 60;
    case 11:
      return 127;
    case 12:
      return 22;
    case 13:
      return 27;
    case 28:
      return 16;
    case 29:
      return 17;
    case 30:
      return 24;
    case 31:
      return 25;
    default:
      return code;
  }
}

// Moves the write page's cursor and stores the character there; DrawKeyLine restores the cursor
// afterwards.
void PutCharAt(ScreenImage* page, int32_t col, int32_t row, uint8_t code) {
  page->cursorCol = static_cast<int16_t>(col);
  page->cursorRow = static_cast<int16_t>(row);
  PutChar(code);
}

}  // namespace

void DrawKeyLine() {
  // A forced call clears the flag and draws only when the line is on, leaving keyLineShown as it
  // was. An unforced call draws only on a change and records the new state.
  if (keyLineForce != 0) {
    keyLineForce = 0;
    if (keyLineOn == 0) return;
  } else {
    if (keyLineOn == keyLineShown) return;
    keyLineShown = keyLineOn;
  }
  // The line is always drawn on pageTable[0]; the write-page role is saved here and restored at
  // the end.
  if (pageTableSize < 1 || !ValidImageIndex(pageTable[0])) return;
  const PageRole savedRole = writePage;
  SetWritePage(pageTable[0]);
  ScreenImage* page = writePage.image;
  const int16_t savedCol = page->cursorCol;
  const int16_t savedRow = page->cursorRow;
  const uint8_t savedHold = page->lineEndHold;
  const uint32_t savedFore = page->foreColour;
  const uint32_t savedBack = page->backColour;
  const int32_t rows = TextRows(page);
  const int32_t cols = TextColumns(page);

  // The last row is blanked first: with spaces in the current colours on text pages, with the
  // background (made opaque on 32-bit pages) on graphics pages.
  if (page->isText != 0) {
    for (int32_t col = 1; col <= cols; ++col) PutCharAt(page, col, rows, 32);
  } else {
    const int32_t cellHeight = CellHeight(page->font);
    const uint32_t fill =
        page->bytesPerPixel == 4 ? (page->backColour | 0xFF000000u) : page->backColour;
    FillPixelRows(page, (rows - 1) * cellHeight, rows * cellHeight - 1, fill);
  }

  if (keyLineOn != 0) {
    // Twelve entries of cols/12 columns each; if that is 7 or less, entries are 8 wide and only
    // cols rounded down to a multiple of 8 is used. Example: 80 columns give width 8 and 10
    // entries, since entry 11 would start at column 81.
    int32_t width = cols / 12;
    int32_t usable = 12 * width;
    if (width <= 7) {
      width = 8;
      usable = (cols / 8) * 8;
    }
    if (cols < 8) width = usable = cols;
    literalControlChars = 1;
    // Keys 11 and 12 read their text from keyTraps entries 30 and 31.
    static const int32_t kKeyEntries[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 30, 31};
    for (int32_t k = 1; k <= 12; ++k) {
      int32_t col = (k - 1) * width + 1;
      // An entry starting at or past the usable width ends the line; end leaves the entry's last
      // column empty as a gap.
      if (col >= usable) break;
      const int32_t end = k * width - 1;
      char number[4];
      // Keys 1-9 print one digit ('0' + k); keys 10-12 print '1' then k % 10.
      const int32_t digits = k >= 10 ? 2 : 1;
      number[0] = static_cast<char>(k >= 10 ? '1' : '0' + k);
      number[1] = static_cast<char>('0' + k % 10);
      page->foreColour = savedFore;
      page->backColour = savedBack;
      for (int32_t d = 0; d < digits && col <= cols; ++d) PutCharAt(page, col++, rows, number[d]);
      // The text pointer is read with acquire ordering; an empty or missing text shows only the
      // key number.
      const BasicString* text = keyTraps[kKeyEntries[k - 1]].text.load(std::memory_order_acquire);
      if (text == nullptr || text->length == 0) continue;
      if (page->isText != 0) {
        // On text pages the key text is shown in swapped colours: 0 on 7 when the saved background
        // is 0, otherwise 7 on 0.
        page->foreColour = savedBack == 0 ? 0 : 7;
        page->backColour = savedBack == 0 ? 7 : 0;
      }
      for (int32_t i = 0; col <= end && col <= cols; ++i, ++col) {
        // Texts shorter than the entry are padded with spaces up to end; longer ones are cut off.
        const uint8_t code = i < text->length ? KeyLineGlyph(text->text[i]) : 32;
        PutCharAt(page, col, rows, code);
      }
    }
    literalControlChars = 0;
  }

  // Cursor, held line end, colours and write page are all restored, so drawing the key line leaves
  // output state unchanged.
  page->cursorCol = savedCol;
  page->cursorRow = savedRow;
  page->lineEndHold = savedHold;
  page->foreColour = savedFore;
  page->backColour = savedBack;
  writePage = savedRole;
}

}  // namespace runtime
