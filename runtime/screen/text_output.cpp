// Text output on the write page: PRINT's items, separators, wrapping and scrolling.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ground/ground.h"
#include "platform/platform.h"
#include "screen/screen_internal.h"
#include "screen/text_watch.h"
#include "values/values.h"

namespace runtime {

// ---- State ----------------------------------------------------------------------------------

uint8_t controlCharsOff = 0;      // control characters print as glyphs
// While nonzero, PrintBytes stores codes below 32 as glyphs instead of interpreting them;
// DrawKeyLine sets it around the key texts it draws.
uint8_t literalControlChars = 0;  // set while the function-key line is drawn
uint8_t keyLineOn = 0;            // function-key line shown
// When set, the next DrawKeyLine clears it and draws only if keyLineOn is set; otherwise
// DrawKeyLine draws only when keyLineOn differs from keyLineShown.
uint8_t keyLineForce = 0;         // next DrawKeyLine redraws
uint8_t keyLineShown = 0;         // keyLineOn at the last unforced DrawKeyLine

// Builds the text attribute byte: foreground bits 0-3 stay in bits 0-3, foreground bit 4 becomes
// bit 7 (16 x 8 = 128), and the background is shifted into bits 4 and up. Example: fore 20, back 1
// gives (2 + 16) x 8 + 4 = 148 = 0x94.
uint8_t TextAttribute(uint32_t foreColour, uint32_t backColour) {
  return static_cast<uint8_t>(((backColour * 2 + (foreColour & 16)) * 8) + (foreColour & 15));
}

// printBottom is clamped first, so printTop is clamped against the already valid bottom. rows is
// at least 1, so each clamp has lo <= hi. The cursor row is kept in the grid, not in the print
// area.
void KeepTextStateInGrid(ScreenImage* page) {
  const int32_t cols = TextColumns(page);
  const int32_t rows = std::max(1, TextRows(page));
  page->printBottom = static_cast<int16_t>(std::clamp<int32_t>(page->printBottom, 1, rows));
  page->printTop = static_cast<int16_t>(std::clamp<int32_t>(page->printTop, 1, page->printBottom));
  page->cursorRow = static_cast<int16_t>(std::clamp<int32_t>(page->cursorRow, 1, rows));
  page->cursorCol =
      static_cast<int16_t>(std::clamp<int32_t>(page->cursorCol, 1, std::max(1, cols)));
}

namespace {

// Moves the print area up by one text row in one block move and blanks its last row.
void ScrollPrintArea(ScreenImage* page) {
  const int32_t top = page->printTop;
  const int32_t bottom = page->printBottom;
  // If the print area reaches past the rows the image holds (TextRows below 1 while printBottom
  // was clamped to at least 1), nothing is moved.
  if (bottom > TextRows(page)) return;  // an image smaller than one text row
  if (page->isText != 0) {
    // A text page stores two bytes per cell, character then attribute, and width counts columns.
    const size_t rowBytes = static_cast<size_t>(page->width) * 2;
    uint8_t* first = page->pixels + (top - 1) * rowBytes;
    // The regions overlap, hence memmove. Rows top+1..bottom move to top..bottom-1; when top
    // equals bottom, zero bytes move and only the row is blanked.
    std::memmove(first, first + rowBytes, (bottom - top) * rowBytes);
    // Unlike TextAttribute, the background is masked to bits 4-6 and the blink bit comes from
    // foreground >= 16. Example: back 1, fore 7 gives 0x17.
    uint8_t attribute =
        static_cast<uint8_t>(((page->backColour * 16) & 0x70) | (page->foreColour & 15) |
                             (page->foreColour >= 16 ? 0x80 : 0));
    uint8_t* last = page->pixels + (bottom - 1) * rowBytes;
    for (size_t c = 0; c < rowBytes; c += 2) {
      last[c] = 32;
      last[c + 1] = attribute;
    }
    return;
  }
  const int32_t cellHeight = CellHeight(page->font);
  const size_t lineBytes = static_cast<size_t>(page->width) * page->bytesPerPixel;
  const size_t textRowBytes = lineBytes * cellHeight;
  uint8_t* first = page->pixels + (top - 1) * textRowBytes;
  std::memmove(first, first + textRowBytes, (bottom - top) * textRowBytes);
  uint8_t* last = page->pixels + (bottom - 1) * textRowBytes;
  // 32-bit pages get the full background colour in every pixel; narrower pages get the colour's
  // low bits through colourMask in every byte.
  if (page->bytesPerPixel == 4) {
    const size_t count = textRowBytes / 4;
    const uint32_t colour = page->backColour;
    for (size_t i = 0; i < count; ++i) std::memcpy(last + 4 * i, &colour, 4);
  } else {
    std::memset(last, static_cast<int>(page->backColour & page->colourMask), textRowBytes);
  }
}

// The ordinary-byte step of PRINT: store, advance, wrap or park. Returns true when the byte
// ended the line by wrapping.
bool PrintOrdinary(ScreenImage* page, int32_t code, bool lastByte, bool newline) {
  // PutChar writes at the cursor of writePage.image, and drops the character if the cursor is
  // outside the grid.
  PutChar(code);
  page->cursorCol++;
  const int32_t cols = TextColumns(page);
  if (page->cursorCol <= cols) return false;
  // Past the last column: wrap now if more bytes follow or a newline was asked for. Otherwise park
  // on the last column with lineEndHold set, so the next output first starts a new line. Example:
  // 80 columns, 80 bytes without newline leave cursorCol 80 and lineEndHold 1.
  if (newline || !lastByte) {
    NewLine();
    return true;
  }
  page->cursorCol = static_cast<int16_t>(std::max(1, cols));
  page->lineEndHold = 1;
  return false;
}

// Interprets a control character; false when it is to be printed as a glyph.
bool ControlCharacter(ScreenImage* page, uint8_t code, bool lastByte, bool newline, bool* wrapped) {
  const int32_t cols = TextColumns(page);
  switch (code) {
    case 28:  // cursor right
      // Cursor right at the bottom-right corner of the print area does nothing, so it never
      // scrolls.
      if (page->cursorRow >= page->printBottom && page->cursorCol >= cols) return true;
      if (++page->cursorCol > cols) {
        page->cursorCol = 1;
        page->cursorRow++;
        KeepTextStateInGrid(page);
      }
      return true;
    case 29:  // cursor left
      // At column 1, cursor left stays put on the top print row or below the print area; elsewhere
      // it wraps to the last column of the row above.
      if (page->cursorCol == 1 &&
          (page->cursorRow == page->printTop || page->cursorRow > page->printBottom)) {
        return true;
      }
      if (--page->cursorCol < 1) {
        page->cursorCol = static_cast<int16_t>(cols);
        page->cursorRow--;
        KeepTextStateInGrid(page);
      }
      return true;
    case 30:  // cursor up
      // Cursor up and down only move within the print area.
      if (page->printTop < page->cursorRow && page->cursorRow <= page->printBottom) {
        page->cursorRow--;
      }
      return true;
    case 31:  // cursor down
      if (page->printTop <= page->cursorRow && page->cursorRow < page->printBottom) {
        page->cursorRow++;
      }
      return true;
    case 12:  // form feed
      // Form feed clears as CLS without arguments does.
      ClsStatement(0, 0, 0);
      return true;
    case 11:  // home
      page->cursorCol = 1;
      page->cursorRow = page->printTop;
      return true;
    // Each pass prints one space; the loop stops after the space printed at a column that is a
    // multiple of 8. Example: from column 3 spaces land on 3..8 and the cursor ends at 9; from
    // column 8, one space moves it to 9.
    case 9: {  // tab: spaces up to the next column 9, 17, 25, ...
      int32_t before;
      do {
        before = page->cursorCol;
        *wrapped = PrintOrdinary(page, 32, lastByte, newline);
        // A tab that reaches the end of the line ends there (narrow pages would never
        // reach a multiple of 8).
      } while (before % 8 != 0 && page->lineEndHold == 0 && !*wrapped);
      return true;
    }
    case 7:  // bell: a pause instead of a sound
      Sleep(250);
      return true;
    case 10:
    case 13:
      NewLine();
      return true;
    default:
      return false;
  }
}

}  // namespace

void PutChar(int32_t code) {
  ScreenImage* page = writePage.image;
  if (page == nullptr) return;
  // A cursor outside the grid draws nothing and is left unchanged.
  if (page->cursorCol < 1 || page->cursorRow < 1 || page->cursorCol > TextColumns(page) ||
      page->cursorRow > TextRows(page)) {
    return;
  }
  if (page->isText != 0) {
    uint8_t* cell =
        page->pixels +
        ((page->cursorRow - 1) * static_cast<size_t>(page->width) + (page->cursorCol - 1)) * 2;
    cell[0] = static_cast<uint8_t>(code);
    cell[1] = TextAttribute(page->foreColour, page->backColour);
    return;
  }
  // Graphics pages draw the character through DrawGlyph.
  DrawGlyph(code);
}

void NewLine() {
  if (ErrorPending()) return;
  ScreenImage* page = writePage.image;
  if (page == nullptr) return;
  KeepTextStateInGrid(page);
  // The watcher hears of the row being left before the cursor moves.
  if (textRowWatch.rowLeft != nullptr) {
    textRowWatch.rowLeft(page, page->cursorRow);
  }
  page->lineEndHold = 0;
  page->cursorCol = 1;
  page->cursorRow++;
  if (page->cursorRow <= page->printBottom) return;
  // The scroll watcher is called before the rows move, so it still sees the old contents.
  if (textRowWatch.rowsScrolling != nullptr) {
    textRowWatch.rowsScrolling(page, page->printTop, page->printBottom);
  }
  ScrollPrintArea(page);
  // After a scroll the cursor stays on the bottom print row.
  page->cursorRow = page->printBottom;
}

void PrintBytes(const uint8_t* bytes, int32_t length, bool newline) {
  if (ErrorPending()) return;
  ScreenImage* page = writePage.image;
  if (page == nullptr) return;
  KeepTextStateInGrid(page);
  // A held line end starts a new line before any bytes. For an empty print with newline only the
  // hold is cleared, so the single NewLine at the end gives one new line, not two.
  if (page->lineEndHold != 0) {
    if (length > 0) {
      page->lineEndHold = 0;
      NewLine();
    } else if (newline) {
      page->lineEndHold = 0;
    }
  }
  bool wrapped = false;
  for (int32_t i = 0; i < length; ++i) {
    const uint8_t code = bytes[i];
    const bool lastByte = i == length - 1;
    wrapped = false;
    // Control codes are interpreted only while both flags are zero; a code ControlCharacter
    // rejects falls through to be printed.
    if (code < 32 && controlCharsOff == 0 && literalControlChars == 0 &&
        ControlCharacter(page, code, lastByte, newline, &wrapped)) {
      // The control handler can run CLS, so the page is read again from writePage.
      page = writePage.image;
      continue;
    }
    // wrapped reflects only the last byte; if that byte already started a new line, the closing
    // NewLine is skipped.
    wrapped = PrintOrdinary(page, code, lastByte, newline);
  }
  if (newline && !wrapped) NewLine();
}

void PrintString(BasicString* text, bool newline) {
  if (text == nullptr) {
    PrintBytes(nullptr, 0, newline);
    return;
  }
  PrintBytes(text->text, text->length, newline);
}

void PrintFitLength(int32_t length) {
  if (ErrorPending()) return;
  ScreenImage* page = writePage.image;
  // No line break is forced at column 1 or while a line end is held, since the item starts a new
  // line anyway.
  if (page == nullptr || page->lineEndHold != 0 || page->cursorCol == 1) return;
  if (page->isText != 0) {
    // On a text page the item fits when cursorCol + length - 1 <= width. Example: width 80, column
    // 75, length 7 gives 81, so a new line starts. 64-bit sums keep large lengths from
    // overflowing.
    if (static_cast<int64_t>(page->cursorCol) + length - 1 > page->width) NewLine();
    return;
  }
  // On graphics pages the used width comes from the font's cell width and the item is counted at 8
  // pixels per character.
  const int64_t used = static_cast<int64_t>(page->cursorCol - 1) * CellWidth(page->font);
  if (used + static_cast<int64_t>(length) * 8 > page->width) NewLine();
}

void PrintFit(BasicString* text) {
  PrintFitLength(text == nullptr ? 0 : text->length);
}

void PrintComma() {
  if (ErrorPending()) return;
  ScreenImage* page = writePage.image;
  if (page == nullptr) return;
  // A held line end is turned into a new line and nothing else is printed for the comma.
  if (page->lineEndHold != 0) {
    NewLine();
    page->lineEndHold = 0;
    return;
  }
  static const uint8_t space = ' ';
  const int32_t cols = TextColumns(page);
  // Spaces go out until the cursor reaches the start of a 14-column zone (1, 15, 29, ...) that
  // leaves at least 14 columns, wraps to column 1, or reaches the last column. Example with 80
  // columns: from column 5 it stops at 15; from 70 it runs to 80.
  for (;;) {
    PrintBytes(&space, 1, false);
    page = writePage.image;
    const int32_t col = page->cursorCol;
    if (col == 1) break;
    if ((col - 1) % 14 == 0 && col <= cols - 13) break;
    if (col >= cols) break;
  }
}

// ---- PRINT helpers for translated code -----------------------------------------------------

void PrintItem(BasicString* text) {
  PrintFit(text);
  PrintString(text, false);
}

void PrintItem(const char* text) {
  // text must be NUL-terminated; its length is used both for the fit check and the print.
  const auto length = static_cast<int32_t>(std::strlen(text));
  PrintFitLength(length);
  PrintBytes(reinterpret_cast<const uint8_t*>(text), length, false);
}

namespace {

// A number is printed as one item: its STR$ text followed by one space.
void PrintNumberText(BasicString* text) {
  if (ErrorPending() || text == nullptr) return;
  static const uint8_t space = ' ';
  // The fit check counts the trailing space, so a number and its space stay on one line.
  PrintFitLength(text->length + 1);
  PrintBytes(text->text, text->length, false);
  PrintBytes(&space, 1, false);
}

}  // namespace

void PrintSingle(float value) {
  PrintNumberText(StrSingle(value));
}
void PrintDouble(double value) {
  PrintNumberText(StrDouble(value));
}
void PrintInteger(int16_t value) {
  PrintNumberText(StrInteger(value));
}
void PrintLong(int32_t value) {
  PrintNumberText(StrLong(value));
}
// Zero bytes with newline: ends the current line, or turns a held line end into one new line.
void PrintEnd() {
  PrintBytes(nullptr, 0, true);
}

}  // namespace runtime
