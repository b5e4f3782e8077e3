// Shared helpers of the fuzz targets: a check that stops the run on a broken invariant, and a
// BasicString over the fuzzer's bytes that the string store does not own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "values/values.h"

// Stops the fuzzer (it records the input as a crash) when an invariant does not hold.
#define FUZZ_CHECK(condition)                                                                \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (0)

// A read-only BasicString over a private copy of the bytes, exactly as long as the text, so
// that the address sanitizer sees any read past its end.
struct FuzzString {
  std::vector<uint8_t> bytes;
  runtime::BasicString record{};
  FuzzString(const uint8_t* data, size_t size) : bytes(data, data + size) {
    record.text = bytes.data();
    record.length = static_cast<int32_t>(size);
    record.readOnly = 1;
  }
  FuzzString(const FuzzString&) = delete;
  FuzzString& operator=(const FuzzString&) = delete;
  runtime::BasicString* get() { return &record; }
};
