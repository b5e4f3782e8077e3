// Screens in memory for the mode and text tests: a fresh start-up screen per test, text and
// error helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "display/input_internal.h"
#include "ground/ground_internal.h"
#include "lifecycle/lifecycle_internal.h"
#include "screen/screen_internal.h"
#include "values/values_internal.h"

using namespace runtime;

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearError();
    FontStartup();
    StringStoreStartup();
    ScreenStartup();
    ASSERT_EQ(Error(), 0u);
  }
  void TearDown() override {
    for (auto& trap : keyTraps) trap.text.store(nullptr);
    keyTextRecords.clear();
    keyTextBytes.clear();
    ClearError();
  }

  static uint32_t Error() { return errorState.pendingError.load(); }
  static void ClearError() { errorState.pendingError.store(0); }
  // The pending error, cleared for the next step.
  static uint32_t TakeError() {
    const uint32_t e = Error();
    ClearError();
    return e;
  }

  static ScreenImage* Page() { return writePage.image; }
  static ScreenImage* PageNumber(int n) { return &imageTable[pageTable[n]]; }

  static void Screen(int mode) { ScreenStatement(mode, 0, 0, 0, 0, 1); }
  static void Width(int cols, int rows) { WidthStatement(0, cols, rows, 3); }
  static void Locate(int row, int col) { LocateStatement(row, col, 0, 0, 0, 3); }

  // PRINT text with the statement's separators: ';' keeps the line, else a newline.
  static void Print(const std::string& text, bool newline = true) {
    PrintFitLength(static_cast<int32_t>(text.size()));
    PrintBytes(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()),
               false);
    if (newline) PrintBytes(nullptr, 0, true);
  }
  // Raw PrintString of the bytes (no fitting rule).
  static void Raw(const std::string& text, bool newline) {
    PrintBytes(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()),
               newline);
  }

  // Characters of one row of a text page (1-based), trailing spaces kept.
  static std::string Row(int row, const ScreenImage* page = Page()) {
    std::string text;
    for (int col = 0; col < page->width; ++col) {
      text += static_cast<char>(page->pixels[((row - 1) * page->width + col) * 2]);
    }
    return text;
  }
  // The same without trailing spaces.
  static std::string RowText(int row, const ScreenImage* page = Page()) {
    std::string text = Row(row, page);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  static uint8_t Attribute(int col, int row, const ScreenImage* page = Page()) {
    return page->pixels[((row - 1) * page->width + (col - 1)) * 2 + 1];
  }
  static void Cursor(int* col, int* row) {
    *col = Page()->cursorCol;
    *row = Page()->cursorRow;
  }

  // Everything a failing statement must leave alone: the page record and its memory.
  static std::vector<uint8_t> Snapshot() {
    const ScreenImage* p = Page();
    const size_t n = static_cast<size_t>(p->width) * p->height * p->bytesPerPixel;
    std::vector<uint8_t> bytes(p->pixels, p->pixels + n);
    const auto* record = reinterpret_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), record, record + sizeof(ScreenImage));
    if (p->palette != nullptr) {
      const auto* palette = reinterpret_cast<const uint8_t*>(p->palette);
      bytes.insert(bytes.end(), palette, palette + 1024);
    }
    return bytes;
  }

  // A string the key table can hold for the length of a test.
  static BasicString* KeyText(const std::string& text) {
    keyTextBytes.push_back(text);
    keyTextRecords.emplace_back();
    BasicString* s = &keyTextRecords.back();
    s->text = reinterpret_cast<uint8_t*>(keyTextBytes.back().data());
    s->length = static_cast<int32_t>(text.size());
    s->readOnly = 1;
    return s;
  }
  static inline std::deque<std::string> keyTextBytes;  // deques keep their elements in place
  static inline std::deque<BasicString> keyTextRecords;
};
