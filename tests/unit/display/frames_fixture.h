// Test pages for the frame builder: a text or palette page built by hand, and ring helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/display_internal.h"
#include "screen/screen_internal.h"

using namespace runtime;

// Distinct opaque colours so that every palette index is recognisable in a frame.
inline uint32_t TestColour(int index) {
  return 0xFF000000u | (0x010203u * (index + 1));
}

struct TestPage {
  ScreenImage image{};
  std::vector<uint8_t> memory;
  uint32_t palette[256];

  // A text page of cols x rows cells (space, attribute 7) with the given font.
  static TestPage Text(int cols, int rows, int font) {
    TestPage page;
    page.image.valid = 1;
    page.image.isText = 1;
    page.image.mode = 0;
    page.image.width = static_cast<uint16_t>(cols);
    page.image.height = static_cast<uint16_t>(rows);
    page.image.bytesPerPixel = 2;
    page.image.bitsPerPixel = 16;
    page.image.font = font;
    page.image.cursorCol = 1;
    page.image.cursorRow = 1;
    page.image.cursorStart = 4;
    page.image.cursorStop = 4;
    page.memory.resize(static_cast<size_t>(cols) * rows * 2);
    for (size_t i = 0; i < page.memory.size(); i += 2) {
      page.memory[i] = ' ';
      page.memory[i + 1] = 7;
    }
    page.Fill();
    return page;
  }

  // A palette page (mode 12: 640 x 480, 4 bits) or any mode/size given.
  static TestPage Graphics(int width, int height, int mode, int bits) {
    TestPage page;
    page.image.valid = 1;
    page.image.mode = static_cast<uint16_t>(mode);
    page.image.width = static_cast<uint16_t>(width);
    page.image.height = static_cast<uint16_t>(height);
    page.image.bytesPerPixel = bits == 32 ? 4 : 1;
    page.image.bitsPerPixel = static_cast<uint8_t>(bits);
    page.image.colourMask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    page.image.font = 16;
    page.memory.assign(static_cast<size_t>(width) * height * page.image.bytesPerPixel, 0);
    page.Fill();
    return page;
  }

  void Fill() {
    for (int i = 0; i < 256; ++i) palette[i] = TestColour(i);
    image.palette = image.bitsPerPixel == 32 ? nullptr : palette;
    image.pixels = memory.data();
  }

  TestPage() = default;
  TestPage(const TestPage& other) : image(other.image), memory(other.memory) {
    std::memcpy(palette, other.palette, sizeof palette);
    Fill();
  }

  void SetCell(int col, int row, uint8_t code, uint8_t attribute) {
    size_t at = (static_cast<size_t>(row) * image.width + col) * 2;
    memory[at] = code;
    memory[at + 1] = attribute;
  }
};

// Fresh ring and builder around every test, with the font tables in place.
class FramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FontStartup();
    ResetFrameRing();
    ResetFrameBuilder();
  }
  void TearDown() override {
    ResetFrameRing();
    ResetFrameBuilder();
  }

  // The display thread's part: marks every frame but the newest seen.
  static void Present() { MarkOlderFramesSeen(); }

  static const FrameSlot& Newest() { return frameRing[newestSlot.load()]; }

  static uint32_t PixelAt(const FrameSlot& slot, int x, int y) {
    return slot.slotPixels[static_cast<size_t>(y) * slot.slotWidth + x];
  }
};
