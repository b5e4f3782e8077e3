// Small helpers for the core's process-test routines: print a literal, wait in statements.
#pragma once

#include <cstdint>
#include <cstring>

#include "ground/ground_internal.h"
#include "lifecycle/lifecycle_internal.h"
#include "platform/platform.h"
#include "screen/screen_internal.h"

using namespace runtime;

// PRINT "text" (with or without the newline).
inline void Say(const char* text, bool newline = true) {
  PrintBytes(reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(std::strlen(text)),
             newline);
}

// Waits ms milliseconds as a run of 10 ms statements (line numbers from `line`), so that a
// pause, an error or the shutdown is seen as it would be between real statements.
inline void WaitInStatements(int32_t ms, uint32_t line) {
  for (int32_t waited = 0; waited < ms; waited += 10) {
    Sleep(10);
    STMT_CHECK(line);
  }
}
