// The string store against the C++ library in one run: a PRINT-shaped statement (literal, STR$
// of a SINGLE, concatenation, assignment, cleanup) against std::string and snprintf (goal:
// ratio at most 1.0), and NewString/FreeString pairs of 16 to 64 bytes against malloc/free
// (goal: malloc/free at least 3 times slower). Ratios are counters.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_timing.h"
#include "values/values_internal.h"

using namespace runtime;

namespace {

constexpr int64_t kStatements = 2000000;
constexpr int64_t kPairs = 20000000;

// A value that changes every statement, with a typical number of digits.
inline float ValueOf(int64_t i) {
  return static_cast<float>(i) * 0.37f + 1.25f;
}

BasicString* line = nullptr;

void StoreStatements() {
  const uint32_t mark = TemporaryMark();
  for (int64_t i = 0; i < kStatements; ++i) {
    AssignString(line, ConcatStrings(NewLiteralString("Effect = "), StrSingle(ValueOf(i))));
    benchmark::DoNotOptimize(line->text[0]);
    CleanupTemporaries(mark);
  }
}

void LibraryStatements() {
  std::string variable;
  for (int64_t i = 0; i < kStatements; ++i) {
    std::string literal = "Effect = ";
    char number[32];
    int n = std::snprintf(number, sizeof number, "% .7G", static_cast<double>(ValueOf(i)));
    variable = literal + std::string(number, static_cast<size_t>(n));
    benchmark::DoNotOptimize(variable[0]);
  }
}

// Both pair loops have the same shape: take the bytes, write their first and last byte, hand the
// pointer to an empty asm statement that may read all memory (so neither the writes nor the
// allocation can be optimised away, and nothing stays cached in registers across it), release.
inline void Use(const uint8_t* bytes) {
  benchmark::DoNotOptimize(bytes);
}

// Sizes 16, 17, ..., 64, 16, ... for both loops.
inline uint32_t NextSize(uint32_t size) {
  return size == 64 ? 16 : size + 1;
}

void StorePairs() {
  uint32_t size = 16;
  for (int64_t i = 0; i < kPairs; ++i) {
    BasicString* s = NewString(size, false);
    uint8_t* bytes = s->text;
    bytes[0] = static_cast<uint8_t>(i);
    bytes[size - 1] = static_cast<uint8_t>(size);
    Use(bytes);
    FreeString(s);
    size = NextSize(size);
  }
}

void MallocPairs() {
  uint32_t size = 16;
  for (int64_t i = 0; i < kPairs; ++i) {
    auto* bytes = static_cast<uint8_t*>(std::malloc(size));
    bytes[0] = static_cast<uint8_t>(i);
    bytes[size - 1] = static_cast<uint8_t>(size);
    Use(bytes);
    std::free(bytes);
    size = NextSize(size);
  }
}

void BM_PrintStatementVersusStdString(benchmark::State& state) {
  StringStoreStartup();
  line = NewString(0, false);
  BestSeconds best;
  for (auto _ : state) AlternatingRound(&best, StoreStatements, LibraryStatements);
  const double store = best.op;
  const double library = best.base;
  state.counters["store_ns_per_stmt"] = store / kStatements * 1e9;
  state.counters["std_ns_per_stmt"] = library / kStatements * 1e9;
  state.counters["ratio"] = store / library;
}
BENCHMARK(BM_PrintStatementVersusStdString)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_NewFreeVersusMallocFree(benchmark::State& state) {
  StringStoreStartup();
  BestSeconds best;
  for (auto _ : state) AlternatingRound(&best, StorePairs, MallocPairs);
  const double store = best.op;
  const double library = best.base;
  state.counters["store_ns_per_pair"] = store / kPairs * 1e9;
  state.counters["malloc_ns_per_pair"] = library / kPairs * 1e9;
  state.counters["speedup"] = library / store;
}
BENCHMARK(BM_NewFreeVersusMallocFree)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
