// Shared fixture of the values tests: a fresh string store and no pending error per test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ground/ground_internal.h"
#include "lifecycle/lifecycle_internal.h"
#include "values/values_internal.h"

using namespace runtime;

class ValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StringStoreStartup();
    ClearError();
  }
  void TearDown() override { ClearError(); }

  static void ClearError() { errorState.pendingError.store(0, std::memory_order_relaxed); }
  static uint32_t PendingError() { return errorState.pendingError.load(std::memory_order_relaxed); }
  static std::string Text(const BasicString* s) {
    return std::string(reinterpret_cast<const char*>(s->text), static_cast<size_t>(s->length));
  }
};
