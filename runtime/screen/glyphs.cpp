// Glyph drawing, text at a point, reading characters back by glyph matching, and font selection.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ground/ground.h"
#include "screen/screen_internal.h"
#include "values/values.h"

namespace runtime {

namespace {

// One row of glyph pixels, 8 bytes, as a word: each byte is 0 or 255.
uint64_t GlyphRowWord(const uint8_t* row) {
  uint64_t word;
  std::memcpy(&word, row, sizeof word);
  return word;
}

// Four glyph pixels, each doubled side by side: 8 pixels of a double-width glyph row.
uint64_t DoubledRowWord(const uint8_t* row) {
  uint8_t wide[8];
  for (int32_t c = 0; c < 4; ++c) wide[2 * c] = wide[2 * c + 1] = row[c];
  return GlyphRowWord(wide);
}

// Stores the 8 pixels of one row part: value where the write mask is set, the old byte elsewhere.
void StoreRowWord(uint8_t* to, uint64_t glyph, uint64_t fore, uint64_t back, uint64_t writeMask) {
  const uint64_t value = (glyph & fore) | (~glyph & back);
  if (writeMask == ~uint64_t{0}) {
    std::memcpy(to, &value, sizeof value);
    return;
  }
  uint64_t old;
  std::memcpy(&old, to, sizeof old);
  old = (old & ~writeMask) | (value & writeMask);
  std::memcpy(to, &old, sizeof old);
}

// Draws a glyph cell that lies wholly inside the page and the clip on a palette image, one row
// at a time. Glyph bytes are 0 or 255, so a row is a byte-wise select between the masked
// foreground and background, and glyphFill becomes a mask of the bytes that are written.
void DrawGlyphRows(ScreenImage* image, int32_t x, int32_t y, const uint8_t* glyph, int32_t rows,
                   int32_t repeat) {
  constexpr uint64_t kEveryByte = 0x0101010101010101u;
  const uint64_t fore = kEveryByte * static_cast<uint8_t>(image->foreColour & image->colourMask);
  const uint64_t back = kEveryByte * static_cast<uint8_t>(image->backColour & image->colourMask);
  const uint8_t fill = image->glyphFill;
  const size_t stride = image->width;
  uint8_t* to = image->pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(x);
  if (repeat == 1 && fill == 3) {
    // The usual PRINT cell: every byte written, background flipped to foreground under the glyph.
    const uint64_t flip = fore ^ back;
    for (int32_t r = 0; r < rows; ++r, to += stride) {
      const uint64_t value = back ^ (GlyphRowWord(glyph + r * 8) & flip);
      std::memcpy(to, &value, sizeof value);
    }
    return;
  }
  for (int32_t r = 0; r < rows; ++r, to += stride) {
    const uint8_t* row = glyph + r * 8;
    uint64_t parts[2];
    if (repeat == 1) {
      parts[0] = GlyphRowWord(row);
    } else {
      parts[0] = DoubledRowWord(row);
      parts[1] = DoubledRowWord(row + 4);
    }
    for (int32_t k = 0; k < repeat; ++k) {
      const uint64_t g = parts[k];
      const uint64_t writeMask = ((fill & 1) ? g : 0) | ((fill & 2) ? ~g : 0);
      if (writeMask) StoreRowWord(to + 8 * k, g, fore, back, writeMask);
    }
  }
}

// Draws one glyph with its top-left pixel at (x, y) on a graphics image, by glyphFill; with
// clipped set each pixel is dropped outside the view, otherwise outside the page.
void DrawGlyphAt(ScreenImage* image, int32_t x, int32_t y, uint8_t code, bool clipped) {
  const uint8_t* glyph = GlyphPixels(image->font, code);
  if (!glyph) return;
  const int32_t rows = fontHeight[image->font];
  const int32_t repeat = GlyphPixelWidth(image->font);
  const uint32_t fore = image->foreColour, back = image->backColour;
  const uint8_t fill = image->glyphFill;
  const int32_t left = clipped ? image->viewX1 : 0,
                right = clipped ? image->viewX2 : image->width - 1;
  const int32_t top = clipped ? image->viewY1 : 0,
                bottom = clipped ? image->viewY2 : image->height - 1;
  // A palette image never blends: a cell inside both the clip and the page is drawn by rows.
  const int64_t cellRight = static_cast<int64_t>(x) + 8 * repeat - 1;
  const int64_t cellBottom = static_cast<int64_t>(y) + rows - 1;
  if (image->bytesPerPixel == 1 && x >= left && x >= 0 && y >= top && y >= 0 &&
      cellRight <= right && cellRight < image->width && cellBottom <= bottom &&
      cellBottom < image->height) {
    DrawGlyphRows(image, x, y, glyph, rows, repeat);
    return;
  }
  for (int32_t r = 0; r < rows; ++r) {
    const int64_t py = static_cast<int64_t>(y) + r;
    if (py < top || py > bottom) continue;
    for (int32_t c = 0; c < 8 * repeat; ++c) {
      const int64_t px = static_cast<int64_t>(x) + c;
      if (px < left || px > right) continue;
      const bool on = glyph[r * 8 + c / repeat] != 0;
      if (on ? !(fill & 1) : !(fill & 2)) continue;
      PutPixel(image, static_cast<int32_t>(px), static_cast<int32_t>(py), on ? fore : back);
    }
  }
}

// Character (or colour) of one cell of a graphics image; false when its font cannot be read.
bool MatchCell(const ScreenImage* image, int32_t column, int32_t row, int32_t* code,
               uint32_t* colour) {
  const int32_t font = image->font;
  if (font != 8 && font != 14 && font != 16) return false;
  const int32_t rows = fontHeight[font];
  uint8_t cell[16 * 8];
  bool any = false;
  uint32_t first = 0;
  const int32_t x0 = (column - 1) * 8, y0 = (row - 1) * rows;
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < 8; ++c) {
      const uint32_t v = GetPixel(image, x0 + c, y0 + r);
      cell[r * 8 + c] = v ? 255 : 0;
      if (v && !any) {
        any = true;
        first = v;
      }
    }
  *colour = first;
  if (!any) {
    *code = -1;  // empty cell
    return true;
  }
  *code = -2;  // no glyph matches
  for (int32_t g = 0; g < 256; ++g)
    if (std::memcmp(GlyphPixels(font, static_cast<uint8_t>(g)), cell, rows * 8) == 0) {
      *code = g;
      break;
    }
  return true;
}

// The image a reference names (write page when not passed); null after an error.
ScreenImage* ImageFor(int32_t ref, bool passed) {
  const int32_t index = ResolveImageRef(ref, passed);
  if (ErrorPending() || index <= 0) return nullptr;
  return &imageTable[index];
}

}  // namespace

void DrawGlyph(int32_t code) {
  if (ErrorPending()) return;
  ScreenImage* image = writePage.image;
  if (!IsGraphicsImage(image)) return;
  const int32_t x = (image->cursorCol - 1) * CellWidth(image->font);
  const int32_t y = (image->cursorRow - 1) * CellHeight(image->font);
  DrawGlyphAt(image, x, y, static_cast<uint8_t>(code & 255), false);
}

int32_t PrintWidth(BasicString* text, int32_t image, uint32_t passed) {
  if (ErrorPending()) return 0;
  ScreenImage* target = ImageFor(image, passed & 1);
  if (!target) return 0;
  if (target->isText) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  if (!text || text->length <= 0) return 0;
  return text->length * CellWidth(target->font);
}

void DrawStringAt(float x, float y, BasicString* text, int32_t image, uint32_t passed) {
  if (ErrorPending()) return;
  ScreenImage* target = ImageFor(image, passed & 2);
  if (!target) return;
  if (!IsGraphicsImage(target)) return RaiseError(kIllegalFunctionCall);
  if (!text || text->length <= 0) return;
  if (passed & 1) {
    target->penX += x;
    target->penY += y;
  } else {
    target->penX = x;
    target->penY = y;
  }
  const PixelPoint p = MapPointOn(target, target->penX, target->penY);
  if (p.x == kNoPixel || p.y == kNoPixel) return;
  const int64_t step = CellWidth(target->font);
  for (int32_t k = 0; k < text->length; ++k) {
    const int64_t gx = p.x + step * k;
    if (gx > target->viewX2) break;
    if (gx + step <= target->viewX1) continue;
    DrawGlyphAt(target, static_cast<int32_t>(gx), p.y, text->text[k], true);
  }
}

int32_t ReadCharAt(int32_t row, int32_t column, int32_t wantColour) {
  if (ErrorPending()) return 0;
  const ScreenImage* image = readPage.image;
  if (!image || !image->valid || !image->pixels) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  if (image->isText) {
    if (row < 1 || row > image->height || column < 1 || column > image->width) {
      RaiseError(kIllegalFunctionCall);
      return 0;
    }
    const uint8_t* cell =
        image->pixels + (static_cast<size_t>(row - 1) * image->width + (column - 1)) * 2;
    return wantColour ? cell[1] : cell[0];
  }
  const int32_t font = image->font;
  if (font != 8 && font != 14 && font != 16) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  if (row < 1 || row > image->height / fontHeight[font] || column < 1 ||
      column > image->width / 8) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  int32_t code;
  uint32_t colour;
  MatchCell(image, column, row, &code, &colour);
  if (code == -1) return wantColour ? 1 : 32;
  if (code == -2) return wantColour ? 0 : 32;
  return wantColour ? static_cast<int32_t>(colour) : code;
}

int32_t ReadCharAt(const ScreenImage* image, int32_t column, int32_t row) {
  if (!image || !image->valid || !image->pixels || row < 1 || column < 1) return 32;
  if (image->isText) {
    if (row > image->height || column > image->width) return 32;
    return image->pixels[(static_cast<size_t>(row - 1) * image->width + (column - 1)) * 2];
  }
  const int32_t font = image->font;
  if ((font != 8 && font != 14 && font != 16) || row > image->height / fontHeight[font] ||
      column > image->width / 8)
    return 32;
  int32_t code;
  uint32_t colour;
  MatchCell(image, column, row, &code, &colour);
  return code < 0 ? 32 : code;
}

void SetFont(int32_t handle, int32_t image, uint32_t passed) {
  if (ErrorPending()) return;
  const int32_t index = ResolveImageRef(image, passed & 1);
  if (ErrorPending() || index <= 0) return;
  // No font can be loaded in this system: only the built-in handles are valid.
  if (!IsBuiltinFont(handle)) return RaiseError(kInvalidHandle);
  ScreenImage* target = &imageTable[index];
  if (target->isText && !(fontFlags[handle] & FontOptionMonospace))
    return RaiseError(kIllegalFunctionCall);
  if (target->isText && (target->flags & ScreenPage)) {
    // The frame builder stands still while the cell size changes; without a running frame
    // thread there is nobody to wait for (waiting would never end).
    const bool paused = PauseFrameThread(true);
    screenLayoutChanges.fetch_add(1, std::memory_order_release);
    for (int32_t page = 0; page < pageTableSize; ++page)
      if (pageTable[page] > 0 && ValidImageIndex(pageTable[page]))
        imageTable[pageTable[page]].font = handle;
    ResumeFrameThread(paused);
    return;
  }
  target->font = handle;
  target->cursorCol = 1;
  target->cursorRow = 1;
  target->printTop = 1;
  const int32_t rows = TextRows(target) - 1;
  target->printBottom = static_cast<int16_t>(rows < 1 ? 1 : rows);
}

static int32_t FontMetric(int32_t handle, uint32_t passed, const int32_t* table) {
  if (ErrorPending()) return 0;
  if (!(passed & 1)) {
    const ScreenImage* image = writePage.image;
    if (!image || image->font < 0 || image->font >= kFontTableSize) return 0;
    return table[image->font];
  }
  if (handle != 8 && handle != 14 && handle != 16) {
    RaiseError(kInvalidHandle);
    return 0;
  }
  return table[handle];
}

int32_t FontWidth(int32_t handle, uint32_t passed) {
  return FontMetric(handle, passed, fontWidth);
}

int32_t FontHeight(int32_t handle, uint32_t passed) {
  return FontMetric(handle, passed, fontHeight);
}

// Option list: comma-separated words, each at most once; returns the option bits or -1.
static int32_t ParseFontOptions(const BasicString* options) {
  static const char* const kNames[] = {"BOLD",      "ITALIC",    "UNDERLINE",
                                       "DONTBLEND", "MONOSPACE", "UNICODE"};
  int32_t bits = 0;
  std::string item;
  for (int32_t i = 0; i <= options->length; ++i) {
    if (i < options->length && options->text[i] != ',') {
      item += static_cast<char>(std::toupper(options->text[i]));
      continue;
    }
    const size_t first = item.find_first_not_of(' ');
    const size_t last = item.find_last_not_of(' ');
    const std::string word =
        first == std::string::npos ? std::string() : item.substr(first, last - first + 1);
    int32_t bit = 0;
    for (int32_t k = 0; k < 6; ++k)
      if (word == kNames[k]) bit = 1 << k;
    if (!bit || (bits & bit)) return -1;
    bits |= bit;
    item.clear();
  }
  return bits;
}

int32_t LoadFont(BasicString* fileName, int32_t size, BasicString* options, uint32_t passed) {
  if (ErrorPending()) return 0;
  if (size <= 0) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  if (size > 2048) return -1;
  if ((passed & 1) && options && options->length > 0 && ParseFontOptions(options) < 0) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  if (!fileName || fileName->length <= 0) return -1;
  const std::string path(reinterpret_cast<const char*>(fileName->text),
                         static_cast<size_t>(fileName->length));
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return -1;
  std::string data;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) data.append(buffer, n);
  const bool readOk = !std::ferror(file);
  std::fclose(file);
  if (!readOk) return -1;
  // The font engine has no rasteriser in this system: the font is read but cannot be used.
  return -1;
}

void FreeFont(int32_t handle) {
  if (ErrorPending()) return;
  (void)handle;  // no font is ever loaded, so no handle names one
  RaiseError(kInvalidHandle);
}

}  // namespace runtime
