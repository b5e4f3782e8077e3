// PRINT USING against the C library in one run: a statement with three numeric items (SINGLE,
// DOUBLE, SINGLE) formatted into a string variable, against the same text made with snprintf
// (goal: ratio at most 2). The ratio is a counter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_timing.h"
#include "values/print_using.h"
#include "values/values.h"

using namespace runtime;

namespace {

constexpr int64_t kStatements = 200000;

// Values that change every statement, with typical numbers of digits.
inline float First(int64_t i) {
  return static_cast<float>(i % 1000) * 0.37f + 1.251f;
}
inline double Second(int64_t i) {
  return static_cast<double>(i % 97) * 0.0123 + 0.0011;
}
inline float Third(int64_t i) {
  return static_cast<float>(i % 5000) * 13.7f - 2000.3f;
}

BasicString* format = nullptr;

void UsingStatements() {
  const uint32_t mark = TemporaryMark();
  for (int64_t i = 0; i < kStatements; ++i) {
    BasicString* text = NewString(0, false);
    int32_t position = runtime::PrintUsingSingle(format, First(i), 0, text);
    position = runtime::PrintUsingDouble(format, Second(i), position, text);
    runtime::PrintUsingSingle(format, Third(i), position, text);
    benchmark::DoNotOptimize(text->text[0]);
    FreeString(text);
    CleanupTemporaries(mark);
  }
}

void LibraryStatements() {
  std::string variable;
  for (int64_t i = 0; i < kStatements; ++i) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%6.2f %6.3f %7.1f", double(First(i)), Second(i),
                                double(Third(i)));
    variable.assign(text, static_cast<size_t>(n));
    benchmark::DoNotOptimize(variable[0]);
  }
}

void BM_PrintUsingVersusSnprintf(benchmark::State& state) {
  StringStoreStartup();
  format = NewStringCopy("###.## ##.### #####.#", 21, false);
  // Both sides make the same text.
  for (int64_t i = 0; i < 1000; ++i) {
    BasicString* text = NewString(0, false);
    int32_t position = runtime::PrintUsingSingle(format, First(i), 0, text);
    position = runtime::PrintUsingDouble(format, Second(i), position, text);
    runtime::PrintUsingSingle(format, Third(i), position, text);
    char expected[64];
    const int n = std::snprintf(expected, sizeof expected, "%6.2f %6.3f %7.1f", double(First(i)),
                                Second(i), double(Third(i)));
    if (std::string(reinterpret_cast<char*>(text->text), size_t(text->length)) !=
        std::string(expected, size_t(n))) {
      std::fprintf(stderr, "[%.*s] [%s]\n", int(text->length), reinterpret_cast<char*>(text->text),
                   expected);
      state.SkipWithError("the two texts differ");
      return;
    }
    FreeString(text);
  }
  BestSeconds best;
  for (auto _ : state) AlternatingRound(&best, UsingStatements, LibraryStatements);
  state.counters["using_ns_per_stmt"] = best.op / kStatements * 1e9;
  state.counters["snprintf_ns_per_stmt"] = best.base / kStatements * 1e9;
  state.counters["ratio"] = best.op / best.base;
}
BENCHMARK(BM_PrintUsingVersusSnprintf)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
