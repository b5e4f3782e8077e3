// A real screen in memory for graphics, glyph and image tests: start-up, a SCREEN mode, pixel
// read-back and error helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ground/ground_internal.h"
#include "lifecycle/lifecycle_internal.h"
#include "screen/screen_internal.h"
#include "values/values_internal.h"

using namespace runtime;

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearError();
    FontStartup();
    ScreenStartup();
    ASSERT_EQ(Error(), 0u);
  }
  void TearDown() override { ClearError(); }

  static uint32_t Error() { return errorState.pendingError.load(); }
  static void ClearError() { errorState.pendingError.store(0); }
  // The pending error, cleared for the next step.
  static uint32_t TakeError() {
    const uint32_t e = Error();
    ClearError();
    return e;
  }

  static void Screen(int mode) {
    ScreenStatement(mode, 0, 0, 0, 0, 1);
    ASSERT_EQ(Error(), 0u) << "SCREEN " << mode;
  }
  static ScreenImage* Page() { return writePage.image; }
  static uint32_t Pixel(int x, int y) { return GetPixel(Page(), x, y); }
  // Number of page pixels that are not 0.
  static int Lit() {
    int n = 0;
    for (int y = 0; y < Page()->height; ++y)
      for (int x = 0; x < Page()->width; ++x) n += Pixel(x, y) != 0;
    return n;
  }
  // Coordinates of every non-zero pixel, row by row.
  static std::vector<std::pair<int, int>> LitPixels() {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < Page()->height; ++y)
      for (int x = 0; x < Page()->width; ++x)
        if (Pixel(x, y)) out.push_back({x, y});
    return out;
  }
  // The page's bytes, to show that a failing statement changed nothing.
  static std::vector<uint8_t> Snapshot() {
    const ScreenImage* p = Page();
    const size_t n = size_t(p->width) * p->height * p->bytesPerPixel;
    std::vector<uint8_t> bytes(p->pixels, p->pixels + n);
    const uint8_t* record = reinterpret_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), record, record + sizeof(ScreenImage));
    return bytes;
  }
};

// A BasicString over literal bytes (not registered in the string store).
struct TestString {
  std::string bytes;
  BasicString record{};
  explicit TestString(std::string text) : bytes(std::move(text)) {
    record.text = reinterpret_cast<uint8_t*>(bytes.data());
    record.length = static_cast<int32_t>(bytes.size());
    record.readOnly = 1;
  }
  BasicString* operator&() { return &record; }
};
