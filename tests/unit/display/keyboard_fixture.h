// Shared set-up of the keyboard and INPUT tests: a fresh string store and keyboard, quiet
// shared flags, and INKEY$ as a std::string.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "display/input_internal.h"
#include "ground/ground_internal.h"
#include "lifecycle/lifecycle_internal.h"
#include "values/values_internal.h"

using namespace runtime;

inline void ResetKeyboardWorld() {
  StringStoreStartup();
  errorState.pendingError.store(0);
  eventPending.store(0);
  stopRequested.store(0);
  exitRequests.store(0);
  exitIntercepted.store(0);
  exitInProgress.store(0);
  pauseFlag.store(0);
  KeyboardReset();
}

// INKEY$ as bytes (temporaries released).
inline std::string Inkey() {
  uint32_t mark = TemporaryMark();
  BasicString* s = ReadInkey();
  std::string out(reinterpret_cast<const char*>(s->text), static_cast<size_t>(s->length));
  CleanupTemporaries(mark);
  return out;
}

// Everything INKEY$ returns until the buffer is empty.
inline std::string DrainInkey() {
  std::string all;
  for (int i = 0; i < 64; ++i) {
    std::string k = Inkey();
    if (k.empty()) break;
    all += k;
  }
  return all;
}

// A character key as the window delivers it (press and release).
inline void TypeChar(unsigned char c, int modifiers = 0) {
  OnKeyboard(c, modifiers);
  OnKeyboardUp(c, modifiers);
}
inline void TypeText(const std::string& text) {
  for (char c : text) TypeChar(static_cast<unsigned char>(c));
}
inline void TypeSpecial(int glutKey) {
  OnSpecial(glutKey, 0);
  OnSpecialUp(glutKey, 0);
}

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetKeyboardWorld(); }
  void TearDown() override { KeyboardReset(); }
};
