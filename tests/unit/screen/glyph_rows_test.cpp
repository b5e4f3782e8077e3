// Glyph cells drawn row by row agree byte for byte with a pixel-by-pixel model: every code of
// every built-in font, every glyphFill, cells cut by the view or the page edge, colours wider
// than the page's colour mask, free 8-bit images and 32-bit images.
#include <algorithm>

#include "graphics_fixture.h"

using namespace runtime;

namespace {

struct Box {
  int64_t x1, y1, x2, y2;  // inclusive
};

// The raw stored values of an image: one byte or one 32-bit word per pixel.
std::vector<uint32_t> Raw(const ScreenImage* image) {
  const size_t n = size_t(image->width) * image->height;
  std::vector<uint32_t> out(n);
  for (size_t i = 0; i < n; ++i)
    out[i] = image->bytesPerPixel == 1 ? image->pixels[i]
                                       : reinterpret_cast<const uint32_t*>(image->pixels)[i];
  return out;
}

// Fills an image with a fixed pseudo-random pattern, high bits above the colour mask included,
// so that a pixel written by mistake or left out shows.
void Scramble(ScreenImage* image) {
  uint32_t state = 12345;
  const size_t n = size_t(image->width) * image->height;
  for (size_t i = 0; i < n; ++i) {
    state = state * 1103515245u + 12345u;
    if (image->bytesPerPixel == 1)
      image->pixels[i] = static_cast<uint8_t>(state >> 16);
    else
      reinterpret_cast<uint32_t*>(image->pixels)[i] = state | 0xFF000000u;  // opaque
  }
}

// The glyph of a built-in handle, written out from the tables: source, rows, pixel width.
const uint8_t* SourceGlyph(int font, int code, int* rows, int* repeat) {
  *repeat = (font == 9 || font == 15 || font == 17) ? 2 : 1;
  switch (font) {
    case 8:
    case 9:
      *rows = 8;
      return &glyphs8x8[code * 64];
    case 14:
    case 15:
      *rows = 14;
      return &glyphs8x16[code * 128 + 8];
    default:
      *rows = 16;
      return &glyphs8x16[code * 128];
  }
}

// What drawing a glyph with its top-left pixel at (x, y) must leave: inside the box, the
// foreground where the glyph has a pixel (glyphFill bit 1) and the background elsewhere (bit 2),
// palette values ANDed with the colour mask; every other pixel as it was.
void ModelGlyph(std::vector<uint32_t>& pixels, const ScreenImage* image, int code, int64_t x,
                int64_t y, Box box) {
  int rows, repeat;
  const uint8_t* glyph = SourceGlyph(image->font, code & 255, &rows, &repeat);
  box.x1 = std::max<int64_t>(box.x1, 0);
  box.y1 = std::max<int64_t>(box.y1, 0);
  box.x2 = std::min<int64_t>(box.x2, image->width - 1);
  box.y2 = std::min<int64_t>(box.y2, image->height - 1);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 8 * repeat; ++c) {
      const int64_t px = x + c, py = y + r;
      if (px < box.x1 || px > box.x2 || py < box.y1 || py > box.y2) continue;
      const bool on = glyph[r * 8 + c / repeat] != 0;
      if (!(image->glyphFill & (on ? 1 : 2))) continue;
      pixels[size_t(py) * image->width + size_t(px)] =
          (on ? image->foreColour : image->backColour) & image->colourMask;
    }
}

// Index of the first differing pixel as "x,y: got/want", or "" when equal.
std::string FirstDifference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want,
                            int width) {
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i])
      return std::to_string(i % width) + "," + std::to_string(i / width) + ": " +
             std::to_string(got[i]) + "/" + std::to_string(want[i]);
  return "";
}

// Every code of every built-in font at cells spread over the write page (the last cell
// included), for each glyphFill, in screen modes with 2-, 4- and 8-bit colour masks.
TEST_F(GraphicsTest, GlyphCellsMatchThePixelModel) {
  struct Row {
    int mode, font;
    uint32_t fore, back;  // some beyond the colour mask on purpose
  };
  const Row rows[] = {
      {12, 16, 0x7B, 0x35}, {12, 8, 0x7B, 0x35},  {12, 9, 0x7B, 0x35},  {12, 14, 0x7B, 0x35},
      {12, 15, 0x7B, 0x35}, {12, 17, 0x7B, 0x35}, {13, 8, 200, 0x14D},  {1, 8, 0x1F7, 2},
      {9, 14, 14, 1},       {12, 16, 0, 0},       {12, 16, 0x7B, 0x7B},
  };
  for (const Row& row : rows)
    for (uint8_t fill : {3, 1, 2, 0}) {
      SetUp();
      Screen(row.mode);
      ScreenImage* page = Page();
      SetFont(row.font, 0, 0);
      ASSERT_EQ(Error(), 0u);
      page->foreColour = row.fore;
      page->backColour = row.back;
      page->glyphFill = fill;
      Scramble(page);
      std::vector<uint32_t> want = Raw(page);
      const int cols = TextColumns(page), lines = TextRows(page);
      const int cw = CellWidth(row.font), ch = CellHeight(row.font);
      const Box unclipped{0, 0, page->width - 1, page->height - 1};
      auto draw = [&](int code, int col, int line) {
        page->cursorCol = static_cast<int16_t>(col);
        page->cursorRow = static_cast<int16_t>(line);
        DrawGlyph(code);
        ModelGlyph(want, page, code, int64_t(col - 1) * cw, int64_t(line - 1) * ch, unclipped);
      };
      for (int code = 0; code < 256; ++code) {
        const int cell = code * 7 % (cols * lines);
        draw(code, cell % cols + 1, cell / cols + 1);
      }
      draw(65, cols, lines);
      draw(219, 1, lines);
      ASSERT_EQ(Error(), 0u);
      EXPECT_EQ(FirstDifference(Raw(page), want, page->width), "")
          << "mode " << row.mode << " font " << row.font << " fill " << int(fill);
    }
}

// Text at a point: glyphs wholly inside the view, cut by each side of the view, and hanging
// over the page edge, on the screen page, on free 8-bit images and on a 32-bit image.
TEST_F(GraphicsTest, TextAtAPointMatchesThePixelModel) {
  struct Row {
    const char* name;
    int imageMode;  // 0: the SCREEN 12 page; else a free image of this mode
    int width, height, font;
    Box view;  // VIEW SCREEN rectangle; x1 < 0 for none
    int x, y;
    const char* text;
  };
  const Row rows[] = {
      {"inside the view", 0, 640, 480, 16, {96, 40, 300, 100}, 100, 50, "Ag\x01\xDB"},
      {"cut on all sides", 0, 640, 480, 16, {101, 53, 130, 60}, 97, 50, "\xDB\x41\x01g\xDB"},
      {"one pixel over the view's sides", 0, 640, 480, 16, {100, 50, 129, 70}, 99, 52, "ABCDE"},
      {"one pixel over the view's top", 0, 640, 480, 16, {100, 50, 129, 70}, 100, 49, "ABC"},
      {"one pixel over the view's bottom", 0, 640, 480, 16, {100, 50, 129, 70}, 100, 56, "ABC"},
      {"double width cut", 0, 640, 480, 17, {101, 53, 130, 60}, 90, 45, "\xDB\x41g"},
      {"double width 8 rows", 0, 640, 480, 9, {-1, 0, 0, 0}, 200, 300, "W\xB1"},
      {"14 rows off the top left", 0, 640, 480, 14, {-1, 0, 0, 0}, -5, -3, "\xDBQ"},
      {"off the bottom right", 0, 640, 480, 14, {-1, 0, 0, 0}, 630, 470, "\xDBQ"},
      {"free 8-bit, right edge", 256, 100, 50, 16, {-1, 0, 0, 0}, 85, 40, "AB\xDB"},
      {"free 8-bit, left edge", 256, 100, 50, 8, {-1, 0, 0, 0}, -3, 0, "\xDB\x41"},
      {"32-bit", 32, 60, 40, 16, {-1, 0, 0, 0}, 2, 2, "\xDB\x41g"},
      {"32-bit edge", 32, 60, 40, 17, {-1, 0, 0, 0}, 50, 30, "\xDB\x41"},
  };
  for (const Row& row : rows)
    for (uint8_t fill : {3, 1, 2}) {
      SetUp();
      Screen(12);
      ScreenImage* target = Page();
      int32_t ref = 0, index = 0;
      uint32_t passed = 0;
      if (row.imageMode) {
        index = ImageNew(row.width, row.height, row.imageMode);
        ASSERT_GT(index, 0) << row.name;
        target = &imageTable[index];
        ref = -index;
        passed = 2;
      } else if (row.view.x1 >= 0) {
        ViewStatement(int32_t(row.view.x1), int32_t(row.view.y1), int32_t(row.view.x2),
                      int32_t(row.view.y2), 0, 0, 3);
        ASSERT_EQ(Error(), 0u) << row.name;
      }
      target->font = row.font;
      target->glyphFill = fill;
      if (target->bytesPerPixel == 4) {
        target->foreColour = 0xFF123456u;
        target->backColour = 0xFF654321u;
      } else {
        target->foreColour = 0x3C;
        target->backColour = 0x1A9;
      }
      Scramble(target);
      std::vector<uint32_t> want = Raw(target);
      const Box view{target->viewX1, target->viewY1, target->viewX2, target->viewY2};
      const std::string text = row.text;
      for (size_t k = 0; k < text.size(); ++k)
        ModelGlyph(want, target, static_cast<uint8_t>(text[k]),
                   row.x + int64_t(CellWidth(row.font)) * int64_t(k), row.y, view);
      TestString string(text);
      DrawStringAt(float(row.x), float(row.y), &string, ref, passed);
      ASSERT_EQ(Error(), 0u) << row.name;
      EXPECT_EQ(FirstDifference(Raw(target), want, target->width), "")
          << row.name << " fill " << int(fill);
      if (index) FreeImageMemory(index);
    }
}

}  // namespace
