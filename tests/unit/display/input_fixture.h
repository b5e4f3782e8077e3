// INPUT through the real key path: keys go in through the window callbacks while
// InputStatement runs on a worker thread against the start-up screen in memory.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "display/display_internal.h"
#include "display/input_internal.h"
#include "ground/ground_internal.h"
#include "keyboard_fixture.h"
#include "lifecycle/lifecycle_internal.h"
#include "platform/platform.h"
#include "screen/screen_internal.h"
#include "values/values_internal.h"

using namespace runtime;

// A key as typed: characters below 256, GLUT special keys as kSpecial + number.
constexpr int kSpecial = 1000;
constexpr int kLeftArrow = kSpecial + 100;
constexpr int kF1Key = kSpecial + 1;

inline std::vector<int> Keys(const std::string& text) {
  std::vector<int> keys;
  for (char c : text) keys.push_back(static_cast<unsigned char>(c));
  return keys;
}

inline void TypeKey(int key) {
  if (key >= kSpecial) {
    OnSpecial(key - kSpecial, 0);
    OnSpecialUp(key - kSpecial, 0);
  } else {
    TypeChar(static_cast<unsigned char>(key));
  }
}

// Waits until the BIOS buffer has room for one more key.
inline void WaitForBufferRoom() {
  for (;;) {
    uint8_t head = std::atomic_ref<uint8_t>(conventionalMemory[0x41A]).load();
    uint8_t tail = std::atomic_ref<uint8_t>(conventionalMemory[0x41C]).load();
    uint8_t next = static_cast<uint8_t>(tail + 2 >= 62 ? 30 : tail + 2);
    if (next != head) return;
    Sleep(1);
  }
}

// Runs InputStatement on a worker thread (the program thread) and types the keys.
inline void RunInput(const std::vector<InputTarget>& targets, const std::vector<int>& keys,
                     int32_t newlineAfter = 0) {
  std::thread program(
      [&] { InputStatement(targets.data(), static_cast<int32_t>(targets.size()), newlineAfter); });
  for (int key : keys) {
    WaitForBufferRoom();
    TypeKey(key);
  }
  program.join();
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetKeyboardWorld();
    FontStartup();
    ScreenStartup();
    autoDisplay.store(1);
    ASSERT_EQ(errorState.pendingError.load(), 0u);
  }
  void TearDown() override {
    KeyboardReset();
    errorState.pendingError.store(0);
    exitInProgress.store(0);
    autoDisplay.store(1);
  }

  // Text of a row of the write page (1-based), trailing spaces removed.
  static std::string Row(int row) {
    const ScreenImage* page = writePage.image;
    std::string text;
    for (int col = 0; col < page->width; ++col) {
      text +=
          static_cast<char>(page->pixels[(static_cast<size_t>(row - 1) * page->width + col) * 2]);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  static std::string Text(const BasicString* s) {
    return std::string(reinterpret_cast<const char*>(s->text), static_cast<size_t>(s->length));
  }
};
