// Screen modes and pages: SCREEN, WIDTH, PCOPY, PALETTE, the reset of RUN and start-up.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ground/ground.h"
#include "screen/screen_internal.h"
#include "screen/text_watch.h"
#include "values/numeric_functions.h"

namespace runtime {

// ---- State ----------------------------------------------------------------------------------

int32_t pendingTextCols = -1;  // WIDTH's request for the next SCREEN 0; -1 none
// Rows and font handle of the same WIDTH request; ChooseTextGrid reads all three pending values
// and sets each back to -1, whichever branch it takes.
int32_t pendingTextRows = -1;
int32_t pendingTextFont = -1;
uint8_t page0IsImage = 0;       // page 0 is a free image given to SCREEN
// Cleared again by any SCREEN other than a plain SCREEN 0, and by every screen WIDTH.
uint8_t tallTextAllowed = 0;    // set by start-up after its SCREEN 0
// BuildTextScreen frames its first pages here at pageBytes apart: an 80 x 25 grid uses 4096 bytes
// a page, so 65536 / 4096 = 16 and all eight pages fit.
uint8_t textMemory[65536];      // text pages of the usual sizes
uint8_t vgaMemory[64000];       // the SCREEN 13 page
int32_t printerLineWidth = 80;  // WIDTH LPRINT

namespace {

// Largest text grid WIDTH builds (a frame of 255 x 255 cells is already 2040 x 4080 pixels).
constexpr int32_t MaxTextCells = 255;

// A failed allocation while a screen is being built leaves no usable screen: critical.
int32_t MustBuild(int32_t index) {
  // Index 0 is the failure value of ImageFrame and ImageNew; raising the error here lets the
  // builders simply return 0.
  if (index == 0) RaiseError(kImageTableExhausted);
  return index;
}

// Never shrinks. Entries beyond the old size are zeroed (page not built). When realloc fails, the
// old table and pageTableSize stay unchanged.
bool GrowPageTable(int32_t entries) {
  if (pageTableSize >= entries) return true;
  auto* grown = static_cast<int32_t*>(
      std::realloc(pageTable, static_cast<size_t>(entries) * sizeof(int32_t)));
  if (grown == nullptr) return false;
  for (int32_t i = pageTableSize; i < entries; ++i) grown[i] = 0;
  pageTable = grown;
  pageTableSize = entries;
  return true;
}

// Frees every page of the screen; a free image that served as page 0 survives as an image.
void FreeAllScreenPages() {
  // The text watch is told that every row of each built page is cleared before any page is freed,
  // so the page records it is given are still valid.
  if (textRowWatch.rowsClearing != nullptr) {
    for (int32_t n = 0; n < pageTableSize; ++n) {
      if (pageTable[n] == 0) continue;
      const ScreenImage* page = &imageTable[pageTable[n]];
      textRowWatch.rowsClearing(page, 1, TextRows(page));
    }
  }
  // Pages above 0 are freed first; page 0 needs its own rule because it may be a program's image.
  for (int32_t n = pageTableSize - 1; n >= 1; --n) {
    if (pageTable[n] != 0) FreeImageMemory(pageTable[n]);
  }
  if (pageTableSize >= 1 && pageTable[0] != 0) {
    // Only the ScreenPage flag is cleared, so the program's handle still names a live image with
    // its pixels.
    if (page0IsImage != 0) {
      imageTable[pageTable[0]].flags &= ~static_cast<uint32_t>(ScreenPage);
    } else {
      FreeImageMemory(pageTable[0]);
    }
  }
  page0IsImage = 0;
  // Only the logical size drops to 1; the allocation is kept, and GrowPageTable zeroes the stale
  // entries when the size grows again.
  pageTableSize = 1;
  pageTable[0] = 0;
}

// Frees pages 1 and up; a role that named one of them falls back to page 0.
void FreePagesAbove0() {
  bool any = false;
  for (int32_t n = 1; n < pageTableSize; ++n) any = any || pageTable[n] != 0;
  // With no page above 0 built, nothing is freed and the frame builder is not paused; only the
  // size is cut back.
  if (!any) {
    pageTableSize = std::min(pageTableSize, 1);
    return;
  }
  bool paused = PauseFrameThread(true);
  int32_t page0 = pageTable[0];
  for (int32_t n = 1; n < pageTableSize; ++n) {
    int32_t index = pageTable[n];
    if (index == 0) continue;
    // Roles move to page 0 before the slot is freed, so no role is left naming a released slot.
    if (writePage.index == index) SetWritePage(page0);
    if (readPage.index == index) SetReadPage(page0);
    if (displayPage.index.load(std::memory_order_relaxed) == index) SetDisplayPage(page0);
    FreeImageMemory(index);
  }
  pageTableSize = 1;
  // All higher pages are gone, so the active page number can only be 0.
  if (activePageNumber != 0) activePageNumber = 0;
  ResumeFrameThread(paused);
}

// Print state of a write page that has just become active or shown.
void ResetPrintState() {
  // Works on the write page, so callers set the write page first.
  ScreenImage* page = writePage.image;
  ResetColours();
  page->printTop = 1;
  int32_t rows = TextRows(page);
  // A cursor row outside the grid goes back to 1. The print area is rows 1 to rows - 1 (1 to 24 on
  // 25 rows); a one-row grid still gets bottom 1.
  if (page->cursorRow > rows) page->cursorRow = 1;
  page->printBottom = static_cast<int16_t>(std::max(1, rows - 1));
}

// The text grid and font of a rebuilt SCREEN 0 from the pending WIDTH values and the grid
// of the screen it replaces.
struct TextGrid {
  int32_t cols, rows, font;
};

// Grid choice, traced: WIDTH 40 after 80 x 43 gives 40 x 43, font 14 + 1 = 15; no request after 80
// x 50 keeps 80 x 50, font 8; WIDTH ,50 after 40 x 25 gives 40 x 50, font 9; anything else
// defaults to 80 x 25, font 16.
TextGrid ChooseTextGrid(int32_t oldCols, int32_t oldRows) {
  TextGrid g{80, 25, 16};
  // All three are pending only after WIDTH on a text screen page, or on a graphics page when both
  // sizes were given.
  if (pendingTextCols != -1 && pendingTextRows != -1 && pendingTextFont != -1) {
    g = {pendingTextCols, pendingTextRows, pendingTextFont};
  } else if (pendingTextCols != -1) {
    g.cols = pendingTextCols;
    if (oldRows == 43) {
      g.rows = 43;
      g.font = 14;
    } else if (oldRows == 50) {
      g.rows = 50;
      g.font = 8;
    }
    // The 40-column variant of each font is the next handle up, so 16 becomes 17.
    if (g.cols == 40) g.font += 1;
  } else if (pendingTextRows != -1) {
    g.rows = pendingTextRows;
    g.font = g.rows == 43 ? 14 : g.rows == 50 ? 8 : 16;
    if (oldCols == 40) {
      g.cols = 40;
      g.font += 1;
    }
  } else if ((oldCols == 80 || oldCols == 40) && (oldRows == 50 || oldRows == 43)) {
    g = {oldCols, oldRows, oldCols == 80 ? 8 : 9};
  } else if (oldCols == 40 && oldRows == 25) {
    g = {40, 25, 17};
  }
  // A 25-row grid of 40 or 80 columns always gets font 17 or 16, overriding any pending font.
  if (g.rows == 25 && g.cols == 40) g.font = 17;
  if (g.rows == 25 && g.cols == 80) g.font = 16;
  pendingTextCols = pendingTextRows = pendingTextFont = -1;
  return g;
}

// Builds the eight pages of a text screen; the first ones share textMemory.
int32_t BuildTextScreen(TextGrid g) {
  // Two bytes per cell, as the fill loop below writes character 32 and attribute 7 pairs; the
  // 25-row sizes are rounded up (2000 to 2048, 4000 to 4096).
  int32_t pageBytes = g.cols * g.rows * 2;
  if (g.cols == 40 && g.rows == 25) pageBytes = 2048;
  if (g.cols == 80 && g.rows == 25) pageBytes = 4096;
  if (!GrowPageTable(8)) {
    RaiseError(kImageTableExhausted);
    return 0;
  }
  // Pages that fit in textMemory are framed there, the rest get their own pixels: 255 x 255 cells
  // need 130050 bytes, so 65536 / 130050 = 0 and all eight use ImageNew.
  int32_t inMemory = std::min(8, 65536 / pageBytes);
  for (int32_t i = 0; i < 8; ++i) {
    int32_t index = i < inMemory ? ImageFrame(textMemory + i * pageBytes, g.cols, g.rows, 0)
                                 : ImageNew(g.cols, g.rows, 0);
    if (MustBuild(index) == 0) return 0;
    ScreenImage* page = &imageTable[index];
    // Pages above 0 drop their own palette and share page 0's; clearing OwnsPalette keeps
    // FreeImageMemory from freeing page 0's palette through them.
    if (i > 0) {
      std::free(page->palette);
      page->flags &= ~static_cast<uint32_t>(OwnsPalette);
      page->palette = imageTable[pageTable[0]].palette;
    }
    SetImageFont(g.font, page);
    page->flags |= ScreenPage;
    pageTable[i] = index;
  }
  // Clears all of textMemory, including bytes past the last framed page.
  for (int32_t c = 0; c < 65536; c += 2) {
    textMemory[c] = 32;
    textMemory[c + 1] = 7;
  }
  return pageTable[0];
}

// Builds page 0 of a graphics mode.
int32_t BuildGraphicsScreen(int32_t mode, int32_t oldCols, int32_t oldRows) {
  // Only page 0 is built here; higher pages come later from EnsurePage. The 8-pixel font is kept
  // when the old grid was 80 x 60 (modes 11, 12) or 80 x 43 (modes 9, 10).
  int32_t index = 0;
  switch (mode) {
    case 13:
      // 320 x 200 one-byte pixels fill vgaMemory exactly, and the memset clears them after
      // framing.
      index = ImageFrame(vgaMemory, 320, 200, 13);
      std::memset(vgaMemory, 0, sizeof vgaMemory);
      break;
    case 11:
    case 12:
      index = ImageNew(640, 480, mode);
      if (index != 0 && oldCols == 80 && oldRows == 60) SetImageFont(8, &imageTable[index]);
      break;
    case 9:
    case 10:
      index = ImageNew(640, 350, mode);
      if (index != 0 && oldCols == 80 && oldRows == 43) SetImageFont(8, &imageTable[index]);
      break;
    case 8:
    case 2:
      index = ImageNew(640, 200, mode);
      break;
    default:  // 1 and 7
      index = ImageNew(320, 200, mode);
      break;
  }
  if (MustBuild(index) == 0) return 0;
  pageTable[0] = index;
  imageTable[index].flags |= ScreenPage;
  return index;
}

}  // namespace

// ---- SCREEN ---------------------------------------------------------------------------------

void ScreenStatement(int32_t mode, int32_t /*colourSwitch*/, int32_t activePage, int32_t visualPage,
                     int32_t /*refresh*/, uint32_t passed) {
  // Each statement here does nothing while an error is pending.
  if (ErrorPending()) return;
  const bool modePassed = (passed & kScreenModeGiven) != 0;
  const bool activePassed = (passed & kScreenActivePageGiven) != 0;
  bool visualPassed = (passed & kScreenVisualPageGiven) != 0;
  // Only a call whose low five passed bits are the mode flag alone, with mode 0, keeps the
  // tall-text allowance.
  if (tallTextAllowed != 0 && !((passed & 31) == kScreenModeGiven && mode == 0))
    tallTextAllowed = 0;

  // Decide between rebuilding the screen and switching pages; check every argument first.
  bool rebuild = false;
  int32_t imageIndex = 0;
  if (modePassed) {
    if (mode < 0) {
      // Negated in 64 bits so that INT32_MIN cannot overflow; SCREEN -5 names slot 5.
      int64_t index = -static_cast<int64_t>(mode);
      if (index > INT32_MAX || !ValidImageIndex(static_cast<int32_t>(index))) {
        RaiseError(kInvalidHandle);
        return;
      }
      imageIndex = static_cast<int32_t>(index);
      // An image that is already page 0 needs no rebuild, only the page switches below.
      if (pageTable[0] != imageIndex) {
        // Another page of this screen cannot become page 0: the rebuild frees it.
        if ((imageTable[imageIndex].flags & ScreenPage) != 0) {
          RaiseError(kIllegalFunctionCall);
          return;
        }
        rebuild = true;
      }
    } else {
      // Accepted modes are 0, 1, 2 and 7 to 13.
      if ((mode >= 3 && mode <= 6) || mode > 13) {
        RaiseError(kIllegalFunctionCall);
        return;
      }
      // Repeating the current mode rebuilds only when WIDTH left a request pending.
      rebuild = pageTable[0] == 0 || imageTable[pageTable[0]].mode != mode ||
                pendingTextCols != -1 || pendingTextRows != -1 || pendingTextFont != -1;
    }
  }
  if (activePassed) {
    if (activePage < 0 || activePage > MaxPageNumber) {
      RaiseError(kIllegalFunctionCall);
      return;
    }
    // An active page given alone is also shown: SCREEN ,,2 makes page 2 visible.
    if (!visualPassed) {
      visualPage = activePage;
      visualPassed = true;
    }
  }
  if (visualPassed && (visualPage < 0 || visualPage > MaxPageNumber)) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  // EnsurePage builds missing pages here; when no role would change, the call returns before
  // screenLayoutChanges is bumped.
  if (!rebuild) {
    bool change = false;
    if (activePassed) {
      int32_t index = EnsurePage(activePage);
      if (index == 0) return;
      change = index != writePage.index || index != readPage.index;
    }
    if (visualPassed) {
      int32_t index = EnsurePage(visualPage);
      if (index == 0) return;
      change = change || index != displayPage.index.load(std::memory_order_relaxed);
    }
    if (!change) return;
  }

  // The builder is paused only for a rebuild; a page switch just bumps the counter.
  bool paused = rebuild && PauseFrameThread(true);
  screenLayoutChanges.fetch_add(1, std::memory_order_release);

  if (rebuild) {
    // The old grid is measured before the pages are freed; with no screen it stays 0 x 0 and
    // ChooseTextGrid falls to its defaults.
    int32_t oldCols = 0;
    int32_t oldRows = 0;
    if (pageTable[0] != 0) {
      oldCols = TextColumns(&imageTable[pageTable[0]]);
      oldRows = TextRows(&imageTable[pageTable[0]]);
    }
    FreeAllScreenPages();
    int32_t page0 = 0;
    // page0IsImage makes a later rebuild keep this image rather than free it.
    if (imageIndex != 0) {
      page0 = imageIndex;
      pageTable[0] = page0;
      imageTable[page0].flags |= ScreenPage;
      page0IsImage = 1;
    } else if (mode == 0) {
      page0 = BuildTextScreen(ChooseTextGrid(oldCols, oldRows));
    } else {
      page0 = BuildGraphicsScreen(mode, oldCols, oldRows);
    }
    if (page0 == 0) {
      ResumeFrameThread(paused);
      return;
    }
    SetWritePage(page0);
    SetReadPage(page0);
    SetDisplayPage(page0);
    // Turn angle and draw scale restart on the new screen.
    writePage.image->turnAngle = 0;
    writePage.image->drawScale = 1.0;
    activePageNumber = 0;
    // Forced so DrawKeyLine redraws on the new page 0 even if KEY ON did not change.
    keyLineForce = 1;
    DrawKeyLine();
  }

  if (activePassed) {
    int32_t index = EnsurePage(activePage);
    if (index != 0 && (index != writePage.index || index != readPage.index)) {
      // The previous active page's image, or 0 when its number lies past the table.
      int32_t before = activePageNumber < pageTableSize ? pageTable[activePageNumber] : 0;
      SetWritePage(index);
      SetReadPage(index);
      ResetPrintState();
      // The graphics state carries over only between two different graphics pages; a text page
      // keeps its own.
      if (activePage != activePageNumber && writePage.image->isText == 0 &&
          ValidImageIndex(before) && before != index && imageTable[before].isText == 0) {
        CopyGraphicsState(writePage.image, &imageTable[before]);
      }
    }
    // The number is recorded even when the page already held both roles.
    if (index != 0) activePageNumber = activePage;
  }
  if (visualPassed) {
    int32_t index = EnsurePage(visualPage);
    // ResetPrintState works on the write page, which may differ from the page now shown.
    if (index != 0 && index != displayPage.index.load(std::memory_order_relaxed)) {
      SetDisplayPage(index);
      ResetPrintState();
    }
  }
  // Given false when nothing was paused.
  ResumeFrameThread(paused);
}

// ---- WIDTH ----------------------------------------------------------------------------------

namespace {

// WIDTH on a free image (or a text image that is not a screen page): a new size in cells.
// On a screen page the pages above 0 are freed, so the size change is page 0's even when a
// higher page is the write page: resizing that page would fill a slot that is already free.
void ResizeImage(int32_t index, int32_t columns, int32_t rows, uint32_t passed) {
  const bool screenPage = (imageTable[index].flags & ScreenPage) != 0;
  if (screenPage) index = pageTable[0];
  ScreenImage* image = &imageTable[index];
  // Text images are sized in cells, graphics images in pixels: 100 columns with an 8-pixel-wide
  // font ask for 800.
  int64_t width = image->width;
  int64_t height = image->height;
  if (image->isText != 0) {
    if ((passed & kWidthColumnsGiven) != 0) width = columns;
    if ((passed & kWidthRowsGiven) != 0) height = rows;
  } else {
    if ((passed & kWidthColumnsGiven) != 0)
      width = static_cast<int64_t>(columns) * CellWidth(image->font);
    if ((passed & kWidthRowsGiven) != 0)
      height = static_cast<int64_t>(rows) * CellHeight(image->font);
  }
  // Graphics sizes are capped at 65535 because width and height are stored in 16 bits.
  const int64_t limit = image->isText != 0 ? INT16_MAX : 65535;
  if (width > limit || height > limit) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  if (width == image->width && height == image->height) return;
  // The zeroed buffer is allocated before anything is freed, so running out of memory leaves the
  // screen as it was.
  auto* pixels =
      static_cast<uint8_t*>(std::calloc(static_cast<size_t>(width * height), image->bytesPerPixel));
  if (pixels == nullptr) {
    RaiseError(kOutOfMemory);
    return;
  }
  // FreePagesAbove0 pauses and resumes the builder by itself.
  if (screenPage) FreePagesAbove0();
  bool paused = screenPage && PauseFrameThread(true);
  image = &imageTable[index];
  // Colours and font are saved because ImageReset re-initialises the record.
  uint32_t fore = image->foreColour;
  uint32_t back = image->backColour;
  int32_t font = image->font;
  // Only owned pixels are freed; framed memory such as textMemory or vgaMemory stays, and the
  // image owns the new buffer from here on.
  if ((image->flags & OwnsPixels) != 0) std::free(image->pixels);
  image->pixels = pixels;
  image->flags |= OwnsPixels;
  image->width = static_cast<uint16_t>(width);
  image->height = static_cast<uint16_t>(height);
  ImageReset(index);
  image->foreColour = fore;
  image->backColour = back;
  image->drawColour = fore;
  SetImageFont(font, image);
  ResumeFrameThread(paused);
}

// The font a graphics page of the given mode and size offers for a WIDTH request, 0 for none.
int32_t FitGraphicsFont(const ScreenImage* page, int32_t columns, int32_t rows, uint32_t passed) {
  const int32_t mode = page->mode;
  const int64_t w = page->width;
  const int64_t h = page->height;
  const bool columnsPassed = (passed & kWidthColumnsGiven) != 0;
  const bool rowsPassed = (passed & kWidthRowsGiven) != 0;
  if (columnsPassed && w != static_cast<int64_t>(columns) * 8) return 0;
  if (!rowsPassed) {
    // Without rows, modes 9 to 12 keep a tall font when one is already set.
    if (mode >= 9 && mode <= 12 && CellHeight(page->font) > 8) return mode <= 10 ? 14 : 16;
    return 8;
  }
  const int64_t r = rows;
  if (h == r * 8) return 8;
  if ((mode == 9 || mode == 10) && h == r * 14) return 14;
  if ((mode == 11 || mode == 12) && h == r * 16) return 16;
  if (h == 350 && rows == 43) return 8;
  return 0;
}

void WidthOnGraphicsPage(int32_t index, int32_t columns, int32_t rows, uint32_t passed) {
  ScreenImage* page = &imageTable[index];
  int32_t font = FitGraphicsFont(page, columns, rows, passed);
  const bool screenPage = (page->flags & ScreenPage) != 0;
  // With no fitting font, a screen page falls back to SCREEN 0 of the requested size; the font is
  // set only when both sizes are given, otherwise ChooseTextGrid derives it.
  if (font == 0) {
    // No font fits: a text screen of the requested size instead.
    const bool columnsPassed = (passed & kWidthColumnsGiven) != 0;
    const bool rowsPassed = (passed & kWidthRowsGiven) != 0;
    if (!screenPage || (columnsPassed && columns != 40 && columns != 80) ||
        (rowsPassed && rows != 25 && rows != 43 && rows != 50)) {
      RaiseError(kIllegalFunctionCall);
      return;
    }
    pendingTextCols = columnsPassed ? columns : -1;
    pendingTextRows = rowsPassed ? rows : -1;
    if (columnsPassed && rowsPassed) {
      pendingTextFont = (rows == 43 ? 14 : rows == 50 ? 8 : 16) + (columns == 40 ? 1 : 0);
    }
    ScreenStatement(0, 0, 0, 0, 0, kScreenModeGiven);
    return;
  }
  // Same font: nothing changes.
  if (font == page->font) return;
  // The page is re-initialised in place: the frame builder must not read it meanwhile.
  const bool paused = screenPage && PauseFrameThread(true);
  if (screenPage) {
    FreePagesAbove0();
    index = pageTable[0];
  }
  page = &imageTable[index];
  uint32_t fore = page->foreColour;
  uint32_t back = page->backColour;
  // The window is saved because ImageReset re-initialises the page.
  float wx1 = page->windowX1, wy1 = page->windowY1, wx2 = page->windowX2, wy2 = page->windowY2;
  const bool windowed = page->coordMapping == 2;
  ImageReset(index);
  page = &imageTable[index];
  if (windowed && page->mode >= 9 && page->mode <= 12 && writePage.index == index) {
    WindowStatement(wx1, wy1, wx2, wy2, kWindowCoordinatesGiven);
  }
  page->coordMapping = 0;
  page->foreColour = fore;
  page->backColour = back;
  page->drawColour = fore;
  SetImageFont(font, page);
  ResumeFrameThread(paused);
}

}  // namespace

void WidthStatement(int32_t target, int32_t columns, int32_t rows, uint32_t passed) {
  if (ErrorPending()) return;
  // WIDTH LPRINT accepts only a column count of 1 to 255, without rows.
  if (target == 2) {
    if ((passed & (kWidthColumnsGiven | kWidthRowsGiven)) == kWidthColumnsGiven && columns >= 1 &&
        columns <= 255) {
      printerLineWidth = columns;
    } else {
      RaiseError(kIllegalFunctionCall);
    }
    return;
  }
  if (target != 0) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  // Any screen WIDTH ends the start-up tall-text allowance.
  tallTextAllowed = 0;
  if ((passed & (kWidthColumnsGiven | kWidthRowsGiven)) == 0 ||
      ((passed & kWidthColumnsGiven) != 0 && columns <= 0) ||
      ((passed & kWidthRowsGiven) != 0 && rows <= 0)) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  ScreenImage* page = writePage.image;
  if (page == nullptr) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  const bool screenPage = (page->flags & ScreenPage) != 0;
  // Free images, and text images not on the screen, change size in place; screen text pages are
  // rebuilt and graphics pages change font.
  if (page->mode == 32 || page->mode == 256 || (page->mode == 0 && !screenPage)) {
    ResizeImage(writePage.index, columns, rows, passed);
    return;
  }
  if (page->mode == 0) {
    // A size not given is taken from the page. WIDTH 40 on 80 x 25 gives 40 x 25 with font 16 + 1
    // = 17; 50 rows would give font 8, 43 to 49 rows font 14.
    int32_t c = (passed & kWidthColumnsGiven) != 0 ? columns : page->width;
    int32_t r = (passed & kWidthRowsGiven) != 0 ? rows : page->height;
    if (c > MaxTextCells || r > MaxTextCells) {
      RaiseError(kIllegalFunctionCall);
      return;
    }
    int32_t font = (r > 49 ? 8 : r > 42 ? 14 : 16) + (c <= 40 ? 1 : 0);
    // The same grid and font need no rebuild.
    if (font == page->font && c == page->width && r == page->height) return;
    pendingTextCols = c;
    pendingTextRows = r;
    pendingTextFont = font;
    ScreenStatement(0, 0, 0, 0, 0, kScreenModeGiven);
    return;
  }
  WidthOnGraphicsPage(writePage.index, columns, rows, passed);
}

// ---- PCOPY ----------------------------------------------------------------------------------

void PcopyStatement(int32_t source, int32_t destination) {
  if (ErrorPending()) return;
  // Both references are page numbers or handles; a page number builds the page if needed. Copying
  // a page onto itself does nothing.
  int32_t from = ResolveImageRef(source, true);
  if (from == 0) return;
  int32_t to = ResolveImageRef(destination, true);
  if (to == 0 || to == from) return;
  const ScreenImage* s = &imageTable[from];
  ScreenImage* d = &imageTable[to];
  // For one-byte pixels the destination's colour mask must be at least the source's.
  if (s->bytesPerPixel != d->bytesPerPixel || s->width != d->width || s->height != d->height ||
      (s->bytesPerPixel == 1 && d->colourMask < s->colourMask)) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  std::memcpy(d->pixels, s->pixels, static_cast<size_t>(s->width) * s->height * s->bytesPerPixel);
}

// ---- PALETTE --------------------------------------------------------------------------------

bool PaletteColourToRgb(int32_t colour, uint32_t* rgb) {
  // Each component must sit in the low six bits of its byte; any other bit rejects the value.
  if ((static_cast<uint32_t>(colour) & ~0x3F3F3Fu) != 0) return false;
  auto level = [](uint32_t v) {
    // Traced: 63 gives 255 and 0 gives 0.
    return static_cast<uint32_t>(std::nearbyint(v * 4.0634918212890625 - 0.49999991059303284));
  };
  uint32_t red = level(colour & 0x3F);
  uint32_t green = level(colour >> 8 & 0x3F);
  uint32_t blue = level(colour >> 16 & 0x3F);
  *rgb = 0xFF000000u | red << 16 | green << 8 | blue;
  return true;
}

void PaletteStatement(int32_t attribute, int32_t colour, uint32_t passed) {
  if (ErrorPending()) return;
  ScreenImage* page = writePage.image;
  if (page == nullptr) return;
  // PALETTE without arguments restores the page's default palette.
  if (passed == 0) {
    RestorePalette(page);
    return;
  }
  if (page->mode == 32 || page->palette == nullptr) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  // The attribute wraps through unsigned arithmetic: -1 becomes 255. Modes 13 and 256 accept every
  // result, mode 12 only 0-15, mode 11 only 0 and 1.
  const uint32_t a = static_cast<uint32_t>(attribute) % 256;
  const uint32_t c = static_cast<uint32_t>(colour);
  uint32_t entry = 0;
  uint32_t slot = a;
  bool ok = false;
  switch (page->mode) {
    case 13:
    case 256:
    case 12:
    case 11:
      ok = (page->mode != 12 || a <= 15) && (page->mode != 11 || a < 2) &&
           PaletteColourToRgb(colour, &entry);
      break;
    case 10:
      // Mode 10 stores attributes 0-3 in slots 4-7, with the colour 0-8 kept as given rather than
      // converted.
      ok = a <= 3 && c <= 8;
      entry = c;
      slot = a + 4;
      break;
    case 9:
    case 0:
      // Colour 0-63 goes through egaPalette here; modes 1, 2, 7 and 8 take 0-15 through
      // vgaPalette, mode 2 only for attributes 0 and 1.
      ok = a <= 15 && c < 64;
      if (ok) entry = egaPalette[c];
      break;
    default:  // 1, 2, 7, 8
      ok = (page->mode == 2 ? a < 2 : a <= 15) && c <= 15;
      if (ok) entry = vgaPalette[c];
      break;
  }
  if (!ok) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  page->palette[slot] = entry;
}

// ---- Reset and start-up ---------------------------------------------------------------------

void ScreenReset() {
  if (ErrorPending()) return;
  ResetRandomSeed();
  // SCREEN 0 on page 0, then WIDTH 80, 25 to bring back an 80 x 25 grid; that WIDTH does nothing
  // when the grid already is 80 x 25 with font 16.
  ScreenStatement(0, 0, 0, 0, 0,
                  kScreenModeGiven | kScreenActivePageGiven | kScreenVisualPageGiven);
  WidthStatement(0, 80, 25, kWidthColumnsGiven | kWidthRowsGiven);
  ScreenImage* page = writePage.image;
  if (page == nullptr) return;
  RestorePalette(page);
  page->backColour = 0;
  page->foreColour = 7;
}

void ScreenStartup() {
  // A second start-up (tests) first forgets every image of the first.
  for (int32_t i = 2; i < imageTableUsed; ++i) FreeImageMemory(i);
  // The table and free stack are allocated once; later start-ups keep their capacity and only
  // clear them.
  if (imageTable == nullptr) {
    imageTable = static_cast<ScreenImage*>(std::calloc(ImageTableGrowth, sizeof(ScreenImage)));
    imageFreeStack = static_cast<int32_t*>(std::calloc(ImageTableGrowth, sizeof(int32_t)));
    if (imageTable == nullptr || imageFreeStack == nullptr) {
      RaiseError(kImageTableExhausted);
      return;
    }
    imageTableCapacity = ImageTableGrowth;
    imageFreeCapacity = ImageTableGrowth;
  }
  std::memset(static_cast<void*>(imageTable), 0,
              static_cast<size_t>(imageTableCapacity) * sizeof(ScreenImage));
  imageTableUsed = 0;
  imageFreeCount = 0;
  // Slots 0 and 1 are taken and never hold an image, so handles start at -2.
  imageTable[AllocImageSlot()].valid = 0;
  imageTable[AllocImageSlot()].valid = 0;
  if (pageTable == nullptr) pageTable = static_cast<int32_t*>(std::calloc(1, sizeof(int32_t)));
  if (pageTable == nullptr) {
    RaiseError(kImageTableExhausted);
    return;
  }
  pageTable[0] = 0;
  pageTableSize = 1;
  activePageNumber = 0;
  // The display role is set through SetDisplayPage, as its index is atomic and read with loads.
  writePage = PageRole{};
  readPage = PageRole{};
  SetDisplayPage(0);
  pendingTextCols = pendingTextRows = pendingTextFont = -1;
  page0IsImage = 0;
  printerLineWidth = 80;
  controlCharsOff = 0;
  literalControlChars = 0;
  keyLineOn = 0;
  keyLineForce = 0;
  keyLineShown = 0;
  // With no pending request and no old screen, this builds 80 x 25 text with font 16.
  ScreenStatement(0, 0, 0, 0, 0, kScreenModeGiven);
  // Set only after the start-up screen exists.
  tallTextAllowed = 1;
}

}  // namespace runtime
